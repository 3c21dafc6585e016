#include "controls/pictures.hpp"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>

namespace velmora {

namespace {

// The classic 3-D colours the strips are drawn in.
const QColor kFace(192, 192, 192);
const QColor kHighlight(255, 255, 255);
const QColor kShadow(128, 128, 128);
const QColor kFrame(0, 0, 0);
const QColor kHotRing(0, 0, 128);

// A bold check mark 7 x 7, as rows of pixels from the left ('x' set).
constexpr std::array<const char*, 7> kBoldTick = {
    "......x",
    ".....xx",
    "x...xxx",
    "xx.xxx.",
    "xxxxx..",
    ".xxx...",
    "..x....",
};

// A thin check mark of the same size.
constexpr std::array<const char*, 7> kThinTick = {
    "......x",
    ".....x.",
    "x...x..",
    ".x.x...",
    "..x....",
    ".......",
    ".......",
};

// A cross of the same size.
constexpr std::array<const char*, 7> kCross = {
    "x.....x",
    ".x...x.",
    "..x.x..",
    "...x...",
    "..x.x..",
    ".x...x.",
    "x.....x",
};

void drawMark(QPainter& painter, const std::array<const char*, 7>& rows, QPoint origin, const QColor& colour) {
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            if (rows[static_cast<std::size_t>(y)][x] == 'x') painter.fillRect(origin.x() + x, origin.y() + y, 1, 1, colour);
}

// One ring of pixels just inside `r` on the given sides. Top-left lines stop
// one pixel short, so the corners they share with the bottom-right lines
// take the bottom-right colour.
void drawRing(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight, int sides) {
    if (r.width() <= 0 || r.height() <= 0) return;
    if (sides & esLeft) painter.fillRect(r.left(), r.top(), 1, r.height() - 1, topLeft);
    if (sides & esTop) painter.fillRect(r.left(), r.top(), r.width() - 1, 1, topLeft);
    if (sides & esRight) painter.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
    if (sides & esBottom) painter.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
}

// A sunken box at `box`: two edge rings, then the interior.
void drawSunkenBox(QPainter& painter, const QRect& box, const QColor& outerTopLeft, const QColor& outerBottomRight,
                   const QColor& innerTopLeft, const QColor& innerBottomRight, const QColor& interior) {
    drawRing(painter, box, outerTopLeft, outerBottomRight, esAll);
    drawRing(painter, box.adjusted(1, 1, -1, -1), innerTopLeft, innerBottomRight, esAll);
    painter.fillRect(box.adjusted(2, 2, -2, -2), interior);
}

}  // namespace

QImage remapColours(const QImage& picture, std::span<const ColourMapping> mappings) {
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32);
    QImage result = source;
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb rgb = in[x] & 0x00FFFFFFu;
            for (const ColourMapping& m : mappings) {
                if ((m.from.rgb() & 0x00FFFFFFu) == rgb) {
                    out[x] = (in[x] & 0xFF000000u) | (m.to.rgb() & 0x00FFFFFFu);
                    break;
                }
            }
        }
    }
    return result;
}

QImage recolourToFace(const QImage& picture, const QColor& face) {
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    const int mid = qGray(kFace.rgb());
    auto shade = [mid](int level, int channel) {
        if (level <= mid) return channel * level / mid;
        return channel + (255 - channel) * (level - mid) / (255 - mid);
    };
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const int level = qGray(line[x]);
            line[x] = qRgba(shade(level, face.red()), shade(level, face.green()), shade(level, face.blue()),
                            qAlpha(line[x]));
        }
    }
    return result;
}

QPixmap checkBoxStrip(const QPalette& palette, QPalette::ColorGroup group) {
    constexpr int size = kCheckBoxSize;
    QImage strip(size * 4, size, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    const QColor interior = palette.color(group, group == QPalette::Disabled ? QPalette::Button : QPalette::Base);
    const QColor mark = palette.color(group, QPalette::Text);
    for (int image = 0; image < 4; ++image) {
        const QRect box(image * size, 0, size, size);
        drawSunkenBox(painter, box, palette.color(QPalette::Active, QPalette::Dark),
                      palette.color(QPalette::Active, QPalette::Light), palette.color(QPalette::Active, QPalette::Shadow),
                      palette.color(QPalette::Active, QPalette::Midlight), interior);
        const QPoint origin = box.topLeft() + QPoint(3, 3);
        if (image == 1) drawMark(painter, kThinTick, origin, mark);
        if (image == 2) drawMark(painter, kCross, origin, mark);
        if (image == 3) drawMark(painter, kBoldTick, origin, mark);
    }
    painter.end();
    return QPixmap::fromImage(strip);
}

QPixmap twoStateStrip(int size) {
    size = std::max(size, 9);
    QImage strip(size * 8, size, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    for (int image = 0; image < 8; ++image) {
        const int state = image & 3;
        const bool checked = image >= 4;
        const QRect box(image * size, 0, size, size);
        // Disabled and pressed boxes show the face colour inside, as a
        // pushed check box does.
        const QColor interior = (state == 1 || state == 3) ? kFace : kHighlight;
        drawSunkenBox(painter, box, kShadow, kHighlight, kFrame, kFace, interior);
        if (state == 2) {
            const QRect inner = box.adjusted(2, 2, -2, -2);
            painter.setPen(QPen(kHotRing, 1));
            painter.drawRect(inner.adjusted(0, 0, -1, -1));
        }
        if (checked) {
            const QPoint origin = box.topLeft() + QPoint((size - 7) / 2, (size - 7) / 2);
            drawMark(painter, kBoldTick, origin, state == 1 ? kShadow : kFrame);
        }
    }
    painter.end();
    return QPixmap::fromImage(strip);
}

void drawEdge(QPainter& painter, const QRect& rect, EdgePart part, int sides, const QPalette& palette) {
    QColor topLeft;
    QColor bottomRight;
    const auto colour = [&palette](QPalette::ColorRole role) { return palette.color(QPalette::Active, role); };
    switch (part) {
    case EdgePart::RaisedOuter:
        topLeft = colour(QPalette::Midlight);
        bottomRight = colour(QPalette::Shadow);
        break;
    case EdgePart::RaisedInner:
        topLeft = colour(QPalette::Light);
        bottomRight = colour(QPalette::Dark);
        break;
    case EdgePart::SunkenOuter:
        topLeft = colour(QPalette::Dark);
        bottomRight = colour(QPalette::Light);
        break;
    case EdgePart::SunkenInner:
        topLeft = colour(QPalette::Shadow);
        bottomRight = colour(QPalette::Midlight);
        break;
    }
    drawRing(painter, rect, topLeft, bottomRight, sides);
}

void drawFocusFrame(QPainter& painter, const QRect& rect, const QColor& colour) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    // Every second pixel along the frame.
    for (int x = rect.left(); x <= rect.right(); ++x) {
        if ((x - rect.left()) % 2 == 0) {
            painter.fillRect(x, rect.top(), 1, 1, colour);
            painter.fillRect(x, rect.bottom(), 1, 1, colour);
        }
    }
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        if ((y - rect.top()) % 2 == 0) {
            painter.fillRect(rect.left(), y, 1, 1, colour);
            painter.fillRect(rect.right(), y, 1, 1, colour);
        }
    }
}

}  // namespace velmora
