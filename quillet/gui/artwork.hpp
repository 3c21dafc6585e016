#pragma once
// The program's artwork and icon, drawn in code.

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace quillet {

// The picture shown in the main window: a wasteland dusk with a cog emblem,
// the program's name and seven stat bars.
QPixmap artwork(QSize size);

// The program's icon: an amber cog with a quill on a dark plate.
QIcon programIcon();
// The same drawing at `size` x `size` pixels (also for the installed icons).
QPixmap drawProgramIcon(int size);

}  // namespace quillet
