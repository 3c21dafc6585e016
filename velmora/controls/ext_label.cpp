#include "controls/ext_label.hpp"

#include <QImage>
#include <QPainter>

#include "controls/pictures.hpp"

namespace velmora {

namespace {

int borderWidth(LabelBorder border) {
    switch (border) {
    case LabelBorder::lbsNone:
        return 0;
    case LabelBorder::lbsBorder:
    case LabelBorder::lbsSunkenSoft:
    case LabelBorder::lbsSunkenMedium:
    case LabelBorder::lbsRaisedSoft:
    case LabelBorder::lbsRaisedMedium:
        return 1;
    case LabelBorder::lbsSunkenHard:
    case LabelBorder::lbsRaisedHard:
    case LabelBorder::lbsEtched:
    case LabelBorder::lbsFramed:
        return 2;
    }
    return 0;
}

void drawBorder(QPainter& painter, const QRect& r, LabelBorder border, const QPalette& palette) {
    const QRect inner = r.adjusted(1, 1, -1, -1);
    const int topLeft = esLeft | esTop;
    const int bottomRight = esRight | esBottom;
    switch (border) {
    case LabelBorder::lbsNone:
        break;
    case LabelBorder::lbsBorder:
        painter.setPen(palette.color(QPalette::Active, QPalette::Dark));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    case LabelBorder::lbsSunkenSoft:
        drawEdge(painter, r, EdgePart::SunkenOuter, esAll, palette);
        break;
    case LabelBorder::lbsSunkenMedium:
        drawEdge(painter, r, EdgePart::SunkenInner, topLeft, palette);
        drawEdge(painter, r, EdgePart::SunkenOuter, bottomRight, palette);
        break;
    case LabelBorder::lbsSunkenHard:
        drawEdge(painter, r, EdgePart::SunkenOuter, esAll, palette);
        drawEdge(painter, inner, EdgePart::SunkenInner, esAll, palette);
        break;
    case LabelBorder::lbsRaisedSoft:
        drawEdge(painter, r, EdgePart::RaisedInner, esAll, palette);
        break;
    case LabelBorder::lbsRaisedMedium:
        drawEdge(painter, r, EdgePart::RaisedInner, topLeft, palette);
        drawEdge(painter, r, EdgePart::RaisedOuter, bottomRight, palette);
        break;
    case LabelBorder::lbsRaisedHard:
        drawEdge(painter, r, EdgePart::RaisedOuter, esAll, palette);
        drawEdge(painter, inner, EdgePart::RaisedInner, esAll, palette);
        break;
    case LabelBorder::lbsEtched:
        drawEdge(painter, r, EdgePart::SunkenOuter, esAll, palette);
        drawEdge(painter, inner, EdgePart::RaisedInner, esAll, palette);
        break;
    case LabelBorder::lbsFramed:
        drawEdge(painter, r, EdgePart::RaisedInner, esAll, palette);
        drawEdge(painter, inner, EdgePart::SunkenOuter, esAll, palette);
        break;
    }
}

// Fills `r` in one of the background kinds.
void fillBackground(QPainter& painter, const QRect& r, LabelBackground kind, const QColor& colour) {
    switch (kind) {
    case LabelBackground::bgsSolid:
        painter.fillRect(r, colour);
        break;
    case LabelBackground::bgsTransparent:
        break;
    case LabelBackground::bgsBlend: {
        // Every second pixel, alternating per row, starting at the label's
        // top-left pixel.
        QImage tile(2, 2, QImage::Format_ARGB32);
        tile.fill(Qt::transparent);
        tile.setPixel(0, 0, colour.rgba());
        tile.setPixel(1, 1, colour.rgba());
        painter.save();
        painter.setBrushOrigin(r.topLeft());
        painter.fillRect(r, QBrush(tile));
        painter.restore();
        break;
    }
    }
}

}  // namespace

TExtLabel::TExtLabel(QWidget* parent) : TCustomButtonExt(parent) { setButtonStyle(ButtonStyle::bsNoBorder); }

void TExtLabel::setBackground(LabelBackground background) {
    background_ = background;
    update();
}

void TExtLabel::setBackgroundColor(const ControlColour& colour) {
    backgroundColor_ = colour;
    update();
}

void TExtLabel::setBacktrack(LabelBackground backtrack) {
    backtrack_ = backtrack;
    update();
}

void TExtLabel::setBacktrackColor(const ControlColour& colour) {
    backtrackColor_ = colour;
    update();
}

void TExtLabel::setHotTrack(bool hotTrack) {
    hotTrack_ = hotTrack;
    update();
}

void TExtLabel::setHotTrackColor(const ControlColour& colour) {
    hotTrackColor_ = colour;
    update();
}

bool TExtLabel::hotLook() const {
    if (!hotTrack_ || !isEnabled() || !pointerInside()) return false;
    return backtrack_ != background_ || !(backtrackColor_ == backgroundColor_);
}

void TExtLabel::setBorderStyle(LabelBorder border) {
    if (borderStyle_ == border) return;
    borderStyle_ = border;
    updateGeometry();
    update();
}

void TExtLabel::setWordWrap(bool wrap) {
    wordWrap_ = wrap;
    updateGeometry();
    update();
}

void TExtLabel::drawFrame(QPainter& painter, int /*state*/) {
    if (hotLook()) fillBackground(painter, rect(), backtrack_, backtrackColor_.resolve(palette()));
    else fillBackground(painter, rect(), background_, backgroundColor_.resolve(palette()));
}

QRect TExtLabel::contentArea() const {
    const int width = borderWidth(borderStyle_);
    return rect().adjusted(width, width, -width, -width);
}

QColor TExtLabel::captionColour(int state) const {
    if (hotLook()) return hotTrackColor_.resolve(palette());
    return TCustomButtonExt::captionColour(state);
}

int TExtLabel::captionFlags() const { return wordWrap_ ? int(Qt::TextWordWrap) : 0; }

void TExtLabel::paintEvent(QPaintEvent*) {
    // Background, caption, then the border over both.
    QPainter painter(this);
    const int state = visualState();
    drawFrame(painter, state);
    const QRect captionRect = drawPictureAndCaption(painter, contentArea(), state, captionColour(state));
    drawBorder(painter, rect(), borderStyle_, palette());
    drawFocus(painter, captionRect, state);
}

}  // namespace velmora
