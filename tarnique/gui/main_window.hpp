#pragma once
// Tarnique's main window: the banner with its OPEN, INFO and QUIT buttons
// and the small patch button, the EDIT ZONE box and the value table below.
// Everything the window does goes through the block, the target and the
// value table of the core; the window turns events into their calls.

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "core/config_block.hpp"
#include "core/targets.hpp"
#include "core/value_table.hpp"

class QAction;
class QFileDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QMessageBox;
class QTreeWidgetItem;

namespace tarnique {

class HoverButton;
class ValueTableView;

// Identifiers of the main window's controls and its About command.
enum ControlId : int {
    IdOpen = 1000,
    IdInfo = 1001,
    IdBanner = 1002,
    IdEditZone = 1003,
    IdTable = 1005,
    IdPatch = 1006,
    IdQuit = 2,
    CmdAbout = 16,
};

class MainWindow : public QDialog {
    Q_OBJECT
public:
    // Runs a small window modally; tests replace it so as not to block.
    using ModalRunner = std::function<void(QDialog& window)>;
    // Asks for the file to edit: the chosen full path, or empty if cancelled.
    using FileChooser = std::function<QString(QWidget* owner)>;

    MainWindow(const ConfigBlock& block, ProcessServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // True for the template block: the window closes as soon as it is made.
    [[nodiscard]] bool closesAtOnce() const { return closesAtOnce_; }

    void setModalRunner(ModalRunner runner) { runModal_ = std::move(runner); }
    // Chooses a process as a double-click in the process list does.
    void chooseProcess(std::uint32_t processId) { target_.chooseProcessId(processId); }
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    [[nodiscard]] HoverButton* button(int id) const;
    [[nodiscard]] ValueTableView* table() const { return table_; }
    [[nodiscard]] QLineEdit* editZone() const { return edit_; }
    [[nodiscard]] QLabel* banner() const { return banner_; }
    [[nodiscard]] QTimer& refreshTimer() { return timer_; }
    [[nodiscard]] const Target& target() const { return target_; }
    // The menu that holds the About item (the banner's context menu).
    [[nodiscard]] QMenu* aboutMenu() const { return aboutMenu_; }
    [[nodiscard]] QAction* aboutAction() const { return aboutAction_; }
    // "Find…" in the banner's menu, in process mode only (else null).
    [[nodiscard]] QAction* findAction() const { return findAction_; }

    // The open-file dialog of OPEN in file mode: one filter for every file.
    static void prepareOpenDialog(QFileDialog& dialog);

    // The window's own texts: 8-bit block texts shown as Latin-1.
    static QString fromBlockText(const std::string& text);

    static constexpr int kWidth = 359;
    static constexpr int kHeight = 173;

public slots:
    void reject() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void buildControls();
    void openClicked();
    void infoClicked();
    void patchClicked();
    void showAbout();
    void showFind();
    void rowClicked();
    void editTextChanged();
    void closeWindow(int result);
    void showValues();
    // Shows, in an information box, that an interrupted change to the file
    // was undone by the last read or write.
    void tellUndone();
    // The Hold check box of a row was changed by a click or Space.
    void holdChanged(QTreeWidgetItem* item, int column);
    // Shows whether the row is held: its check box, its colour, and what its
    // check box says to a screen reader; `why` the last reason it is not.
    void showHoldState(int index, const QString& why = {});
    // Unchecks the rows the last refresh let go and says why, in one box.
    void tellReleased();
    void tell(const QString& text);
    void followTimerState();

    ConfigBlock block_;
    TargetMode mode_;
    ProcessServices& services_;
    Target target_;
    std::unique_ptr<ValueTable> values_;
    QTimer timer_;
    QPixmap bannerPicture_;
    bool closesAtOnce_ = false;
    bool showingHold_ = false;

    QLabel* banner_ = nullptr;
    ValueTableView* table_ = nullptr;
    QLineEdit* edit_ = nullptr;
    HoverButton* open_ = nullptr;
    HoverButton* info_ = nullptr;
    HoverButton* quit_ = nullptr;
    HoverButton* patch_ = nullptr;
    QMenu* aboutMenu_ = nullptr;
    QAction* aboutAction_ = nullptr;
    QAction* findAction_ = nullptr;

    ModalRunner runModal_;
    FileChooser chooseFile_;
};

// The notice of a copy that carries the template block, which has no table
// to show: what Tarnique is, and how a configured copy is made. Built, not
// shown: the program shows it and then ends. `program` is this program's
// file, the one a configured copy is made from.
[[nodiscard]] std::unique_ptr<QMessageBox> templateNotice(const QString& program);

}  // namespace tarnique
