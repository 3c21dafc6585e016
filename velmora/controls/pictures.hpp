#pragma once
// Pictures drawn in code for the extended controls, the re-mapping of a
// picture's colours to the system's colours, and the 3-D edges that frames
// and borders are made of.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QRect>

#include <span>

class QPainter;

namespace velmora {

// One colour replacement: every pixel of exactly `from` becomes `to`.
struct ColourMapping {
    QColor from;
    QColor to;
};

// The picture with the colours replaced. Which pixels change is decided on
// the picture as it was before any replacement, so a replacement colour is
// never replaced again. Alpha is kept.
[[nodiscard]] QImage remapColours(const QImage& picture, std::span<const ColourMapping> mappings);

// The picture re-coloured to `face`: its mid grey (192,192,192) becomes
// `face`, darker pixels darker shades of it down to black, lighter pixels
// lighter shades up to white. Alpha is kept.
[[nodiscard]] QImage recolourToFace(const QImage& picture, const QColor& face);

// The check list box's strip of four 13 x 13 images: unchecked, checked,
// checked (image 2), checked (image 3), drawn in the colours of `palette`'s
// group `group` (a sunken box on the base colour, the mark in text colour).
[[nodiscard]] QPixmap checkBoxStrip(const QPalette& palette, QPalette::ColorGroup group = QPalette::Active);
inline constexpr int kCheckBoxSize = 13;

// A two-state button's strip of 8 square images of `size` pixels:
// unchecked normal, disabled, hot, pressed, then checked normal, disabled,
// hot, pressed; drawn in the classic 3-D colours (face (192,192,192), white
// highlight, (128,128,128) shadow, black frame), so the button's colour
// mapping brings them to the palette.
[[nodiscard]] QPixmap twoStateStrip(int size = 13);

// The parts of a 3-D edge, each one pixel wide.
enum class EdgePart {
    RaisedOuter,  // top-left light (3-D light), bottom-right the dark shadow
    RaisedInner,  // top-left the button highlight, bottom-right the button shadow
    SunkenOuter,  // top-left the button shadow, bottom-right the button highlight
    SunkenInner,  // top-left the dark shadow, bottom-right 3-D light
};

enum EdgeSide : int { esLeft = 0x1, esTop = 0x2, esRight = 0x4, esBottom = 0x8, esAll = 0xF };

// Draws one ring of an edge just inside `rect` on the given sides, with the
// colours of `palette`'s active group.
void drawEdge(QPainter& painter, const QRect& rect, EdgePart part, int sides, const QPalette& palette);

// A dotted focus frame just inside `rect`.
void drawFocusFrame(QPainter& painter, const QRect& rect, const QColor& colour);

}  // namespace velmora
