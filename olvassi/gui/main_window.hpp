#pragma once
// Olvassi's main window: a fixed 350 x 150 window with a File menu and a
// status bar. Each patch command asks for a saved game and runs the money
// patch, showing its status texts as they arise.

#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <functional>

#include "core/money_patch.hpp"

class QAction;
class QFileDialog;

namespace olvassi {

// Menu command numbers, carried as the data of each menu action.
enum Command : int {
    CmdOpenEd = 101,
    CmdOpenUcs = 102,
    CmdOpenAuto = 103,
    CmdExit = 105,
    CmdAbout = 106,
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Asks for a saved game: (dialog title, starting name) -> chosen path, or
    // an empty string when cancelled.
    using FileChooser = std::function<QString(const QString& title, const QString& startName)>;
    // Shows a message box: (icon, caption, text).
    using MessageShower = std::function<void(QMessageBox::Icon icon, const QString& caption, const QString& text)>;
    // Shows the About box modally.
    using AboutShower = std::function<void(QWidget* owner)>;

    explicit MainWindow(QWidget* parent = nullptr);

    // Seams for tests; the defaults show the real dialogs.
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void setMessageShower(MessageShower shower) { showMessage_ = std::move(shower); }
    void setAboutShower(AboutShower shower) { showAbout_ = std::move(shower); }

    // The filters, default extension and mode of the open-file dialog.
    static void prepareOpenDialog(QFileDialog& dialog);

    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QAction* commandAction(int command) const;
    [[nodiscard]] const QString& lastFileName() const { return lastFileName_; }

    // The outer size the window keeps: the client size is adjusted once the
    // window system reports its frame.
    static constexpr int kOuterWidth = 350;
    static constexpr int kOuterHeight = 150;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void keepOuterSize();
    void runPatch(int command);
    void setStatus(const QString& text);
    static QString defaultChooseFile(QWidget* owner, const QString& title, const QString& startName);

    QString lastFileName_;
    FileChooser chooseFile_;
    MessageShower showMessage_;
    AboutShower showAbout_;
};

}  // namespace olvassi
