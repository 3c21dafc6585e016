#pragma once
// What the window takes from the system at start-up: the colour depth of
// the screen, the font of the system's message boxes, and the design font
// when the system names none.

#include <QFont>
#include <QString>

#include <optional>

namespace velmora {

// 0 below 8 bits per pixel, 1 at exactly 8, 2 above.
[[nodiscard]] int colourDepthClass(int bitsPerPixel);

// The window's design font "MS Sans Serif" (or the closest sans-serif face
// the system has), its size chosen so that a line of text is at most
// `lineHeight` pixels high.
[[nodiscard]] QFont designFont(int lineHeight, bool bold = false);

// `font` in the face `family`, sized again so that a line stays within
// `lineHeight` pixels.
[[nodiscard]] QFont withFamily(const QFont& font, const QString& family, int lineHeight);

// The face name of the font the system gives its message boxes, when the
// platform's theme names one apart from its general font.
[[nodiscard]] std::optional<QString> systemMessageFontFamily();

}  // namespace velmora
