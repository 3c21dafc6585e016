#include "gui/about_window.hpp"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "gui/artwork.hpp"
#include "gui/twips.hpp"

namespace brevant {

namespace {

// Whether the face that `font` resolves to has a bold style of its own.
bool hasBoldFace(const QFont& font) {
    const QString family = QFontInfo(font).family();
    const QStringList styles = QFontDatabase::styles(family);
    return std::any_of(styles.begin(), styles.end(), [&family](const QString& style) {
        return QFontDatabase::weight(family, style) >= QFont::Bold;
    });
}

// A label whose bold lettering shows bold also in a face that has no bold
// style (the hand-lettered faces seldom have one): the text is then drawn
// in the face's regular weight twice, the second time one pixel to the
// right, as Windows emboldens such a face.
class LetteringLabel : public QLabel {
public:
    LetteringLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!font().bold() || hasBoldFace(font())) {
            QLabel::paintEvent(event);
            return;
        }
        QFont regular = font();
        regular.setBold(false);
        QPainter p(this);
        p.setFont(regular);
        p.setPen(palette().color(QPalette::WindowText));
        const QRect area = contentsRect().adjusted(0, 0, -1, 0);
        p.drawText(area, static_cast<int>(alignment()), text());
        p.drawText(area.translated(1, 0), static_cast<int>(alignment()), text());
    }
};

}  // namespace

void centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) return;
    const QRect area = screen->geometry();
    const QSize outer = window.frameGeometry().size();
    window.move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

AboutWindow::AboutWindow(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Brevant"));
    setWindowIcon(programIcon());
    setModal(true);
    setFixedSize(pixels(4815), pixels(3345));
    background_ = aboutArtwork(size());

    const QString title = QStringLiteral("Brevant - Version 1.0");
    const QRect titleBox = twipRect(120, 120, 3735, 375);
    label_ = new LetteringLabel(title, this);
    label_->setObjectName(QStringLiteral("lblOut(0)"));
    label_->setGeometry(titleBox);
    label_->setFont(titleFont(14.25, true, title, titleBox.width()));
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, letteringColour());
    label_->setPalette(palette);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("cmdMain"));
    ok_->setGeometry(twipRect(3960, 960, 735, 375));
    ok_->setFont(buttonFont(ok_->text(), ok_->width()));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Escape rejects the dialog, which closes it as OK does.
}

void AboutWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!centred_) {
        centred_ = true;
        centreOnScreen(*this);
    }
}

void AboutWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
}

}  // namespace brevant
