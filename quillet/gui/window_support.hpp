#pragma once
// What both windows share: the program's title, the message-box seam, the
// form font and centring on the screen.

#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace quillet {

// The caption of the program's message boxes.
inline QString programTitle() { return QStringLiteral("Quillet"); }

// Shows a modal message box with an OK button: (icon, caption, text).
using MessageShower = std::function<void(QMessageBox::Icon icon, const QString& caption, const QString& text)>;

// The default shower: a real QMessageBox over `owner`.
MessageShower messageBoxShower(QWidget* owner);

// The forms' font, "MS Sans Serif" of the given point size, or the closest
// sans-serif face the system has when that font is missing.
QFont formFont(qreal pointSize);

// `font` made smaller, half a point at a time, until every text fits its
// width in pixels; the size is kept when the texts already fit.
QFont fontFitting(QFont font, const std::vector<std::pair<QString, int>>& textsAndWidths);

// Places `window` in the middle of its screen: left = (screen width - window
// width) / 2, top = (screen height - window height) / 2, using the outer size.
void centreOnScreen(QWidget* window);

}  // namespace quillet
