#pragma once
// Brevant's pictures, drawn in code: the program's icon, the backgrounds of
// the main and About windows, and the lettering font of their titles.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace brevant {

QIcon programIcon();
// The same drawing at `size` x `size` pixels (also for the installed icons).
QPixmap drawProgramIcon(int size);
// A parchment sheet with a red border and crossed swords above the titles.
QPixmap mainArtwork(QSize size);
// The same parchment with a small shield in the lower left corner.
QPixmap aboutArtwork(QSize size);

// The titles' lettering: "Tempus Sans ITC" where it is installed, else a
// similar hand-lettered face, else a serif. When the face found is wider
// than the original, the size is lowered until `text` fits `width` pixels.
QFont titleFont(qreal points, bool bold, const QString& text, int width);

// The dark red-brown of the titles' lettering.
QColor letteringColour();

// The buttons' lettering: the window system's 8-point sans serif of the
// time where it is installed, else a condensed sans serif, lowered in size
// when `text` would not fit `width` pixels.
QFont buttonFont(const QString& text, int width);

}  // namespace brevant
