#pragma once
// The team page (page 6 of VelmMain): the header with the hidden
// restore-all gesture, the tabs Profile (names, capacities, standard, blend
// and the two kits), Finance (this month's figures, the season columns and
// the balance) and Squad (the squad and the short list), and the buttons
// Search..., Previous, UPDATE and Next. Every value cell comes from the
// binding table (team_bindings.hpp) and changes through the session's rules.

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "model/session.hpp"
#include "ui/write_questions.hpp"
#include "ui/team_bindings.hpp"
#include "ui/value_cell_label.hpp"

class QListWidget;
class QTabWidget;
class QWidget;

namespace velmora {

class TCellPopupMenu;
class TExtendedButton;
class TExtendedLabel;
class TExtLabel;
class TExtPanel;

class TTeamPage : public QObject {
    Q_OBJECT
public:
    // Reports a failed write: (title, text).
    using FailureShower = std::function<void(const QString& title, const QString& text)>;

    // Builds the page's controls on `page` (header and tab control exist
    // already); `colourDepthClass` chooses how the kits are drawn.
    // `menu` is the window's popup menu that every value cell shares; it
    // outlives the page.
    TTeamPage(Session& session, QWidget* page, TExtLabel* header, QTabWidget* tabs, TCellPopupMenu* menu,
              int colourDepthClass);

    // --- seams ------------------------------------------------------------
    // The "Data Changed" question; the default is a real Yes/No message box.
    void setConfirmAsk(ConfirmUnsavedAsk ask) { ask_ = std::move(ask); }
    void setFailureShower(FailureShower shower) { showFailure_ = std::move(shower); }
    // The question when UPDATE finds the team changed by another program
    // since it was shown; by default a real message box.
    void setConflictAsk(ConflictAsk ask) { conflictAsk_ = std::move(ask); }
    void setCursorProvider(const CursorProvider& provider);
    // 0 below 8 bits per pixel, 1 at 8, 2 above: at 1 or less kits show their codes.
    void setColourDepthClass(int depthClass) { colourDepthClass_ = depthClass; }
    // Called after Review made a player current (the player page comes to the front).
    void setPlayerShown(std::function<void()> shown) { playerShown_ = std::move(shown); }
    // Called by Search... after the question (the search page comes to the front).
    void setSearchShown(std::function<void()> shown) { searchShown_ = std::move(shown); }
    // Called by Scout... after the question (the scouting page comes to the front).
    void setScoutShown(std::function<void()> shown) { scoutShown_ = std::move(shown); }
    // Called by the recruit button after the question, with the selected
    // short-list player's number (1-based): the recruitment runs.
    void setRecruitShown(std::function<void(std::int32_t)> shown) { recruitShown_ = std::move(shown); }

    // --- operations -------------------------------------------------------
    // Fills every control from CurrentTeam, limiting it in place; clears TeamChanged.
    void showTeam();
    // Reads team `number` (1-based) and shows it; false, leaving all as it was, on failure.
    bool loadTeam(std::int32_t number);
    // The kit display of panel 0 (home) or 1 (away).
    void showKit(int panel);

    // The buttons' handlers.
    void bnTeamPreviousClick();
    void bnTeamNextClick();
    void bnTeamUpdateClick();
    void bnTeamSearchClick();
    void bnTeamScoutClick();
    void bnFinanceResetClick();
    // Kit arrows: panel 0 or 1, shirt or shorts, previous or next.
    void kitButtonClick(int panel, bool shirt, StepDirection direction);
    void bnTeamPlayerReviewClick();
    void bnTeamListReviewClick();
    void bnTeamRecruitClick();
    void pnTeamHeaderMouseDown(Qt::MouseButton button, ShiftState state, QPoint pos);
    void kitPanelMouseDown(int panel, ShiftState state, QPoint pos);

    // --- controls, for the window and its tests ---------------------------
    [[nodiscard]] TValueCellLabel* cell(std::string_view control) const;
    [[nodiscard]] const std::vector<TValueCellLabel*>& cells() const { return cells_; }
    [[nodiscard]] TExtLabel* seasonCell(int row, int column) const;
    [[nodiscard]] TExtLabel* kitPanel(int panel) const { return kitPanels_[static_cast<std::size_t>(panel)]; }
    // bnShirtPrev, bnShirtNext, bnTrunkPrev, bnTrunkNext of a panel.
    [[nodiscard]] TExtendedButton* kitButton(int panel, int which) const;
    [[nodiscard]] QListWidget* squadList() const { return lbxTeamSquad; }
    [[nodiscard]] QListWidget* shortList() const { return lbxTeamShortList; }
    TExtendedButton* bnTeamSearch = nullptr;
    TExtendedButton* bnTeamScout = nullptr;
    TExtendedButton* bnTeamPrevious = nullptr;
    TExtendedButton* bnTeamUpdate = nullptr;
    TExtendedButton* bnTeamNext = nullptr;
    TExtendedButton* bnFinanceReset = nullptr;
    TExtendedButton* bnTeamPlayerReview = nullptr;
    TExtendedButton* bnTeamListReview = nullptr;
    TExtendedButton* bnTeamRecruit = nullptr;
    TExtLabel* lbTeamNameI = nullptr;
    TExtLabel* lbCityNameI = nullptr;
    TExtLabel* lbStadiumNameI = nullptr;
    TExtendedLabel* lbTeamSquadTotal = nullptr;
    TExtendedLabel* lbTeamListTotal = nullptr;

signals:
    // TeamChanged was set or cleared (the window's title follows it).
    void changedShown(bool changed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildProfile(QWidget* tab);
    void buildFinance(QWidget* tab);
    void buildSquad(QWidget* tab);
    void buildFrame(QWidget* page);
    void showFinances();
    void showLists();
    void setChanged(bool changed);
    bool askFirst();
    void review(QListWidget* list);
    void fillList(QListWidget* list, const std::vector<std::uint16_t>& entries, bool stopAtUnreadable);

    Session& session_;
    TExtLabel* header_;
    QTabWidget* tabs_;
    TCellPopupMenu* popupMenu_;
    int colourDepthClass_;
    ConfirmUnsavedAsk ask_;
    ConflictAsk conflictAsk_;
    FailureShower showFailure_;
    std::function<void()> playerShown_;
    std::function<void()> searchShown_;
    std::function<void()> scoutShown_;
    std::function<void(std::int32_t)> recruitShown_;

    std::vector<TValueCellLabel*> cells_;
    TValueCellLabel* balance_ = nullptr;
    std::array<std::array<TExtLabel*, 2>, 9> seasonCells_{};
    // The raised panels filling the Profile and Finance tabs.
    std::array<TExtPanel*, 2> panels_{};
    // Cells named for a screen reader by captions that are not their own.
    std::map<QString, QString> spokenNames_;
    std::array<TExtLabel*, 2> kitPanels_{};
    std::array<std::array<TExtendedButton*, 4>, 2> kitButtons_{};
    QListWidget* lbxTeamSquad = nullptr;
    QListWidget* lbxTeamShortList = nullptr;
};

}  // namespace velmora
