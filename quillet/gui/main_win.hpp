#pragma once
// MainWin, the main window: the seven stats of the loaded character file in
// small text boxes, the file's path, the program's artwork and the
// File menu (Open, Save, Exit).

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>

#include "core/stat_patch.hpp"
#include "open_win.hpp"
#include "window_support.hpp"

class QAction;
class QLabel;
class QLineEdit;

namespace quillet {

class MainWin : public QMainWindow {
    Q_OBJECT
public:
    // Gives the drive list of a new chooser.
    using DriveLister = std::function<QList<OpenWin::Drive>()>;

    explicit MainWin(QWidget* parent = nullptr);

    // Seams for tests; the defaults show real message boxes and list the
    // mounted volumes.
    void setMessageShower(MessageShower shower) { showMessage_ = std::move(shower); }
    void setDriveLister(DriveLister lister) { listDrives_ = std::move(lister); }

    // How saves back their file up (the program hands in the folder from its
    // environment): before the first save to each file in this window's
    // run. Without it the window takes no backups.
    void setBackups(datafile::BackupPolicy policy) { backups_ = datafile::WriteBackups(std::move(policy)); }

    // The chooser while it is loaded (shown or hidden), else null.
    [[nodiscard]] OpenWin* openWin() const { return openWin_; }

    [[nodiscard]] QLineEdit* statBox(std::size_t row) const { return statBoxes_[row]; }
    [[nodiscard]] QLineEdit* gcdName() const { return gcdName_; }
    [[nodiscard]] QAction* openAction() const { return open_; }
    [[nodiscard]] QAction* saveAction() const { return save_; }
    [[nodiscard]] QAction* exitAction() const { return exit_; }

    // The client size: 7815 x 3705 twips below the menu bar.
    static QSize clientSize();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void openChosen();
    void loadFile(const QString& path);
    void saveChosen();
    // Shows, in an information box, that an interrupted change was undone
    // before the file was read.
    void tellUndone(const FileOutcome& outcome);

    std::array<QLineEdit*, kStatCount> statBoxes_{};
    QLineEdit* gcdName_ = nullptr;
    QAction* open_ = nullptr;
    QAction* save_ = nullptr;
    QAction* exit_ = nullptr;
    QPointer<OpenWin> openWin_;
    MessageShower showMessage_;
    DriveLister listDrives_;
    datafile::WriteBackups backups_;
    bool centred_ = false;
};

}  // namespace quillet
