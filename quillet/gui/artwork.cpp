/*
 * Paints two pictures in code, with no image file loaded: a wide title picture and a square
 * program icon. Both build their emblem from the same two helpers, one returning a cog outline for
 * the caller to fill and the other painting a feather straight onto the caller's painter. The
 * title picture is layered back to front, so the order of its drawing steps decides what covers
 * what. Its positions are mostly fractions of the width and height, while the icon is laid out on
 * a 32-unit grid.
 */
#include "artwork.hpp"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

#include "suite_program_icon.hpp"

namespace quillet {

namespace {

// The stat bars in artwork() repeat these three numbers with an alpha of 210, so a new amber has
// to be set there too.
const QColor kAmber(236, 170, 52);
const QColor kDarkAmber(120, 72, 16);
const QColor kNight(28, 22, 30);

// A cog of `teeth` teeth around `centre`, as one path with a round hole.
QPainterPath cogPath(QPointF centre, qreal outer, qreal inner, qreal hole, int teeth) {
    QPainterPath path;
    const int points = teeth * 4;
    for (int i = 0; i < points; ++i) {
        const qreal angle = (i / static_cast<qreal>(points)) * 2 * M_PI;
        // Four points make one tooth: two on the outer radius, then two on the inner. With 12
        // teeth there are 48 points, 7.5 degrees apart.
        const qreal r = (i % 4 < 2) ? outer : inner;
        const QPointF p(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0) path.moveTo(p);
        else path.lineTo(p);
    }
    path.closeSubpath();
    path.addEllipse(centre, hole, hole);
    // The centre lies inside both outlines, an even count, so it stays unpainted and the
    // background shows through.
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

// A quill feather from `tip` leaning up to the right, `length` long.
void drawQuill(QPainter& p, QPointF tip, qreal length, const QColor& colour) {
    p.save();
    p.translate(tip);
    // With y pointing down, a negative angle turns the x axis up to the right, so the feather can
    // be drawn lying flat from the origin.
    p.rotate(-50);
    QPainterPath vane;
    vane.moveTo(0, 0);
    vane.cubicTo(length * 0.3, -length * 0.18, length * 0.8, -length * 0.16, length, 0);
    vane.cubicTo(length * 0.8, length * 0.1, length * 0.3, length * 0.12, 0, 0);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(vane);
    // The floor keeps the shaft visible on small icons: a length of 24 would give a width of only
    // 0.6.
    p.setPen(QPen(kNight, std::max<qreal>(1.0, length / 40)));
    p.drawLine(QPointF(0, 0), QPointF(length * 0.95, 0));
    p.restore();
}

}  // namespace

QPixmap artwork(QSize size) {
    QPixmap pixmap(size);
    const qreal w = size.width();
    const qreal h = size.height();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);

    // Dusk sky over the wasteland.
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, QColor(40, 24, 48));
    sky.setColorAt(0.55, QColor(178, 84, 36));
    sky.setColorAt(0.75, QColor(238, 160, 70));
    // A new pixmap's content is undefined, so this first fill must cover all of it.
    p.fillRect(QRectF(0, 0, w, h), sky);

