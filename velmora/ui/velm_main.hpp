#pragma once
// The editor's main window VelmMain: a fixed 700 x 500 client holding a
// bordered page control of eight pages without tabs and the EXIT button.
// The window owns the run state (settings, game folder, one Session) and
// draws what the core decides: page 1 greets and leads to the setup and
// open pages, page 2 sets up the game folder and the options, page 3 opens
// one of the seven slots with visible progress, page 4 searches players and
// teams, pages 5 and 6 edit the player and the team shown, and page 7 shows
// a recruitment's steps; page 8 scouts every player of the slot in one
// table (where SQLite is built in). Each page lives in its own class (ui/*_page.hpp);
// the window builds the greeting, Open and scouting pages at once and the
// setup, search, editor and recruitment pages the first time each is shown
// or asked for, and leads from one to the next.
//
// Page flow (every change is made by a button):
//   1 -Setup-> 2 -Save (folder accepted) or Cancel-> 1;  1 -Open-> 3 -Cancel (Esc)-> 1;
//   3 -slot loaded-> 5 when DefaultPage is 0, else 6;  5, 6 -Search...-> 4;
//   4 -Select-> 5 or 6, -Cancel-> the editor it came from;  6 -recruit-> 7 -Done-> 6;
//   5, 6 -Scout...-> 8 -Enter-> 5, -Cancel-> the page it came from;
//   EXIT closes from any page.

#include <QMessageBox>

#include "ui/write_questions.hpp"
#include <QFont>
#include <QString>
#include <QWidget>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/game_folder.hpp"
#include "model/session.hpp"
#include "model/settings.hpp"

class QCursor;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QTabWidget;

namespace velmora {

class OpenPageProgress;
class TBackupsDialog;
class TCellPopupMenu;
class TPlayerPage;
class TRecruitPage;
class TScoutingPage;
class TSearchPage;
class TSetupPage;
class TExtendedButton;
class TExtendedLabel;
class TExtLabel;
class TExtPanel;
class TTeamPage;

class TVelmMain : public QWidget {
    Q_OBJECT
public:
    // Shows a modal message box with an OK button: (icon, title, text). The
    // text's line breaks are already "\n".
    using MessageShower = std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)>;

    static constexpr int kClientWidth = 700;
    static constexpr int kClientHeight = 500;
    static constexpr int kPageCount = 8;

    // Builds the window and runs its creation (FormCreate): reads the
    // settings from `store` (which outlives the window) and checks the CM2
    // folder. `gameFolder`, when given, is checked instead of the stored
    // folder; it is used for this run only and never stored.
    explicit TVelmMain(SettingsStore& store, std::optional<std::string> gameFolder = std::nullopt,
                       QWidget* parent = nullptr);
    // Runs FormDestroy when it has not run yet.
    ~TVelmMain() override;

    // The seam for every modal box; the default shows a real message box.
    void setMessageShower(MessageShower shower) { showMessage_ = std::move(shower); }
    // The question "Save changes to <name>?" when the window closes with
    // unsaved changes; the default shows a real message box.
    void setSaveChangesAsk(SaveChangesAsk ask) { saveChangesAsk_ = std::move(ask); }

    // The shortest time between two paints of the load's bars and gauge
    // (16 ms, a frame of the screen, unless set); 0 paints every step.
    void setProgressFrameInterval(std::chrono::milliseconds interval);

    // --- backups ------------------------------------------------------------
    // Where the slots' backups are kept (the program reads it from its
    // environment): from now on a slot is backed up before the first write
    // of the run, and the Open page's Backups... lists and restores them.
    void setBackupRoot(const std::filesystem::path& root);
    // The seam for the modal Backups dialog; the default runs it (exec).
    void setBackupsDialogRunner(std::function<void(TBackupsDialog&)> runner) { runBackups_ = std::move(runner); }
    // Backups... of the Open page.
    void bnBackupsClick();

    // --- operations -------------------------------------------------------
    // Makes page 1..7 current.
    void showPage(int page);
    [[nodiscard]] int currentPage() const;

    // Checks `folder` as the CM2 folder (start-up, and the setup page's
    // Save): Setup stays usable, Open and the slot buttons follow the
    // folder. False, leaving the game folder and the slot buttons as they
    // were, when the folder is not a game folder.
    bool checkFolder(const std::string& folder);

    // Opens slot 1..7 as its slot button does: wait cursor and disabled
    // Cancel while it loads, progress on the Open page, then the first
    // record's page, or the "Open File" error with the Open page current.
    bool openSlot(int slot);

    // Frees the run state and stores where the user was (saveRunState).
    // Runs once; later calls do nothing.
    void formDestroy();

    // Shows an error that left an event handler (the program's top-level
    // error report): an error box titled with the program's title.
    void reportError(const QString& text);

