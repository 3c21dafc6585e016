#pragma once
// The questions the window asks before its changes would go astray: a
// record changed by another program since it was shown, and unsaved
// changes when the window closes. Each is a seam: the pages and the window
// take a function, by default a real message box.

#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <functional>

namespace velmora {

// The answer to "<name> was changed by another program since it was shown."
enum class ConflictAnswer {
    Overwrite,  // write the window's record over the other program's change
    Reload,     // show the record as the file holds it now; the window's edits go
    Cancel,     // write nothing and keep the edits
};
using ConflictAsk = std::function<ConflictAnswer(const QString& title, const QString& text)>;

// The default: a warning box with Overwrite, Reload and Cancel (Cancel on Esc).
[[nodiscard]] ConflictAnswer askConflictInBox(QWidget* parent, const QString& title, const QString& text);

// The answer to "Save changes to <name>?" as the window closes.
using SaveChangesAsk = std::function<QMessageBox::StandardButton(const QString& text)>;

// The default: a question box with Yes, No and Cancel (Cancel on Esc).
[[nodiscard]] QMessageBox::StandardButton askSaveChangesInBox(QWidget* parent, const QString& text);

}  // namespace velmora
