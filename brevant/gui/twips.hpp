#pragma once
// The windows are laid out in twips, 15 of which make one pixel at 96 dots
// per inch.

#include <QRect>

namespace brevant {

inline constexpr int kTwipsPerPixel = 15;

[[nodiscard]] constexpr int pixels(int twips) { return twips / kTwipsPerPixel; }

[[nodiscard]] constexpr QRect twipRect(int left, int top, int width, int height) {
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

}  // namespace brevant
