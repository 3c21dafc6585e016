#include "program_icon.hpp"

#include <QPainter>
#include <QPixmap>

namespace olvassi {

QPixmap drawProgramIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 32.0;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 48));
    p.drawRoundedRect(QRectF(0, 0, size, size), 5 * s, 5 * s);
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
    p.end();
    return pixmap;
}

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) icon.addPixmap(drawProgramIcon(size));
    return icon;
}

}  // namespace olvassi
