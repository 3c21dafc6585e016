#include "artwork.hpp"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "suite_program_icon.hpp"

namespace tarnique {

namespace {

// A marbled surface: smooth bands bent by two slower waves, so veins run
// across the picture. `seed` moves the pattern; the same seed draws the same
// picture every time.
QImage marble(int width, int height, int darkest, int lightest, double seed) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double bend = 2.6 * std::sin(0.045 * y + 0.021 * x + seed) + 1.7 * std::sin(0.13 * x - 0.07 * y + 2 * seed);
            const double band = std::sin(0.06 * x + 0.11 * y + bend);
            const double grain = 0.5 * std::sin(1.7 * x + 2.3 * y + seed) * std::sin(1.1 * y - 0.9 * x);
            double v = 0.5 + 0.38 * band * band * band + 0.06 * grain;
            v = std::clamp(v, 0.0, 1.0);
            const int g = darkest + static_cast<int>(v * (lightest - darkest));
            image.setPixel(x, y, qRgb(g, g, g + 4 > 255 ? 255 : g + 4));
        }
    }
    return image;
}

QFont pixelFont(int pixels, bool bold = true) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// A caption with a light edge below and right, as if cut into the stone.
void engrave(QPainter& p, const QRect& box, const QString& text, int pixels) {
    p.setFont(pixelFont(pixels));
    p.setPen(QColor(230, 230, 230));
    p.drawText(box.translated(1, 1), Qt::AlignCenter, text);
    p.setPen(QColor(20, 20, 24));
    p.drawText(box, Qt::AlignCenter, text);
}

void frame(QPainter& p, const QRect& r) {
    p.setPen(QColor(240, 240, 240));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(70, 70, 70));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

void drawSkull(QPainter& p, const QRect& r) {
    p.fillRect(r.adjusted(1, 1, -1, -1), QColor(30, 30, 30));
    frame(p, r);
    const QPointF c(r.center().x() + 0.5, r.top() + 6.0);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(235, 235, 220));
    // Crossed bones under the skull.
    p.drawLine(QPoint(r.left() + 3, r.bottom() - 5), QPoint(r.right() - 3, r.bottom() - 2));
    p.drawLine(QPoint(r.left() + 3, r.bottom() - 2), QPoint(r.right() - 3, r.bottom() - 5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 220));
    p.drawEllipse(QRectF(c.x() - 4, c.y() - 4, 8, 7));
    p.fillRect(QRectF(c.x() - 2, c.y() + 2, 4, 2), QColor(235, 235, 220));
    p.setBrush(QColor(30, 30, 30));
    p.drawRect(QRectF(c.x() - 3, c.y() - 1, 2, 2));
    p.drawRect(QRectF(c.x() + 1, c.y() - 1, 2, 2));
}

}  // namespace

