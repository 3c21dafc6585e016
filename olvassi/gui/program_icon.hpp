#pragma once
#include <QIcon>

namespace olvassi {
// The program's icon: a stack of gold credits on a dark plate, drawn in code.
QIcon programIcon();
}  // namespace olvassi
