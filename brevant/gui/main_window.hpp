#pragma once
// frmMain: Brevant's main window. Two title labels over the program's
// artwork and three buttons: "&BREVANT OUT!" (Enter) runs the walk over a
// saved game, "&About" shows frmAbout, "&Quit" (Escape) closes the unit
// table and ends the program.
//
// The unit table is opened when the window is made and stays open while it
// lives. The first main action asks for the saved game, showing the
// open-file dialog again for as long as it is cancelled; every later action
// works on that same file without asking.

#include <QDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QString>
#include <functional>

#include "common/file_backups.hpp"
#include "core/unit_table.hpp"
#include "gui/settings.hpp"

class QLabel;
class QPushButton;
class QAction;

namespace brevant {

class MainWindow : public QDialog {
    Q_OBJECT
public:
    // Shows the open-file dialog: (starting folder, name filter) -> the
    // chosen file, or an empty string when cancelled.
    using FileChooser = std::function<QString(const QString& startFolder, const QString& filter)>;
    // Shows a message box: (icon, caption, text).
    using MessageShower = std::function<void(QMessageBox::Icon icon, const QString& caption, const QString& text)>;
    // Shows frmAbout modally.
    using AboutShower = std::function<void(QWidget* owner)>;
    // Tells that the unit table cannot be used: (text) -> true when the
    // user wants to choose another table file.
    using TableProblemShower = std::function<bool(const QString& text)>;
    // Asks for a unit table file: (folder to start in) -> the chosen file,
    // or empty.
    using TableChooser = std::function<QString(const QString& startFolder)>;

    // `unitTableOverride`, when not empty, is used instead of the stored
    // setting for this run.
    explicit MainWindow(SettingsStore& settings, const QString& unitTableOverride = QString(),
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // Seams for tests; the defaults show the real dialogs.
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void setMessageShower(MessageShower shower) { showMessage_ = std::move(shower); }
    void setAboutShower(AboutShower shower) { showAbout_ = std::move(shower); }
    void setTableProblemShower(TableProblemShower shower) { showTableProblem_ = std::move(shower); }
    void setTableChooser(TableChooser chooser) { chooseTable_ = std::move(chooser); }

    // How walks back the saved game up (the program hands in the folder from
    // its environment): before the first walk over each saved game in this
    // window's run. Without it the window takes no backups.
    void setBackups(datafile::BackupPolicy policy) { backups_ = datafile::WriteBackups(std::move(policy)); }

    [[nodiscard]] QLabel* label(int index) const { return labels_[index]; }
    [[nodiscard]] QPushButton* button(int index) const { return buttons_[index]; }
    [[nodiscard]] QAction* chooseTableAction() const { return chooseTableAction_; }
    [[nodiscard]] const QString& chosenFileName() const { return fileName_; }
    [[nodiscard]] const QString& unitTablePath() const { return unitTablePath_; }
    [[nodiscard]] bool unitTableOpen() const { return table_.isOpen(); }

    // The filter of the open-file dialog: "Warhammer Savefiles" with the
    // pattern darkomen.??? in any case of letters.
    [[nodiscard]] static QString saveGameFilter();
    // Where the open-file dialog starts: the game's SaveGame folder in a
    // Wine prefix when there is one, else the home folder.
    [[nodiscard]] static QString saveGameStartFolder();
    // Where choosing a unit table starts: the folder of `currentPath` when
    // it exists, else the user's data folder, else the home folder.
    [[nodiscard]] static QString unitTableStartFolder(const QString& currentPath);

    // Asks for another unit table file and opens it; the setting keeps it
    // once it opens. Offered by the window's context menu and after a
    // table problem.
    void chooseUnitTable();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void arrange();
    void runMainAction();
    void quit();
    void reportTableProblem();
    static QString defaultChooseFile(QWidget* owner, const QString& startFolder, const QString& filter);

    SettingsStore& settings_;
    UnitTable table_;
    QString unitTablePath_;
    QString tableProblem_;
    QString fileName_;
    QPixmap background_;
    QLabel* labels_[2] = {};
    QPushButton* buttons_[3] = {};
    QAction* chooseTableAction_ = nullptr;
    datafile::WriteBackups backups_;
    bool arranged_ = false;

    FileChooser chooseFile_;
    MessageShower showMessage_;
    AboutShower showAbout_;
    TableProblemShower showTableProblem_;
    TableChooser chooseTable_;
};

}  // namespace brevant
