#pragma once
// The programs' icons: each program draws its icon on a 32-unit square, and
// these helpers turn that drawing into a picture of any size (window icons,
// and the icons installed at 16 to 256 pixels).

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <initializer_list>

namespace suite {

// A `size` x `size` picture on a transparent ground, drawn by
// `draw(painter, s)` with antialiasing, where `s` is the size of one unit
// of the 32-unit square.
template <typename Draw>
QPixmap drawIconSquare(int size, Draw draw) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, size / 32.0);
    painter.end();
    return pixmap;
}

// The icon holding `drawAt(size)` for each of `sizes`.
template <typename DrawAt>
QIcon iconAtSizes(std::initializer_list<int> sizes, DrawAt drawAt) {
    QIcon icon;
    for (int size : sizes) icon.addPixmap(drawAt(size));
    return icon;
}

}  // namespace suite
