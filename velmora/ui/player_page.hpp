#pragma once
// The player page (tsVelmPage5) around the session's current player: the
// header, the tabs' cells and labels built from the binding table, and the
// buttons that move between players and write the one shown.
//
// The window owns the page widget, its header and its tab control; the page
// fills them. Every value change goes through the cells (value_cell_label);
// the page only shows what the session holds and keeps UPDATE enabled
// exactly while the shown player has unsaved changes.

#include <QMessageBox>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "model/session.hpp"
#include "ui/write_questions.hpp"
#include "ui/value_cell_label.hpp"

class QProgressBar;
class QRect;
class QTabWidget;
class QWidget;

namespace velmora {

class TCellPopupMenu;
class TCheckedListBox;
class TExtLabel;
class TExtPanel;
class TExtendedButton;

class TPlayerPage : public QObject {
    Q_OBJECT
public:
    // Shows a modal message box with an OK button.
    using MessageShower = std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)>;
    // Brings another page of the window (1..7) to the front.
    using PageShower = std::function<void(int page)>;

    // Builds the page's controls on `page` (the header already there) and
    // on the tabs of `tabs`. The session, the widgets and the menu outlive
    // the page.
    TPlayerPage(Session& session, QWidget* page, TExtLabel* header, QTabWidget* tabs, TCellPopupMenu* menu,
                CursorProvider cursors, QObject* parent = nullptr);

    void setMessageShower(MessageShower shower) { showMessage_ = std::move(shower); }
    void setPageShower(PageShower shower) { showPage_ = std::move(shower); }
    // Brings the team page to the front after Team...; `read` when the club
    // was read now (the page must show it afresh), false when it was the
    // team already shown (shown as it is, changes kept).
    using TeamShower = std::function<void(bool read)>;
    void setTeamShower(TeamShower shower) { showTeam_ = std::move(shower); }
    // Called by Scout... after the question (the scouting page comes to the front).
    void setScoutShown(std::function<void()> shown) { scoutShown_ = std::move(shown); }
    // The "Data Changed" question; by default a real message box.
    void setConfirmAsk(ConfirmUnsavedAsk ask) { ask_ = std::move(ask); }
    // The question when UPDATE finds the player changed by another program
    // since he was shown; by default a real message box.
    void setConflictAsk(ConflictAsk ask) { conflictAsk_ = std::move(ask); }

    // Shows whether the player has unsaved changes: UPDATE enabled (never
    // while the slot is open read-only) and the title's asterisk.
    void markChanged();

    // `showPlayer`: fills every control from the current player (already
    // limited when it was read) and leaves UPDATE disabled.
    void showPlayer();

    // The value cell of a control named in the binding table.
    [[nodiscard]] TValueCellLabel* cell(std::string_view control) const;

    // The buttons' handlers.
    void bnPlayerPreviousClick();
    void bnPlayerNextClick();
    void bnPlayerUpdateClick();
    void bnPlayerSearchClick();
    void bnPlayerScoutClick();
    void bnPlayerTeamClick();
    void bnPlayerSkillResetClick();
    void bnPlayerStatResetClick();
    void bnPlayerFixClick();
    void bnOutContractClick();

signals:
    // The shown player's unsaved state after every change of it: UPDATE is
    // enabled exactly while it is true.
    void changedShown(bool changed);

private:
    void buildFrame(QWidget* page);
    void buildProfile(QWidget* panel);
    void buildSkill(QWidget* panel);
    void buildContract(QWidget* panel);
    void buildTransfer(QWidget* panel);
    void buildStatistic(QWidget* panel);
    void buildMiscellaneous(QWidget* tab);
    void showFix();
    void showStatistics();
    TCheckedListBox* checkList(QWidget* panel, const char* name, const QRect& rect,
                               std::span<const std::string_view> items, RestoreBlock block,
                               void (TPlayerPage::*reshow)());
    void showPositions();
    void showContractFlags();
    void buildCells();
    TExtLabel* captionLabel(QWidget* parent, const char* name, const QString& caption, int top);
    TExtLabel* valueLabel(QWidget* parent, const char* name, int top, int width);
    void showAge();
    void showNavigation();
    bool ask();

    Session& session_;
    TExtLabel* header_;
    QTabWidget* tabs_;
    TCellPopupMenu* menu_;
    CursorProvider cursors_;
    MessageShower showMessage_;
    PageShower showPage_;
    std::function<void()> scoutShown_;
    TeamShower showTeam_;
    ConfirmUnsavedAsk ask_;
    ConflictAsk conflictAsk_;

    std::map<std::string, TValueCellLabel*, std::less<>> cells_;
    std::map<std::string, TExtLabel*, std::less<>> captionLabels_;
    std::array<TExtPanel*, 5> panels_{};
    std::map<std::string, QProgressBar*, std::less<>> gauges_;  // by the cell they follow
    // Cells named for a screen reader by captions that are not their own (a
    // statistic's column and row, a level's group box).
    std::map<std::string, QString, std::less<>> spokenNames_;

    TExtendedButton* bnPlayerSearch = nullptr;
    TExtendedButton* bnPlayerScout = nullptr;
    TExtendedButton* bnPlayerTeam = nullptr;
    TExtendedButton* bnPlayerPrevious = nullptr;
    TExtendedButton* bnPlayerUpdate = nullptr;
    TExtendedButton* bnPlayerNext = nullptr;
    TExtendedButton* bnPlayerSkillReset = nullptr;
    TExtendedButton* bnPlayerStatReset = nullptr;
    TExtendedButton* bnPlayerFix = nullptr;
    // Contract
    TCheckedListBox* lbxContractBonus = nullptr;
    TCheckedListBox* lbxContractClause = nullptr;
    TExtendedButton* bnOutContract = nullptr;
    // Transfer and condition
    TExtLabel* lbPlayerLoan = nullptr;
    // Profile
    TExtLabel* lbPlayerNameI = nullptr;
    TExtLabel* lbPlayerNationI = nullptr;
    TExtLabel* lbPlayerTeamI = nullptr;
    TExtLabel* lbPlayerAgeI = nullptr;
    TExtLabel* lbPlayerPositionI = nullptr;
    TCheckedListBox* lbxPlayerPosition = nullptr;
    TCheckedListBox* lbxPlayerSide = nullptr;
};

}  // namespace velmora
