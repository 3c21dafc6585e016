#pragma once
// The scouting page: every player of the open slot in one table of the
// query columns (model/scouting.hpp), narrowed by a filter line that takes
// the WHERE expression of `velmora-cli query` and is applied once the user
// stops typing, with quick filters that write into it (position, maximum
// age, minimum ability, maximum asking price, free agents only). A click on
// a column's header sorts by it; Enter or a double click shows the player
// on the player page; Columns... picks the columns, Export... writes the
// shown rows and columns as export writes CSV, Change... makes one change
// to the selected players (or to every player shown) through the Change
// dialog and shows the table as the change left it; Cancel (Esc) goes back
// to the page the user came from. Coming back keeps the filter, the sort and
// the selected player.
//
// The table is a view over TScoutTableModel, which holds the shown players'
// numbers in their order and computes each cell from the record when it is
// painted.

#include <QAbstractTableModel>
#include <QMessageBox>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/batch_change.hpp"
#include "model/scouting.hpp"
#include "model/session.hpp"
#include "model/settings.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;
class QTimer;
class QWidget;

namespace velmora {

class TBatchChangeDialog;
class TExtendedButton;

class TScoutTableModel final : public QAbstractTableModel {
public:
    TScoutTableModel(Session& session, QObject* parent);

    // The columns shown, in order (copies of the scouting columns).
    void setColumns(std::vector<PlayerColumn> columns);
    [[nodiscard]] const std::vector<PlayerColumn>& columns() const { return columns_; }
    // The players shown, by 1-based number, in the order shown.
    void setRows(std::vector<std::int32_t> numbers);
    [[nodiscard]] const std::vector<std::int32_t>& rows() const { return rows_; }
    // Forgets the records read (they may have changed since).
    void forgetRecords() { reader_.clear(); }

    // Orders the rows by `column` (-1: by number), keeping the selection
    // and the current row on the same players.
    void sortRows(int column, Qt::SortOrder order);
    // The row showing player `number`, or -1.
    [[nodiscard]] int rowOf(std::int32_t number) const;

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order) override { sortRows(column, order); }

private:
    std::vector<PlayerColumn> columns_;
    std::vector<std::int32_t> rows_;
    mutable PlayerRowReader reader_;
};

