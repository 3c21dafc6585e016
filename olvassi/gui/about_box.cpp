#include "about_box.hpp"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "program_icon.hpp"

namespace olvassi {

namespace {

// The box is laid out in dialog units of the 8-point System font, where one
// unit is two pixels across and two pixels down.
constexpr int kUnit = 2;

QRect units(int x, int y, int width, int height) {
    return {x * kUnit, y * kUnit, width * kUnit, height * kUnit};
}

struct CentredLine {
    const char* text;
    int y;
};

constexpr CentredLine kLines[] = {
    {"Earth 21400(TM)", 13},
    {"Money Cheater Program", 24},
    {"Version 1.1", 35},
};

}  // namespace

AboutBox::AboutBox(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("About Pembrook"));
    setModal(true);
    setFixedSize(163 * kUnit, 121 * kUnit);
    move(owner != nullptr ? owner->geometry().topLeft() + QPoint(22 * kUnit, 17 * kUnit) : QPoint(22 * kUnit, 17 * kUnit));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setGeometry(units(16, 15, 20, 20));
    icon->setPixmap(programIcon().pixmap(32, 32));

    // The lines are laid out for the System font as 60 units about their
    // centres. The faces here are wider, so each line may spread evenly to
    // either side of its centre as far as the box's edges allow, and keeps
    // the dialog's own font, as the OK button has, when every line fits.
    // Only a line too wide even for that makes the font smaller, half a
    // point at a time.
    const int centre = (77 + 60 / 2) * kUnit;
    const int margin = 4 * kUnit;
    const int lineWidth = 2 * (std::min(centre, width() - centre) - margin);
    QFont lineFont = font();
    const auto fits = [lineWidth](const QFont& f) {
        const QFontMetrics metrics(f);
        for (const CentredLine& line : kLines) {
            if (metrics.horizontalAdvance(QString::fromLatin1(line.text)) > lineWidth) return false;
        }
        return true;
    };
    while (!fits(lineFont) && lineFont.pointSizeF() > 6.0) lineFont.setPointSizeF(lineFont.pointSizeF() - 0.5);
    const int lineHeight = std::max(8 * kUnit, QFontMetrics(lineFont).height());

    for (const CentredLine& line : kLines) {
        auto* label = new QLabel(QString::fromLatin1(line.text), this);
        label->setFont(lineFont);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setGeometry(centre - lineWidth / 2, line.y * kUnit, lineWidth, lineHeight);
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(units(48, 99, 60, 13));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // QDialog closes on Escape by rejecting.
}

}  // namespace olvassi