QPixmap bannerPicture() {
    QImage image = marble(359, 48, 112, 200, 0.7);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // OPEN: a white arrow pointing up out of a tray.
    QPainterPath arrow;
    arrow.moveTo(27, 7);
    arrow.lineTo(35, 16);
    arrow.lineTo(30, 16);
    arrow.lineTo(30, 24);
    arrow.lineTo(24, 24);
    arrow.lineTo(24, 16);
    arrow.lineTo(19, 16);
    arrow.closeSubpath();
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    engrave(p, QRect(6, 27, 43, 14), QStringLiteral("OPEN"), 10);

    // EDIT ZONE, under the place of the edit box.
    engrave(p, QRect(50, 27, 72, 14), QStringLiteral("EDIT ZONE"), 9);

    // INFO: red lips.
    QPainterPath lips;
    lips.moveTo(136, 15);
    lips.cubicTo(141, 8, 144, 12, 147, 11);
    lips.cubicTo(150, 12, 153, 8, 158, 15);
    lips.cubicTo(153, 23, 141, 23, 136, 15);
    p.setPen(QPen(QColor(90, 0, 0), 1));
    p.setBrush(QColor(200, 20, 30));
    p.drawPath(lips);
    p.drawLine(QPointF(137, 15), QPointF(157, 15));
    engrave(p, QRect(126, 27, 43, 14), QStringLiteral("INFO"), 10);

    // QUIT: a red disc holding a white cross.
    p.setPen(QPen(QColor(90, 0, 0), 1));
    p.setBrush(QColor(210, 25, 25));
    p.drawEllipse(QRectF(189, 5, 20, 20));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(194, 10), QPointF(204, 20));
    p.drawLine(QPointF(204, 10), QPointF(194, 20));
    engrave(p, QRect(178, 27, 43, 14), QStringLiteral("QUIT"), 10);

    // The program's name in large pale letters.
    QFont big = pixelFont(22);
    big.setItalic(true);
    p.setFont(big);
    p.setPen(QColor(90, 90, 96));
    p.drawText(QRect(225, 3, 132, 26), Qt::AlignCenter, QStringLiteral("Tarnique"));
    p.setPen(QColor(238, 238, 230));
    p.drawText(QRect(224, 2, 132, 26), Qt::AlignCenter, QStringLiteral("Tarnique"));

    p.setRenderHint(QPainter::Antialiasing, false);
    drawSkull(p, QRect(343, 29, 15, 16));
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap aboutPicture() {
    QImage image = marble(225, 85, 18, 70, 2.1);
    QPainter p(&image);
    p.setPen(Qt::white);
    p.setFont(pixelFont(14));
    p.drawText(QRect(8, 6, 180, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("EDITOR v1.0"));
    p.setFont(pixelFont(10, false));
    p.drawText(QRect(8, 28, 180, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("This copy was made with:"));
    p.setFont(pixelFont(10));
    p.drawText(QRect(8, 40, 210, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("tarnique-cli pack + embed"));
    p.setFont(pixelFont(10, false));
    p.drawText(QRect(8, 56, 200, 24), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Whoever uses this software does so at their own risk."));
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap aboutBadgePicture() {
    QPixmap pixmap(17, 16);
    pixmap.fill(QColor(0, 0, 160));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 110), 1));
    p.setBrush(QColor(25, 25, 35));
    p.drawEllipse(QRectF(1.5, 1, 14, 14));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 120, 140));
    p.drawEllipse(QRectF(5, 4, 4, 3));
    p.end();
    return pixmap;
}

QPixmap notesEdgeTopPicture() { return QPixmap::fromImage(marble(276, 21, 100, 190, 1.3)); }
QPixmap notesEdgeSidePicture() { return QPixmap::fromImage(marble(5, 155, 100, 190, 1.9)); }
QPixmap processEdgeTopPicture() { return QPixmap::fromImage(marble(174, 17, 100, 190, 3.1)); }
QPixmap processEdgeSidePicture() { return QPixmap::fromImage(marble(5, 173, 100, 190, 3.7)); }

QPixmap donePicture() {
    QImage image = marble(76, 24, 95, 150, 4.4);
    QPainter p(&image);
    p.setFont(pixelFont(15));
    p.setPen(QColor(40, 40, 40));
    p.drawText(QRect(1, 1, 62, 24), Qt::AlignCenter, QStringLiteral("DONE"));
    p.setPen(QColor(245, 245, 235));
    p.drawText(QRect(0, 0, 62, 24), Qt::AlignCenter, QStringLiteral("DONE"));
    p.end();
    return QPixmap::fromImage(image);
}

QPixmap drawProgramIcon(int size) {
    QImage image = marble(size, size, 90, 190, 0.4);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 30, 30), size / 16.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, size - 1, size - 1));
    QFont font = pixelFont(size * 3 / 4);
    p.setFont(font);
    p.setPen(QColor(0, 0, 255));
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("T"));
    p.end();
    return QPixmap::fromImage(image);
}

QIcon programIcon() { return suite::iconAtSizes({16, 32}, drawProgramIcon); }

}  // namespace tarnique
