#pragma once
// The extended label: the button base drawn as a label. It fills its
// background (solid, not at all, or a checkerboard over what lies behind),
// hot-tracks with another fill and caption colour, and draws one of ten
// border styles. It has no click action of its own.

#include "controls/custom_button_ext.hpp"

namespace velmora {

enum class LabelBackground {
    bgsSolid,        // filled with the colour
    bgsTransparent,  // not filled
    bgsBlend,        // every second pixel (alternating per row) in the colour, the rest shows through
};

// Borders in terms of the 3-D edge parts (see edges.hpp).
enum class LabelBorder {
    lbsNone,
    lbsBorder,        // a one-pixel line
    lbsSunkenSoft,    // sunken outer edge
    lbsSunkenMedium,  // sunken inner edge top and left, sunken outer edge bottom and right
    lbsSunkenHard,    // sunken outer and inner edges
    lbsRaisedSoft,    // raised inner edge
    lbsRaisedMedium,  // raised inner edge top and left, raised outer edge bottom and right
    lbsRaisedHard,    // raised outer and inner edges
    lbsEtched,        // an etched line
    lbsFramed,        // a raised inner edge, a sunken outer edge one pixel inside it
};

class TExtLabel : public TCustomButtonExt {
    Q_OBJECT
public:
    explicit TExtLabel(QWidget* parent = nullptr);

    [[nodiscard]] LabelBackground background() const { return background_; }
    void setBackground(LabelBackground background);
    // Default: the button face.
    [[nodiscard]] ControlColour backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const ControlColour& colour);

    // The fill while hot (default: solid button face).
    [[nodiscard]] LabelBackground backtrack() const { return backtrack_; }
    void setBacktrack(LabelBackground backtrack);
    [[nodiscard]] ControlColour backtrackColor() const { return backtrackColor_; }
    void setBacktrackColor(const ControlColour& colour);

    // While the pointer is over the enabled label, and the backtrack fill
    // differs from the background fill: the backtrack fill and the caption
    // in HotTrackColor (default: the highlight text colour).
    [[nodiscard]] bool hotTrack() const { return hotTrack_; }
    void setHotTrack(bool hotTrack);
    [[nodiscard]] ControlColour hotTrackColor() const { return hotTrackColor_; }
    void setHotTrackColor(const ControlColour& colour);
    // True while the hot look is drawn.
    [[nodiscard]] bool hotLook() const;

    [[nodiscard]] LabelBorder borderStyle() const { return borderStyle_; }
    void setBorderStyle(LabelBorder border);

    [[nodiscard]] bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool wrap);

protected:
    void drawFrame(QPainter& painter, int state) override;
    [[nodiscard]] QRect contentArea() const override;
    [[nodiscard]] QColor captionColour(int state) const override;
    [[nodiscard]] int captionFlags() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    LabelBackground background_ = LabelBackground::bgsSolid;
    ControlColour backgroundColor_ = QPalette::Button;
    LabelBackground backtrack_ = LabelBackground::bgsSolid;
    ControlColour backtrackColor_ = QPalette::Button;
    bool hotTrack_ = false;
    ControlColour hotTrackColor_ = QPalette::HighlightedText;
    LabelBorder borderStyle_ = LabelBorder::lbsNone;
    bool wordWrap_ = false;
};

}  // namespace velmora
