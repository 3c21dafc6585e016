#pragma once
// The editor's pictures, all drawn by its own code: the three value cursors
// and the logo of the first page, with the rule that re-colours the logo to
// the system's 3-D colours.

#include <QColor>
#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QSize>

namespace velmora {

// The numbers under which the value cursors are registered.
enum CursorNumber : int {
    crInc = 10,       // over the half of a value that raises it
    crDec = 11,       // over the half that lowers it
    crNoChange = 12,  // over a value that cannot be changed
};

// The cursor of `number` (crInc, crDec, crNoChange), drawn at 32 x 32 with
// its hot spot at the arrow's tip; any other number gives the arrow.
[[nodiscard]] QCursor drawValueCursor(int number);

// The logo's key colours: every pixel of exactly one of them stands for a
// system colour and is replaced by it when the logo is shown.
inline constexpr QRgb kLogoKeyText = qRgb(0, 0, 0);          // button text
inline constexpr QRgb kLogoKeyFace = qRgb(0, 128, 0);        // button face
inline constexpr QRgb kLogoKeyShadow = qRgb(128, 0, 0);      // button shadow
inline constexpr QRgb kLogoKeyHighlight = qRgb(0, 0, 128);   // button highlight

struct SystemColours {
    QColor ButtonText;
    QColor ButtonFace;
    QColor ButtonShadow;
    QColor ButtonHighlight;

    // The button colours of a palette: text, face, dark and light.
    [[nodiscard]] static SystemColours of(const QPalette& palette);
};

// `source` with each key colour replaced by its system colour. The four
// masks are all taken from `source` before any pixel changes, so a
// replacement that happens to equal another key colour is never replaced
// again. Pixels of other colours are kept.
[[nodiscard]] QImage recolourToSystem(const QImage& source, const SystemColours& colours);

// The logo of the first page, in the key colours and a few fixed ones.
[[nodiscard]] QImage drawLogo(QSize size);

// The program's icon: a football on a green pitch with the pitch's centre
// line, drawn at `size` x `size` pixels (window icon and installed icons).
[[nodiscard]] QPixmap drawProgramIcon(int size);
[[nodiscard]] QIcon programIcon();

// The pictures of the editor pages' buttons, drawn at `size` x `size`
// pixels on a transparent ground.
enum class ButtonPicture {
    Search,   // a magnifying glass (Search...)
    Team,     // a shirt (Team...)
    Fix,      // a red cross (heal an injury)
    Recruit,  // an arrow pointing left, from the short list into the squad
};
[[nodiscard]] QPixmap drawButtonPicture(ButtonPicture picture, int size = 16);

}  // namespace velmora
