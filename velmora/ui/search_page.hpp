#pragma once
// The search page (tsVelmPage4): a player group and a team group, each with
// its sorted result list, a filter that narrows a filled list as the user
// types, "Clear list every new search", Select and Search..., and below them
// the search's progress bar and Cancel.
//
// The result lists are the core's result lists; the list boxes are views
// over them (TResultListModel) that hold only the order of the entries.

#include <QAbstractListModel>
#include <QMessageBox>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/search.hpp"
#include "model/session.hpp"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListView;
class QProgressBar;
class QWidget;

namespace velmora {

class FramedBar;
class TExtendedButton;

// The lines of a result list in the order it shows them.
class TResultListModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The entries to show, by their index in the result list, the line of
    // an entry (Windows-1252), and what tells it apart from others of the
    // same name (its hint and the dimmed text beside its line, read when
    // the row is first shown).
    using HintOf = std::function<std::string(std::size_t entry)>;
    void setOrder(std::vector<std::uint32_t> order, ListLineOf lineOf, HintOf hintOf = {});
    // The result-list index of a row.
    [[nodiscard]] std::optional<std::size_t> entryAt(int row) const;

    // The view asks for the index of every row whenever it lays the list
    // out: made here without the general checks of a list model.
    [[nodiscard]] QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::uint32_t> order_;
    ListLineOf lineOf_;
    HintOf hintOf_;
    mutable std::map<std::size_t, QString> hints_;  // by entry, as read
};

class TSearchPage : public QObject {
    Q_OBJECT
public:
    using MessageShower = std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)>;
    // The search text query: (title, prompt, offered text); nothing on Cancel.
    using TextAsker = std::function<std::optional<QString>(const QString& title, const QString& prompt,
                                                           const QString& text)>;

    TSearchPage(Session& session, QWidget* page);
    ~TSearchPage() override;

    void setMessageShower(MessageShower shower) { showMessage_ = std::move(shower); }
    void setTextAsker(TextAsker asker) { askText_ = std::move(asker); }
    // Called after Select made a player (team) current: the window shows its page.
    void setPlayerSelected(std::function<void()> shown) { playerSelected_ = std::move(shown); }
    void setTeamSelected(std::function<void()> shown) { teamSelected_ = std::move(shown); }
    // Brings page 1..7 to the front (Cancel).
    void setPageShower(std::function<void(int)> shower) { showPage_ = std::move(shower); }

    void bnSearchPlayerClick();
    void bnSearchTeamClick();
    void bnSearchPlayerSelectClick();
    void bnSearchTeamSelectClick();
    void bnSearchCancelClick();

    [[nodiscard]] const PlayerResultList& playerResults() const { return players_; }
    [[nodiscard]] const TeamResultList& teamResults() const { return teams_; }

    // The controls of one group.
    struct Group {
        QGroupBox* Box = nullptr;
        QListView* List = nullptr;
        TResultListModel* Model = nullptr;
        QLineEdit* Filter = nullptr;
        QCheckBox* Clear = nullptr;
        TExtendedButton* Select = nullptr;
        TExtendedButton* Search = nullptr;
    };
    Group player;
    Group team;
    QProgressBar* pbSearchProgress = nullptr;
    TExtendedButton* bnSearchCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Progress;
    Group buildGroup(QWidget* page, const QRect& place, bool isPlayer);
    // The text to search for; nothing when the query was cancelled.
    std::optional<std::string> askSearchText(const std::string& last);
    template <typename Entry, typename Run>
    void search(Group& group, ResultList<Entry>& results, Run run);
    void refill(Group& group);
    void showFiltered(Group& group);
    void selectFirstLine(Group& group);
    void enableGroup(Group& group);
    std::optional<std::size_t> selectedEntry(const Group& group) const;

    Session& session_;
    PlayerResultList players_;
    TeamResultList teams_;
    // The order of each full list, sorted; the filter narrows it.
    std::vector<std::uint32_t> playerOrder_;
    std::vector<std::uint32_t> teamOrder_;
    int playerFormat_ = 0;  // the name format the player list was filled with
    MessageShower showMessage_;
    TextAsker askText_;
    std::function<void()> playerSelected_;
    std::function<void()> teamSelected_;
    std::function<void(int)> showPage_;
    std::unique_ptr<FramedBar> bar_;
};

}  // namespace velmora
