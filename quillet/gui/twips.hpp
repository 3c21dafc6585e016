#pragma once
// Window geometry is given in twips (1/1440 inch); at 96 dots per inch 15
// twips make one pixel.

#include <QRect>
#include <QSize>

namespace quillet {

constexpr int kTwipsPerPixel = 15;

constexpr int pixels(int twips) { return twips / kTwipsPerPixel; }

constexpr QRect twipRect(int left, int top, int width, int height) {
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

constexpr QSize twipSize(int width, int height) { return {pixels(width), pixels(height)}; }

}  // namespace quillet
