#pragma once
#include <QIcon>
#include <QPixmap>

namespace olvassi {
// The program's icon: a stack of gold credits on a dark plate, drawn in code.
QIcon programIcon();
// The same drawing at `size` x `size` pixels (also for the installed icons).
QPixmap drawProgramIcon(int size);
}  // namespace olvassi
