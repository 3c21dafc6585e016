#include "program_icon.hpp"

#include <QPainter>
#include <QPixmap>

#include "suite_program_icon.hpp"

namespace olvassi {

QPixmap drawProgramIcon(int size) {
    return suite::drawIconSquare(size, [](QPainter& p, qreal s) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 40, 48));
        p.drawRoundedRect(QRectF(0, 0, 32 * s, 32 * s), 5 * s, 5 * s);
        // Three stacked coins.
        for (int i = 0; i < 3; ++i) {
            const QRectF coin(7 * s, (18 - i * 5) * s, 18 * s, 8 * s);
            p.setBrush(QColor(160, 110, 10));
            p.drawEllipse(coin.translated(0, 2 * s));
            p.setBrush(QColor(250, 200, 40));
            p.setPen(QPen(QColor(120, 80, 0), 1.0 * s));
            p.drawEllipse(coin);
            p.setPen(Qt::NoPen);
        }
        p.setPen(QPen(QColor(90, 60, 0), 1.5 * s));
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(static_cast<int>(7 * s) > 0 ? static_cast<int>(7 * s) : 1);
        p.setFont(font);
        p.drawText(QRectF(7 * s, 8 * s, 18 * s, 8 * s), Qt::AlignCenter, QStringLiteral("$"));
    });
}

QIcon programIcon() { return suite::iconAtSizes({16, 32, 48}, drawProgramIcon); }

}  // namespace olvassi
