#pragma once
// The four small windows of the editor, all without a title bar and modal
// to the main window: the INFO text, the process list, the DONE notice and
// the About box.

#include <QDialog>
#include <QRect>
#include <QString>

#include "core/targets.hpp"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace tarnique {

// The block's information text, shown read-only: any change puts the whole
// text back at once, while it can still be selected and copied.
class NotesWindow : public QDialog {
    Q_OBJECT
public:
    NotesWindow(const QString& notes, QWidget* owner);
    [[nodiscard]] QPlainTextEdit* textBox() const { return text_; }
    [[nodiscard]] QPushButton* closeButton() const { return close_; }

private:
    QString notes_;
    QString shown_;  // the notes as the text box shows them
    QPlainTextEdit* text_;
    QPushButton* close_;
};

// The running processes by name. The list is rebuilt whenever the window
// becomes active or loses activation; a double-click on a row chooses that
// row's process and closes the window. When the list is longer than its box
// shows, a line above it says how to find a game: typing a name's first
// letters selects the next row that starts with them.
class ProcessListWindow : public QDialog {
    Q_OBJECT
public:
    ProcessListWindow(Target& target, QWidget* owner);
    [[nodiscard]] QListWidget* list() const { return list_; }
    [[nodiscard]] QLabel* hint() const { return hint_; }
    [[nodiscard]] QPushButton* closeButton() const { return close_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fill();
    void rowDoubleClicked();

    Target& target_;
    QRect listArea_;  // the list's place when it shows no hint
    QLabel* hint_;
    QListWidget* list_;
    QPushButton* close_;
};

// Shown after the patch list was applied.
class DoneWindow : public QDialog {
    Q_OBJECT
public:
    explicit DoneWindow(QWidget* owner);
    [[nodiscard]] QPushButton* closeButton() const { return close_; }

private:
    QPushButton* close_;
};

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* owner);
    [[nodiscard]] QPushButton* closeButton() const { return close_; }

private:
    QPushButton* close_;
};

}  // namespace tarnique