class TScoutingPage : public QObject {
    Q_OBJECT
public:
    using MessageShower = std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)>;
    // Columns...: (every column's name, the names shown) -> the names to show; nothing on Cancel.
    using ColumnChooser =
        std::function<std::optional<std::vector<std::string>>(const std::vector<std::string>& all,
                                                               const std::vector<std::string>& shown)>;
    // Export...: the file to write; nothing on Cancel.
    using FileAsker = std::function<std::optional<std::string>()>;
    // Change... when the player page's player is one of the batch and has
    // unsaved changes: the question (dropChangesText); true drops them and
    // goes on, false changes nothing.
    using UnsavedAsker = std::function<bool(const QString& text)>;
    // Change...: runs the dialog (by default modally, exec).
    using BatchDialogRunner = std::function<void(TBatchChangeDialog&)>;

    TScoutingPage(Session& session, QWidget* page);
    ~TScoutingPage() override;

    void setMessageShower(MessageShower shower) { showMessage_ = std::move(shower); }
    void setColumnChooser(ColumnChooser chooser) { chooseColumns_ = std::move(chooser); }
    void setFileAsker(FileAsker asker) { askFile_ = std::move(asker); }
    // Called after Enter made a player current: the window shows his page.
    void setPlayerSelected(std::function<void()> shown) { playerSelected_ = std::move(shown); }
    // Brings a page to the front (Cancel).
    void setPageShower(std::function<void(int)> shower) { showPage_ = std::move(shower); }
    void setUnsavedAsker(UnsavedAsker asker) { askUnsaved_ = std::move(asker); }
    void setBatchDialogRunner(BatchDialogRunner runner) { runBatchDialog_ = std::move(runner); }
    // Called once a change of Change... was written and the table shows it:
    // the window shows the player page's player again when he was changed.
    void setPlayersChanged(std::function<void(const BatchResult&)> changed) { playersChanged_ = std::move(changed); }

    // Shows the page's table for the slot as it is now, coming from page
    // `from` (Cancel goes back there): the filter runs again over the
    // records as they now are, and the sort and the selected player stay.
    void enter(int from);
    // Whether the page was entered in this run (its state is worth storing).
    [[nodiscard]] bool entered() const { return entered_; }

    // The filter, the columns and the sort, as stored and restored.
    [[nodiscard]] ScoutingSettings state() const;
    void restore(const ScoutingSettings& state);

    // Applies the filter line now (as its timer does once typing stops).
    void applyFilter();
    // The numbers of the selected rows' players in the order shown, or of
    // every shown row when none is selected.
    [[nodiscard]] std::vector<std::int32_t> chosenPlayers() const;
    // The filter last applied without error.
    [[nodiscard]] const std::string& appliedFilter() const { return applied_; }

    void bnScoutColumnsClick();
    void bnScoutExportClick();
    void bnScoutChangeClick();
    void bnScoutCancelClick();
    void openCurrentPlayer();

    QLineEdit* edScoutFilter = nullptr;
    QLabel* lbScoutFilterMessage = nullptr;
    QComboBox* cbScoutPosition = nullptr;
    QSpinBox* edScoutMaxAge = nullptr;
    QSpinBox* edScoutMinAbility = nullptr;
    QSpinBox* edScoutMaxPrice = nullptr;
    QCheckBox* cbScoutFreeAgents = nullptr;
    QTableView* tvScoutPlayers = nullptr;
    QLabel* lbScoutCount = nullptr;
    TExtendedButton* bnScoutColumns = nullptr;
    TExtendedButton* bnScoutExport = nullptr;
    TExtendedButton* bnScoutChange = nullptr;
    TExtendedButton* bnScoutCancel = nullptr;
    QTimer* filterTimer = nullptr;
    TScoutTableModel* model = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildQuickFilters(QWidget* page);
    // Puts a quick filter's clause into the line in place of the one it
    // wrote before (none when `clause` is empty), leaving the rest as typed.
    void writeClause(const QString& key, const QString& clause);
    void showColumns(const std::vector<std::string>& names);
    [[nodiscard]] std::vector<std::string> shownColumns() const;
    void sortBy(const std::string& name, Qt::SortOrder order);
    void headerClicked(int section);
    // Shows `numbers` (read afresh) in the sort, keeping the selection.
    void showRows(std::vector<std::int32_t> numbers);
    // The count of shown players, and Change... enabled where it can act.
    void showCount();
    void selectPlayer(std::int32_t number);
    // The players of the selected rows (none when none is selected), and
    // the current row's (0: none).
    [[nodiscard]] std::vector<std::int32_t> selectedPlayers() const;
    [[nodiscard]] std::int32_t currentPlayer() const;
    // Selects the rows of those of `players` still shown, `current`'s row
    // (else the first of them) current.
    void reselect(const std::vector<std::int32_t>& players, std::int32_t current);

    Session& session_;
    std::vector<PlayerColumn> all_;  // every scouting column
    std::string applied_;
    std::string sortName_;  // the query name of the column sorted by; empty: by number
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    int from_ = 5;
    bool entered_ = false;
    std::map<QString, QString> clauses_;  // by quick filter: the clause it wrote
    MessageShower showMessage_;
    ColumnChooser chooseColumns_;
    FileAsker askFile_;
    std::function<void()> playerSelected_;
    std::function<void(int)> showPage_;
    UnsavedAsker askUnsaved_;
    BatchDialogRunner runBatchDialog_;
    std::function<void(const BatchResult&)> playersChanged_;
};

}  // namespace velmora
