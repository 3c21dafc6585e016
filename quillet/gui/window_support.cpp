#include "window_support.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quillet {

MessageShower messageBoxShower(QWidget* owner) {
    return [owner](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        // Over the chooser while it is shown, else over the owner.
        QWidget* modal = QApplication::activeModalWidget();
        QMessageBox box(icon, caption, text, QMessageBox::Ok, modal != nullptr ? modal : owner);
        box.exec();
    };
}

QFont formFont(qreal pointSize) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointSize);
    return font;
}

QFont fontFitting(QFont font, const std::vector<std::pair<QString, int>>& textsAndWidths) {
    auto fits = [&textsAndWidths](const QFont& f) {
        const QFontMetrics metrics(f);
        for (const auto& [text, width] : textsAndWidths) {
            if (metrics.horizontalAdvance(text) > width) return false;
        }
        return true;
    };
    while (!fits(font) && font.pointSizeF() > 6.0) font.setPointSizeF(font.pointSizeF() - 0.5);
    return font;
}

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->geometry();
    const QSize outer = window->frameGeometry().size();
    window->move(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
}

}  // namespace quillet
