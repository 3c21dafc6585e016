#include "controls/ext_panel.hpp"

#include <QEvent>
#include <QPainter>

#include <algorithm>

#include "controls/pictures.hpp"

namespace velmora {

namespace {

int edgeSides(BevelSides sides) {
    int result = 0;
    if (sides & BevelSide::bpLeft) result |= esLeft;
    if (sides & BevelSide::bpTop) result |= esTop;
    if (sides & BevelSide::bpRight) result |= esRight;
    if (sides & BevelSide::bpBottom) result |= esBottom;
    return result;
}

// Draws one bevel of `width` rings on the chosen sides and returns the
// rectangle inside it (narrowed on those sides only).
QRect drawBevel(QPainter& painter, QRect r, BevelCut cut, int width, int sides, const QPalette& palette) {
    if (cut == BevelCut::bvNone) return r;
    for (int ring = 0; ring < width; ++ring) {
        if (cut == BevelCut::bvRaised) drawEdge(painter, r, EdgePart::RaisedInner, sides, palette);
        else if (cut == BevelCut::bvLowered) drawEdge(painter, r, EdgePart::SunkenOuter, sides, palette);
        r.adjust(sides & esLeft ? 1 : 0, sides & esTop ? 1 : 0, sides & esRight ? -1 : 0, sides & esBottom ? -1 : 0);
    }
    return r;
}

}  // namespace

TExtPanel::TExtPanel(QWidget* parent) : TGraphicControlExt(parent) { updateMargins(); }

void TExtPanel::setBevelInner(BevelCut cut) {
    bevelInner_ = cut;
    updateMargins();
}

void TExtPanel::setBevelOuter(BevelCut cut) {
    bevelOuter_ = cut;
    updateMargins();
}

void TExtPanel::setBevelWidth(int width) {
    bevelWidth_ = std::max(width, 0);
    updateMargins();
}

void TExtPanel::setBorderWidth(int width) {
    borderWidth_ = std::max(width, 0);
    updateMargins();
}

void TExtPanel::setBevelPosition(BevelSides sides) {
    bevelPosition_ = sides;
    updateMargins();
}

void TExtPanel::setColor(const ControlColour& colour) {
    color_ = colour;
    tinted_ = QPixmap();
    update();
}

void TExtPanel::setPicture(const QPixmap& picture) {
    picture_ = picture;
    tinted_ = QPixmap();
    update();
}

void TExtPanel::updateMargins() {
    const int bevels = (bevelInner_ != BevelCut::bvNone ? bevelWidth_ : 0) +
                       (bevelOuter_ != BevelCut::bvNone ? bevelWidth_ : 0);
    const auto side = [&](BevelSide s) { return borderWidth_ + (bevelPosition_ & s ? bevels : 0); };
    setContentsMargins(side(BevelSide::bpLeft), side(BevelSide::bpTop), side(BevelSide::bpRight),
                       side(BevelSide::bpBottom));
    update();
}

void TExtPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    const int sides = edgeSides(bevelPosition_);
    if (!color_.isNone()) painter.fillRect(rect(), color_.resolve(pal));
    QRect r = drawBevel(painter, rect(), bevelOuter_, bevelWidth_, sides, pal);
    r.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    const QRect face = drawBevel(painter, r, bevelInner_, bevelWidth_, sides, pal);
    if (!picture_.isNull()) {
        if (tinted_.isNull()) {
            const QColor faceColour = color_.isNone() ? pal.color(QPalette::Active, QPalette::Button) : color_.resolve(pal);
            tinted_ = QPixmap::fromImage(recolourToFace(picture_.toImage(), faceColour));
        }
        painter.drawTiledPixmap(face, tinted_);
    }
    if (!caption().isEmpty()) {
        painter.setFont(font());
        drawCaption(painter, face, Qt::AlignCenter | mnemonicFlag(), caption(), fontColor().resolve(pal));
    }
}

void TExtPanel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) tinted_ = QPixmap();
    TGraphicControlExt::changeEvent(event);
}

}  // namespace velmora
