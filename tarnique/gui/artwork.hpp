#pragma once
// The program's pictures, drawn in code at their sizes, and the mapping of
// dialog units to pixels for the three dialog fonts.

#include <QIcon>
#include <QPixmap>
#include <QRect>

namespace tarnique {

// Dialog units of one font: a unit is baseX / 4 pixels across and
// baseY / 8 pixels down. Rectangles are mapped corner by corner, rounding
// halves up, as dialog templates are laid out.
struct DialogUnits {
    int baseX;
    int baseY;

    [[nodiscard]] int x(int units) const { return (units * baseX * 2 + 4) / 8; }
    [[nodiscard]] int y(int units) const { return (units * baseY + 4) / 8; }
    [[nodiscard]] QRect rect(int left, int top, int width, int height) const {
        const int l = x(left), t = y(top);
        return {l, t, x(left + width) - l, y(top + height) - t};
    }
    [[nodiscard]] QSize size(int width, int height) const { return {x(width), y(height)}; }
};

// The main window's 6-point font, the INFO and process list windows' 7-point
// font, and the DONE and About windows' 8-point font.
inline constexpr DialogUnits kMainUnits{5, 10};
inline constexpr DialogUnits kSmallWindowUnits{5, 11};
inline constexpr DialogUnits kNoticeUnits{6, 13};

// Picture numbers and sizes in pixels.
QPixmap bannerPicture();          // 134: 359 x 48
QPixmap aboutPicture();           // 135: 225 x 85
QPixmap aboutBadgePicture();      // 136: 17 x 16
QPixmap notesEdgeTopPicture();    // 140: 276 x 21
QPixmap notesEdgeSidePicture();   // 141: 5 x 155
QPixmap processEdgeTopPicture();  // 143: 174 x 17
QPixmap processEdgeSidePicture(); // 144: 5 x 173
QPixmap donePicture();            // 147: 76 x 24

// The program's icon (resource 128), large and small.
QIcon programIcon();
// The same drawing at `size` x `size` pixels (also for the installed icons).
QPixmap drawProgramIcon(int size);

}  // namespace tarnique
