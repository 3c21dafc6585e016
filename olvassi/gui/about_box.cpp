#include "about_box.hpp"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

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

    // The faces here are wider than the System font the box was laid out
    // for: the lines' font is made smaller, half a point at a time, until
    // each line fits its 60 units whole.
    const int lineWidth = units(77, 0, 60, 8).width();
    QFont lineFont = font();
    const auto fits = [lineWidth](const QFont& f) {
        const QFontMetrics metrics(f);
        for (const CentredLine& line : kLines) {
            if (metrics.horizontalAdvance(QString::fromLatin1(line.text)) > lineWidth) return false;
        }
        return true;
    };
    while (!fits(lineFont) && lineFont.pointSizeF() > 6.0) lineFont.setPointSizeF(lineFont.pointSizeF() - 0.5);

    for (const CentredLine& line : kLines) {
        auto* label = new QLabel(QString::fromLatin1(line.text), this);
        label->setFont(lineFont);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setGeometry(units(77, line.y, 60, 8));
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(units(48, 99, 60, 13));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // QDialog closes on Escape by rejecting.
}

}  // namespace olvassi
