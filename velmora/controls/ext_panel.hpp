#pragma once
// The extended panel: outer and inner bevels drawn on the sides chosen by
// BevelPosition, a border between them, an optional background picture
// re-coloured to the panel's colour, and a centred caption. Its contents
// margins are the width of its bevels and border, so children laid out in
// contentsRect() sit inside them.

#include <QFlags>
#include <QPixmap>

#include "controls/graphic_control.hpp"

namespace velmora {

enum class BevelCut { bvNone, bvLowered, bvRaised, bvSpace };

enum class BevelSide {
    bpLeft = 0x1,
    bpTop = 0x2,
    bpRight = 0x4,
    bpBottom = 0x8,
};
Q_DECLARE_FLAGS(BevelSides, BevelSide)
Q_DECLARE_OPERATORS_FOR_FLAGS(BevelSides)

inline constexpr BevelSides kAllBevelSides =
    BevelSides(BevelSide::bpLeft) | BevelSide::bpTop | BevelSide::bpRight | BevelSide::bpBottom;

class TExtPanel : public TGraphicControlExt {
    Q_OBJECT
public:
    explicit TExtPanel(QWidget* parent = nullptr);

    // Defaults as a standard panel: raised outer bevel, no inner bevel,
    // bevel width 1, border width 0, all four sides.
    [[nodiscard]] BevelCut bevelInner() const { return bevelInner_; }
    void setBevelInner(BevelCut cut);
    [[nodiscard]] BevelCut bevelOuter() const { return bevelOuter_; }
    void setBevelOuter(BevelCut cut);
    [[nodiscard]] int bevelWidth() const { return bevelWidth_; }
    void setBevelWidth(int width);
    [[nodiscard]] int borderWidth() const { return borderWidth_; }
    void setBorderWidth(int width);
    [[nodiscard]] BevelSides bevelPosition() const { return bevelPosition_; }
    void setBevelPosition(BevelSides sides);

    // `Color`: the fill (default the button face; none leaves the panel unfilled).
    [[nodiscard]] ControlColour color() const { return color_; }
    void setColor(const ControlColour& colour);

    // A picture tiled over the panel's face, re-coloured so that its mid
    // grey (192,192,192) becomes the panel's colour and lighter and darker
    // pixels become lighter and darker shades of it. A null picture: none.
    [[nodiscard]] QPixmap picture() const { return picture_; }
    void setPicture(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateMargins();

    BevelCut bevelInner_ = BevelCut::bvNone;
    BevelCut bevelOuter_ = BevelCut::bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    BevelSides bevelPosition_ = kAllBevelSides;
    ControlColour color_ = QPalette::Button;
    QPixmap picture_;
    QPixmap tinted_;
};

}  // namespace velmora