    // --- state ------------------------------------------------------------
    [[nodiscard]] Session& session() { return session_; }
    [[nodiscard]] const TSettings& settings() const { return settings_; }
    [[nodiscard]] const GameFolder& gameFolder() const { return folder_; }
    // How reading the settings at start-up went.
    [[nodiscard]] const SettingsResult& settingsLoad() const { return settingsLoad_; }
    // How storing the run state at the end went (empty before formDestroy).
    [[nodiscard]] const std::optional<SettingsResult>& settingsSave() const { return settingsSave_; }
    // 0 below 8 bits per pixel, 1 at 8, 2 above; measured once at creation.
    [[nodiscard]] int ColourDepthClass() const { return colourDepthClass_; }
    // The cursor registered under `number` (10, 11, 12); the arrow for others.
    [[nodiscard]] QCursor registeredCursor(int number) const;
    // The pages; the setup, search, editor and recruitment pages are built on
    // first use. The team page's contents (page 6).
    [[nodiscard]] TTeamPage* teamPage();
    // The player page's controls and buttons.
    [[nodiscard]] TPlayerPage& playerPage();
    // The setup, search and recruitment pages (2, 4, 7).
    [[nodiscard]] TSetupPage& setupPage();
    [[nodiscard]] TSearchPage& searchPage();
    [[nodiscard]] TRecruitPage& recruitPage();
    // The scouting page (8); none where the program has no query engine.
    [[nodiscard]] TScoutingPage* scoutingPage() const { return scoutingPage_; }
    // How storing the scouting page's filter, columns and sort went at the
    // end (nothing when the page was not used).
    [[nodiscard]] const std::optional<SettingsResult>& scoutingSave() const { return scoutingSave_; }

protected:
    bool event(QEvent* event) override;
    // Closing (EXIT, the close box, Alt+F4, a request from the system) with
    // unsaved changes asks first, whatever the setup says: Yes saves (and a
    // save that fails or is cancelled keeps the window open), No drops the
    // changes, Cancel keeps the window open.
    void closeEvent(QCloseEvent* event) override;

signals:
    // After every folder check: whether the folder was accepted, and the
    // game folder (empty when refused). The setup page shows it in its
    // folder controls.
    void folderChecked(bool valid, const QString& folder);

private:
    friend class OpenPageProgress;

    void buildFrame();
    void buildPage1();
    void buildPage3();
    // Builds the contents of page 1..8 when they are not built yet.
    void buildPage(int page);
    void buildSetupPage();
    void buildSearchPage();
    void buildPlayerPage();
    void buildTeamPage();
    void buildRecruitPage();
    void buildScoutingPage();
    // Scout... of the player and team pages: the scouting page entered from
    // the page in front.
    void showScouting();
    TExtLabel* addPageHeader(int page, const char* name, const QString& caption);
    void formCreate(const std::optional<std::string>& gameFolder);
    void showRecordHeaders();
    void showTitle();
    // The unsaved changes of the player and the team asked about before
    // the window closes; false when the window is to stay open.
    bool settleUnsavedChanges();
    void centreOnScreen();
    void showMessage(QMessageBox::Icon icon, std::string_view title, std::string_view text);

    void bnSetupClick();
    void bnOpenClick();
    void bnOpenCancelClick();
    void bnExitClick();
    void slotButtonClick(int slot);

    SettingsStore& store_;
    TSettings settings_;
    GameFolder folder_;
    Session session_;
    SettingsResult settingsLoad_;
    std::optional<SettingsResult> settingsSave_;
    std::optional<SettingsResult> scoutingSave_;
    bool destroyed_ = false;
    bool centred_ = false;
    int colourDepthClass_ = 2;
    std::map<int, QCursor> cursors_;
    MessageShower showMessage_;
    SaveChangesAsk saveChangesAsk_;
    std::unique_ptr<OpenPageProgress> openProgress_;
    // The font of the page headers (bold, a line taller), once the window
    // font is known; headers of pages built later get it too.
    std::optional<QFont> headerFont_;
    // The last folder check, for the setup page built after it.
    bool folderValid_ = false;
    QString checkedFolder_;
    std::function<void(TBackupsDialog&)> runBackups_;

    // Controls, named as the window's tables name them.
    TExtPanel* pnVelmBorder = nullptr;
    QStackedWidget* pcVelm = nullptr;
    std::array<QWidget*, kPageCount> tsVelmPage{};
    TExtendedButton* bnExit = nullptr;
    // Page 1
    QLabel* bmLogo = nullptr;
    TExtendedLabel* lbProgramVersion = nullptr;
    QPlainTextEdit* mmNotes = nullptr;
    TExtendedButton* bnSetup = nullptr;
    TExtendedButton* bnOpen = nullptr;
    QLabel* lbOpenHint = nullptr;  // why Open Game Files... is greyed
    // Pages 2, 4 and 7
    TSetupPage* setupPage_ = nullptr;
    TSearchPage* searchPage_ = nullptr;
    TRecruitPage* recruitPage_ = nullptr;
    TScoutingPage* scoutingPage_ = nullptr;
    // Page 3
    TExtLabel* lbOpenProgressText = nullptr;
    QProgressBar* pbOpenPlProgress = nullptr;
    QProgressBar* pbOpenTmProgress = nullptr;
    TExtendedLabel* lbOpenPercent = nullptr;
    std::array<TExtendedButton*, kSlotButtonCount> bnSlot{};
    TExtendedButton* bnOpenCancel = nullptr;
    TExtendedButton* bnBackups = nullptr;
    // The header label of every page but the first.
    std::vector<TExtLabel*> headers_;
    // Pages 5 and 6, and the popup menu all their value cells share
    TExtLabel* lbPlayerHeader = nullptr;
    TExtLabel* lbTeamHeader = nullptr;
    QTabWidget* pcPlayerData = nullptr;
    QTabWidget* pcTeamData = nullptr;
    TTeamPage* teamPage_ = nullptr;
    TCellPopupMenu* pmGlobal = nullptr;
    TPlayerPage* playerPage_ = nullptr;
};

}  // namespace velmora
