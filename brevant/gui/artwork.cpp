#include "gui/artwork.hpp"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "suite_program_icon.hpp"

namespace brevant {

namespace {

const QColor kParchment(236, 220, 180);
const QColor kParchmentEdge(196, 164, 112);
const QColor kBorderRed(120, 24, 20);
const QColor kSteel(190, 196, 204);
const QColor kSteelDark(92, 98, 108);
const QColor kGold(214, 170, 54);
const QColor kGoldDark(130, 92, 20);
const QColor kLettering(70, 16, 12);

// `margin` is the distance of the outer rule from the edge.
void drawParchment(QPainter& p, const QRectF& area, qreal margin) {
    QRadialGradient glow(area.center(), std::max(area.width(), area.height()) * 0.7);
    glow.setColorAt(0.0, kParchment.lighter(106));
    glow.setColorAt(0.7, kParchment);
    glow.setColorAt(1.0, kParchmentEdge);
    p.fillRect(area, glow);
    // Two red rules round the sheet.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBorderRed, 3));
    p.drawRect(area.adjusted(margin, margin, -margin - 1, -margin - 1));
    p.setPen(QPen(kBorderRed, 1));
    p.drawRect(area.adjusted(margin + 5, margin + 5, -margin - 6, -margin - 6));
}

// A sword from `hilt` towards `tip`, `width` pixels across the blade.
void drawSword(QPainter& p, QPointF hilt, QPointF tip, qreal width) {
    const QLineF blade(hilt, tip);
    const QPointF along = (tip - hilt) / blade.length();
    const QPointF across(-along.y(), along.x());
    QPainterPath path;
    path.moveTo(hilt + across * width / 2);
    path.lineTo(tip - along * width * 2 + across * width / 2);
    path.lineTo(tip);
    path.lineTo(tip - along * width * 2 - across * width / 2);
    path.lineTo(hilt - across * width / 2);
    path.closeSubpath();
    p.setPen(QPen(kSteelDark, 1));
    p.setBrush(kSteel);
    p.drawPath(path);
    // Cross guard, grip and pommel.
    p.setPen(QPen(kGoldDark, width * 0.9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(hilt + across * width * 2.2, hilt - across * width * 2.2);
    p.setPen(QPen(QColor(70, 40, 20), width * 0.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(hilt, hilt - along * width * 3);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawEllipse(hilt - along * width * 3.6, width * 0.8, width * 0.8);
}

void drawShield(QPainter& p, const QRectF& box) {
    QPainterPath shield;
    shield.moveTo(box.topLeft());
    shield.lineTo(box.topRight());
    shield.lineTo(box.right(), box.top() + box.height() * 0.45);
    shield.quadTo(box.right(), box.bottom() - box.height() * 0.15, box.center().x(), box.bottom());
    shield.quadTo(box.left(), box.bottom() - box.height() * 0.15, box.left(), box.top() + box.height() * 0.45);
    shield.closeSubpath();
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0.0, kBorderRed.lighter(140));
    fill.setColorAt(1.0, kBorderRed);
    p.setPen(QPen(kGoldDark, std::max<qreal>(1.0, box.width() / 14)));
    p.setBrush(fill);
    p.drawPath(shield);
    // A gold chevron.
    QPainterPath chevron;
    chevron.moveTo(box.left() + box.width() * 0.18, box.top() + box.height() * 0.62);
    chevron.lineTo(box.center().x(), box.top() + box.height() * 0.30);
    chevron.lineTo(box.right() - box.width() * 0.18, box.top() + box.height() * 0.62);
    p.setPen(QPen(kGold, std::max<qreal>(1.5, box.width() / 7), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(chevron);
}

QFont fitted(QFont font, const QString& text, int width) {
    while (QFontMetrics(font).horizontalAdvance(text) > width && font.pointSizeF() > 6.0) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    return font;
}

}  // namespace

QPixmap drawProgramIcon(int size) {
    return suite::drawIconSquare(size, [](QPainter& p, qreal s) {
        drawShield(p, QRectF(5 * s, 3 * s, 22 * s, 26 * s));
    });
}

QIcon programIcon() { return suite::iconAtSizes({16, 32, 48}, drawProgramIcon); }

QPixmap mainArtwork(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    drawParchment(p, area, 4);
    const qreal cx = area.width() / 2;
    drawSword(p, QPointF(cx - 52, 78), QPointF(cx + 56, 18), 6);
    drawSword(p, QPointF(cx + 52, 78), QPointF(cx - 56, 18), 6);
    drawShield(p, QRectF(cx - 17, 26, 34, 42));
    // A rule under the titles.
    p.setPen(QPen(kBorderRed, 1));
    p.drawLine(QPointF(cx - 120, 214), QPointF(cx + 120, 214));
    return pixmap;
}

QPixmap aboutArtwork(QSize size) {
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    // Close to the edge: the title line starts eight pixels in.
    drawParchment(p, area, 1);
    drawShield(p, QRectF(24, area.height() - 96, 56, 68));
    return pixmap;
}

QFont titleFont(qreal points, bool bold, const QString& text, int width) {
    QFont font;
    font.setFamilies({QStringLiteral("Tempus Sans ITC"), QStringLiteral("URW Chancery L"), QStringLiteral("Z003"),
                      QStringLiteral("TeX Gyre Chorus"), QStringLiteral("Purisa"),
                      QStringLiteral("DejaVu Serif Condensed"), QStringLiteral("DejaVu Serif")});
    font.setStyleHint(QFont::Serif);
    font.setBold(bold);
    font.setPointSizeF(points);
    return fitted(font, text, width);
}

QColor letteringColour() { return kLettering; }

QFont buttonFont(const QString& text, int width) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8);
    // Room for the button's own frame and padding.
    return fitted(font, QString(text).remove(QLatin1Char('&')), width - 12);
}

}  // namespace brevant
