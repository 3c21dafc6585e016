#pragma once
// The plain extended label: a caption aligned across and down, an optional
// border, an accelerator that focuses another control, greyed while
// disabled, and sized to its caption when AutoSize is on.

#include "controls/graphic_control.hpp"

namespace velmora {

enum class VerticalAlignment { vaTopJustify, vaBottomJustify, vaCenter };

enum class PlainLabelBorder {
    bsNone,
    bsFixed,    // a one-pixel line
    bsLowered,  // a sunken edge
    bsRaised,   // a raised edge
};

class TExtendedLabel : public TGraphicControlExt {
    Q_OBJECT
public:
    explicit TExtendedLabel(QWidget* parent = nullptr);

    // `Alignment`: Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    [[nodiscard]] Qt::Alignment alignment() const { return alignment_; }
    void setAlignment(Qt::Alignment alignment);
    [[nodiscard]] VerticalAlignment vAlignment() const { return vAlignment_; }
    void setVAlignment(VerticalAlignment alignment);

    // With AutoSize the label keeps the size of its caption (and border).
    [[nodiscard]] bool autoSize() const { return autoSize_; }
    void setAutoSize(bool autoSize);

    [[nodiscard]] PlainLabelBorder borderStyle() const { return borderStyle_; }
    void setBorderStyle(PlainLabelBorder border);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    [[nodiscard]] int borderWidth() const;
    void fitToCaption();

    Qt::Alignment alignment_ = Qt::AlignLeft;
    VerticalAlignment vAlignment_ = VerticalAlignment::vaTopJustify;
    bool autoSize_ = true;
    PlainLabelBorder borderStyle_ = PlainLabelBorder::bsNone;
};

}  // namespace velmora
