#include "controls/extended_label.hpp"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "controls/pictures.hpp"

namespace velmora {

TExtendedLabel::TExtendedLabel(QWidget* parent) : TGraphicControlExt(parent) {
    connect(this, &TGraphicControlExt::captionChanged, this, &TExtendedLabel::fitToCaption);
}

void TExtendedLabel::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void TExtendedLabel::setVAlignment(VerticalAlignment alignment) {
    vAlignment_ = alignment;
    update();
}

void TExtendedLabel::setAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    fitToCaption();
}

void TExtendedLabel::setBorderStyle(PlainLabelBorder border) {
    borderStyle_ = border;
    fitToCaption();
    update();
}

int TExtendedLabel::borderWidth() const { return borderStyle_ == PlainLabelBorder::bsNone ? 0 : 1; }

QSize TExtendedLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    QSize size = caption().isEmpty() ? QSize(0, metrics.height()) : metrics.size(mnemonicFlag(), caption());
    return size + QSize(2 * borderWidth(), 2 * borderWidth());
}

void TExtendedLabel::fitToCaption() {
    updateGeometry();
    if (autoSize_) resize(sizeHint());
    update();
}

void TExtendedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect();
    switch (borderStyle_) {
    case PlainLabelBorder::bsNone:
        break;
    case PlainLabelBorder::bsFixed:
        painter.setPen(palette().color(QPalette::Active, QPalette::WindowText));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    case PlainLabelBorder::bsLowered:
        drawEdge(painter, r, EdgePart::SunkenOuter, esAll, palette());
        break;
    case PlainLabelBorder::bsRaised:
        drawEdge(painter, r, EdgePart::RaisedInner, esAll, palette());
        break;
    }
    int vertical = Qt::AlignTop;
    if (vAlignment_ == VerticalAlignment::vaBottomJustify) vertical = Qt::AlignBottom;
    else if (vAlignment_ == VerticalAlignment::vaCenter) vertical = Qt::AlignVCenter;
    const int width = borderWidth();
    painter.setFont(font());
    drawCaption(painter, r.adjusted(width, width, -width, -width), int(alignment_) | vertical | mnemonicFlag(), caption(),
                fontColor().resolve(palette()));
}

void TExtendedLabel::changeEvent(QEvent* event) {
    TGraphicControlExt::changeEvent(event);
    if (event->type() == QEvent::FontChange) fitToCaption();
}

}  // namespace velmora