    // A low sun and the broken skyline of a ruined town.
    QRadialGradient sun(QPointF(w * 0.78, h * 0.72), h * 0.35);
    sun.setColorAt(0.0, QColor(255, 226, 140, 230));
    // Alpha 0 at the rim lets the glow fade out, so filling the whole picture leaves no edge.
    sun.setColorAt(1.0, QColor(255, 180, 80, 0));
    p.fillRect(QRectF(0, 0, w, h), sun);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(52, 30, 34));
    QPainterPath skyline;
    skyline.moveTo(0, h * 0.78);
    const qreal heights[] = {0.70, 0.62, 0.74, 0.58, 0.66, 0.72, 0.60, 0.69, 0.64, 0.75, 0.68, 0.73};
    const int blocks = static_cast<int>(std::size(heights));
    for (int i = 0; i < blocks; ++i) {
        const qreal x0 = w * i / blocks;
        const qreal x1 = w * (i + 1) / blocks;
        skyline.lineTo(x0, h * heights[i]);
        // Heights are measured from the top, so smaller values stand taller. Odd blocks end 0.02 h
        // lower, giving a sloping roof.
        skyline.lineTo(x1 - w * 0.01, h * heights[i] + h * 0.02 * (i % 2));
    }
    skyline.lineTo(w, h * 0.78);
    skyline.lineTo(w, h);
    skyline.lineTo(0, h);
    skyline.closeSubpath();
    p.drawPath(skyline);
    QLinearGradient ground(0, h * 0.8, 0, h);
    ground.setColorAt(0, QColor(74, 48, 36));
    ground.setColorAt(1, QColor(30, 20, 22));
    p.fillRect(QRectF(0, h * 0.82, w, h * 0.18), ground);

    // The emblem: a cog with a quill across it.
    const QPointF centre(h * 0.42, h * 0.42);
    const qreal radius = h * 0.3;
    p.setBrush(QColor(0, 0, 0, 90));
    // The shadow goes first, so that the amber cog covers all but its offset rim.
    p.drawPath(cogPath(centre + QPointF(3, 3), radius, radius * 0.82, radius * 0.38, 12));
    p.setBrush(kAmber);
    p.setPen(QPen(kDarkAmber, 1.5));
    p.drawPath(cogPath(centre, radius, radius * 0.82, radius * 0.38, 12));
    drawQuill(p, centre + QPointF(-radius * 0.55, radius * 0.55), radius * 1.9, QColor(250, 240, 220));

    // The program's name and seven stat bars, one for each stat.
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setStyleHint(QFont::Serif);
    font.setBold(true);
    font.setPixelSize(std::max(8, static_cast<int>(h * 0.2)));
    p.setFont(font);
    const QRectF nameBox(h * 0.82, h * 0.1, w - h * 0.86, h * 0.28);
    p.setPen(QColor(0, 0, 0, 140));
    p.drawText(nameBox.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QUILLET"));
    p.setPen(kAmber);
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QUILLET"));

    const qreal barLeft = h * 0.84;
    // Each bar takes a seventh of the space and fills 70% of it. At 400 by 100, slots are (400 -
    // 84 - 8) / 7 = 44 wide.
    const qreal barWidth = (w - barLeft - h * 0.08) / 7;
    const qreal levels[] = {0.9, 0.6, 0.75, 0.45, 0.85, 0.7, 0.55};
    for (int i = 0; i < 7; ++i) {
        const qreal barHeight = h * 0.3 * levels[i];
        const QRectF bar(barLeft + i * barWidth + barWidth * 0.15, h * 0.76 - barHeight, barWidth * 0.7, barHeight);
        p.setPen(QPen(kDarkAmber, 1));
        p.setBrush(QColor(236, 170, 52, 210));
        p.drawRect(bar);
    }
    // Painting must end before the pixmap is handed out.
    p.end();
    return pixmap;
}

QPixmap drawProgramIcon(int size) {
    return suite::drawIconSquare(size, [](QPainter& p, qreal s) {
        p.setPen(Qt::NoPen);
        p.setBrush(kNight);
        p.drawRoundedRect(QRectF(0, 0, 32 * s, 32 * s), 5 * s, 5 * s);
        p.setBrush(kAmber);
        p.setPen(QPen(kDarkAmber, s));
        p.drawPath(cogPath(QPointF(15 * s, 17 * s), 11 * s, 9 * s, 4 * s, 10));
        drawQuill(p, QPointF(8 * s, 25 * s), 24 * s, QColor(250, 240, 220));
    });
}

QIcon programIcon() { return suite::iconAtSizes({16, 32, 48}, drawProgramIcon); }

}  // namespace quillet
