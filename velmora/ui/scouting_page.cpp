/*
 * Runs a page that filters, sorts, selects, exports and batch-changes players. The table's model
 * holds only player numbers and columns, and reads a cell's value when the view asks for it. The
 * filter line decides which players are shown: the quick filter controls merely rewrite clauses in
 * it, and its text passes through applyFilter to the query and on to showRows, which sorts the
 * result and brings the selection back. Columns and the sort are remembered by name, so they
 * outlive a rebuilt column list. Restoring saved settings does not run the filter; entering the
 * page does.
 */
#include "ui/scouting_page.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <sstream>

#include "common/data_file.hpp"
#include "controls/extended_button.hpp"
#include "model/search.hpp"
#include "query/slot_tables.hpp"
#include "records/positions.hpp"
#include "ui/batch_change_dialog.hpp"
#include "ui/page_controls.hpp"

namespace velmora {

namespace {

// Places on the page (656 x 416).
constexpr QRect kFilterCaptionPlace(16, 56, 44, 22);
constexpr QRect kFilterPlace(64, 56, 576, 22);
constexpr QRect kFilterMessagePlace(64, 80, 576, 18);
constexpr QRect kQuickFiltersPlace(16, 100, 624, 24);
// The table ends at y = 336, just above the count line at 340, and the buttons end at 394 of 416.
// A taller table means moving kCountPlace and kButtonTop as well.
constexpr QRect kTablePlace(16, 130, 624, 206);
constexpr QRect kCountPlace(16, 340, 624, 20);
// The button row: four places.
constexpr int kButtonTop = 368, kButtonWidth = 150, kButtonHeight = 26, kButtonPitch = 158;
// The pitch is the width plus a gap of 8. Slot 3 starts at 16 + 3 * 158 = 490 and ends at 640,
// leaving the same margin of 16 on the right as on the left, so a fifth button would not fit this
// row.
constexpr QRect buttonPlace(int slot) { return {16 + slot * kButtonPitch, kButtonTop, kButtonWidth, kButtonHeight}; }

// How long the filter line waits after the last key before it is applied.
constexpr int kFilterPauseMs = 400;
// The position words of the quick filter: the position check list's.
constexpr std::size_t kPositionWords = 7;

// A value of a column as the table shows it.
class CellText final : public ValueSink {
public:
    // Each value put into the sink replaces the text, so one CellText serves one cell. It stays
    // empty when a column puts nothing.
    QString Text;
    // Plain digits without group separators, unlike the counts under the table, which go through
    // QLocale.
    void number(std::int64_t v) override { Text = QString::number(v); }
    void boolean(bool v) override { Text = v ? QStringLiteral("1") : QStringLiteral("0"); }
    void text(std::string_view utf8) override { Text = fromStd(utf8); }
    void list(std::span<const std::int64_t> v) override { Text = fromStd(joinedNumbers(v)); }
};

// The table's cells drawn as plain lines of text, cut with "..." where they
// do not fit: the style's own item drawing lays every cell's text out
// afresh, several times the cost of the whole row's values.
class CellDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        // Disabled wins over the window's state; only an enabled cell is told apart as active or
        // inactive, so that a selection in a background window gets its own colours.
        const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                                    : QPalette::Inactive;
        // Cells that are not selected keep the background the view has painted. The base class is
        // not called, so no focus frame, icon or check box would appear here.
        if (selected) painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect text = option.rect.adjusted(kCellMargin, 0, -kCellMargin, 0);
        // The model has to answer this role with a Qt::Alignment, as its data method does; a
        // variant holding some other type could come out as no alignment at all.
        const auto alignment = index.data(Qt::TextAlignmentRole).value<Qt::Alignment>();
        painter->drawText(text, static_cast<int>(alignment),
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    }

private:
    static constexpr int kCellMargin = 3;
};

// Makes an SQL string literal by doubling each quote inside: O'Neil becomes 'O''Neil'. Percent
// signs pass through unchanged, which the position clause needs for its LIKE pattern.
QString sqlText(std::string_view text) {
    QString quoted = fromStd(text);
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Columns...: a list of every column, the shown ones ticked.
std::optional<std::vector<std::string>> askColumns(QWidget* parent, const std::vector<std::string>& all,
                                                   const std::vector<std::string>& shown) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Columns"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* caption = new QLabel(QStringLiteral("&Columns shown:"), &dialog);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lbxScoutColumns"));
    list->setAccessibleName(QStringLiteral("Columns shown"));
    caption->setBuddy(list);
    // The list's rows follow the order of `all` and must not be sorted, since the ticks are read
    // back below by using a row number as an index into `all`.
    for (const std::string& name : all) {
        auto* item = new QListWidgetItem(fromStd(name), list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(std::find(shown.begin(), shown.end(), name) != shown.end() ? Qt::Checked : Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(caption);
    layout->addWidget(list);
    layout->addWidget(buttons);
    dialog.resize(320, 420);
    // Cancel gives no value at all, which differs from OK with every tick removed: that gives an
    // empty list, for which showColumns falls back to the default columns.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The columns kept stay in their order; the new ones follow in the list's.
    std::vector<std::string> chosen;
    // With all = Age, Ability, Name and shown = Name, Age, unticking Age and ticking Ability gives
    // Name, Ability: Name is kept by this pass and Ability is added by the next. A shown name that
    // is not in `all` is dropped.
    for (const std::string& name : shown) {
        const auto at = std::find(all.begin(), all.end(), name);
        if (at != all.end() && list->item(static_cast<int>(at - all.begin()))->checkState() == Qt::Checked)
            chosen.push_back(name);
    }
    for (int i = 0; i < list->count(); ++i) {
        const std::string& name = all[static_cast<std::size_t>(i)];
        if (list->item(i)->checkState() == Qt::Checked && std::find(chosen.begin(), chosen.end(), name) == chosen.end())
            chosen.push_back(name);
    }
    return chosen;
}

}  // namespace

// --- the table's model ------------------------------------------------------

TScoutTableModel::TScoutTableModel(Session& session, QObject* parent)
    : QAbstractTableModel(parent), reader_(session) {}

// A reset makes the view forget its selection and current cell, though the rows stay. Callers that
// want the selection kept must note the players first and select them again afterwards.
void TScoutTableModel::setColumns(std::vector<PlayerColumn> columns) {
    beginResetModel();
    columns_ = std::move(columns);
    endResetModel();
}

void TScoutTableModel::setRows(std::vector<std::int32_t> numbers) {
    beginResetModel();
    rows_ = std::move(numbers);
    endResetModel();
}

// Gives -1 for a player who is not shown. The search goes through the rows one by one, which suits
// a single lookup; reselect builds a table instead for many players.
int TScoutTableModel::rowOf(std::int32_t number) const {
    const auto at = std::find(rows_.begin(), rows_.end(), number);
    return at == rows_.end() ? -1 : static_cast<int>(at - rows_.begin());
}

// Sorts in place as a layout change and not as a reset, so the selection and the current cell move
// along with their players. A column outside the shown ones means the order of the player numbers.
void TScoutTableModel::sortRows(int column, Qt::SortOrder order) {
    // This signal has to go out before the persistent indexes are listed, because the selection
    // model turns its ranges into persistent indexes when it hears it. Listed earlier, they would
    // be missing and the selection would stay on the old rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::int32_t> numbers;
    numbers.reserve(static_cast<std::size_t>(before.size()));
    // The player behind each index is noted before the sort, while its row number still leads to
    // the right one.
    for (const QModelIndex& index : before) numbers.push_back(rows_[static_cast<std::size_t>(index.row())]);
    if (column < 0 || column >= static_cast<int>(columns_.size())) {
        std::sort(rows_.begin(), rows_.end());
        if (order == Qt::DescendingOrder) std::reverse(rows_.begin(), rows_.end());
    } else {
        sortPlayerNumbers(rows_, columns_[static_cast<std::size_t>(column)], order == Qt::DescendingOrder, reader_);
    }
    if (!before.isEmpty()) {
        // Where each player is now, for the few indexes the view keeps.
        std::vector<std::pair<std::int32_t, int>> places;
        places.reserve(rows_.size());
        for (std::size_t r = 0; r < rows_.size(); ++r) places.emplace_back(rows_[r], static_cast<int>(r));
        std::sort(places.begin(), places.end());
        QModelIndexList after;
        for (qsizetype i = 0; i < before.size(); ++i) {
            // Real rows start at 0, so the pair with -1 sorts just before the player's own entry
            // and the search lands on it. For rows 7, 3, 9 the places are (3,1), (7,0), (9,2), and
            // looking for 7 finds row 0. The result is used unchecked: sorting may rearrange the
            // numbers but must not drop one.
            const auto at = std::lower_bound(places.begin(), places.end(), std::pair{numbers[static_cast<std::size_t>(i)], -1});
            after.push_back(index(at->second, before[i].column()));
        }
        changePersistentIndexList(before, after);
    }
    // Sent only after the persistent indexes are changed, since the view and its selection model
    // read them on this signal.
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A table has no rows below a cell, so a valid parent gets 0; the column count follows the same
// rule.
int TScoutTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TScoutTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TScoutTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const PlayerColumn& column = columns_[static_cast<std::size_t>(index.column())];
    // Alignment is answered from the column alone, before any record is read. Integers go to the
    // right so that their digits line up.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (column.Type == ColumnType::Integer ? Qt::AlignRight : Qt::AlignLeft));
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    // The record is fetched by player number at the time of asking. One that cannot be had shows a
    // text in each of its cells, while the row itself stays and the other rows are not affected.
    const PlayerRow* row = reader_.row(rows_[static_cast<std::size_t>(index.row())]);
    if (row == nullptr) return QStringLiteral("(unreadable)");
    CellText text;
    column.Put(*row, text);
    return text.Text;
}

// The caption is the column's sqlName, the same text by which showColumns and sortBy look columns
// up and under which the settings keep them.
QVariant TScoutTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return fromStd(sqlName(columns_[static_cast<std::size_t>(section)].Path));
    return {};
}

// --- the page ---------------------------------------------------------------

TScoutingPage::TScoutingPage(Session& session, QWidget* page)
    : QObject(page), session_(session), all_(scoutingColumns(session.Settings.FormatName)) {
    // The dialogs are held as functions, so the click handlers do not depend on how a question is
    // put. Each one looks up the page's window when it is called, not when it is set here.
    showMessage_ = [page](QMessageBox::Icon icon, const QString& title, const QString& text) {
        QMessageBox box(icon, title, text, QMessageBox::Ok, page->window());
        box.exec();
    };
    chooseColumns_ = [page](const std::vector<std::string>& all, const std::vector<std::string>& shown) {
        return askColumns(page->window(), all, shown);
    };
    askFile_ = [page]() -> std::optional<std::string> {
        const QString path = QFileDialog::getSaveFileName(page->window(), QStringLiteral("Export"),
                                                          QStringLiteral("players.csv"),
                                                          QStringLiteral("CSV files (*.csv);;All files (*)"));
        // An empty path is the file dialog's way of saying it was cancelled, and is passed on as
        // no value.
        if (path.isEmpty()) return std::nullopt;
        return path.toStdString();
    };
    // Going on drops the player's edits: No is the answer Enter gives.
    askUnsaved_ = [page](const QString& text) {
        return QMessageBox::question(page->window(), QCoreApplication::applicationName(), text,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    // The call must not return before the dialog is finished, because bnScoutChangeClick keeps the
    // dialog in a local variable.
    runBatchDialog_ = [](TBatchChangeDialog& dialog) { dialog.exec(); };

    auto* caption = place(new QLabel(QStringLiteral("&Filter:"), page), QStringLiteral("lbScoutFilter"), kFilterCaptionPlace);
    edScoutFilter = place(new QLineEdit(page), QStringLiteral("edScoutFilter"), kFilterPlace);
    edScoutFilter->setAccessibleName(QStringLiteral("Filter"));
    edScoutFilter->setAccessibleDescription(QStringLiteral("A condition on the players' columns, as a query's WHERE takes it"));
    edScoutFilter->setPlaceholderText(QStringLiteral("e.g. Age <= 21 AND Ability >= 150 AND AskingPrice < 500000"));
    edScoutFilter->setClearButtonEnabled(true);
    caption->setBuddy(edScoutFilter);
    lbScoutFilterMessage = place(new QLabel(page), QStringLiteral("lbScoutFilterMessage"), kFilterMessagePlace);
    lbScoutFilterMessage->setAccessibleName(QStringLiteral("Filter problem"));
    QPalette warning = lbScoutFilterMessage->palette();
    warning.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    lbScoutFilterMessage->setPalette(warning);
    lbScoutFilterMessage->hide();
    filterTimer = new QTimer(this);
    filterTimer->setSingleShot(true);
    filterTimer->setInterval(kFilterPauseMs);
    connect(filterTimer, &QTimer::timeout, this, &TScoutingPage::applyFilter);
    // Starting a running timer begins its wait anew, so the filter runs once, 400 ms after the
    // last change, and not at each key. Text set by writeClause arrives the same way.
    connect(edScoutFilter, &QLineEdit::textChanged, filterTimer, qOverload<>(&QTimer::start));
    // Enter does not wait for the pause; applyFilter stops the timer, so the same text is not run
    // a second time.
    connect(edScoutFilter, &QLineEdit::returnPressed, this, &TScoutingPage::applyFilter);

    // Built between the filter line and the table because Qt's Tab order follows the order in
    // which controls are created.
    buildQuickFilters(page);

    tvScoutPlayers = place(new QTableView(page), QStringLiteral("tvScoutPlayers"), kTablePlace);
    tvScoutPlayers->setAccessibleName(QStringLiteral("Players"));
    model = new TScoutTableModel(session_, tvScoutPlayers);
    tvScoutPlayers->setModel(model);
    tvScoutPlayers->setItemDelegate(new CellDelegate(tvScoutPlayers));
    tvScoutPlayers->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvScoutPlayers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvScoutPlayers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of walking from cell to cell; the arrow
    // keys still move inside it.
    tvScoutPlayers->setTabKeyNavigation(false);
    tvScoutPlayers->setWordWrap(false);
    tvScoutPlayers->verticalHeader()->hide();
    // Rows of one fixed height never have to be measured from their contents, which fits cells
    // that are drawn as single lines.
    tvScoutPlayers->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tvScoutPlayers->verticalHeader()->setDefaultSectionSize(tvScoutPlayers->fontMetrics().height() + 4);
    tvScoutPlayers->horizontalHeader()->setSectionsClickable(true);
    tvScoutPlayers->horizontalHeader()->setSortIndicatorShown(false);
    tvScoutPlayers->horizontalHeader()->setHighlightSections(false);
    // The filter catches Enter on the table for eventFilter, which opens the player just as a
    // double click does.
    tvScoutPlayers->installEventFilter(this);
    connect(tvScoutPlayers->horizontalHeader(), &QHeaderView::sectionClicked, this, &TScoutingPage::headerClicked);
    connect(tvScoutPlayers, &QTableView::doubleClicked, this, &TScoutingPage::openCurrentPlayer);

    lbScoutCount = place(new QLabel(page), QStringLiteral("lbScoutCount"), kCountPlace);
    lbScoutCount->setAccessibleName(QStringLiteral("Players shown"));

    bnScoutColumns = makeButton(page, QStringLiteral("bnScoutColumns"), QStringLiteral("Co&lumns..."), buttonPlace(0));
    bnScoutExport = makeButton(page, QStringLiteral("bnScoutExport"), QStringLiteral("&Export..."), buttonPlace(1));
    bnScoutChange = makeButton(page, QStringLiteral("bnScoutChange"), QStringLiteral("&Change..."), buttonPlace(2));
    bnScoutChange->setAccessibleDescription(
        QStringLiteral("One change to the selected players, or to every player shown when none is selected"));
    bnScoutCancel = makeButton(page, QStringLiteral("bnScoutCancel"), QStringLiteral("Ca&ncel"), buttonPlace(3));
    bnScoutCancel->setCancel(true);
    connect(bnScoutColumns, &TExtendedButton::clicked, this, &TScoutingPage::bnScoutColumnsClick);
    connect(bnScoutExport, &TExtendedButton::clicked, this, &TScoutingPage::bnScoutExportClick);
    connect(bnScoutChange, &TExtendedButton::clicked, this, &TScoutingPage::bnScoutChangeClick);
    connect(bnScoutCancel, &TExtendedButton::clicked, this, &TScoutingPage::bnScoutCancelClick);

    // Needs the model and the table from above. There are no rows yet, so showCount leaves
    // Change... disabled until enter has run the filter.
    showColumns(defaultScoutingColumns());
    showCount();
}

TScoutingPage::~TScoutingPage() = default;

void TScoutingPage::buildQuickFilters(QWidget* page) {
    auto* row = place(new QWidget(page), QStringLiteral("pnScoutQuickFilters"), kQuickFiltersPlace);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    // Short captions, so that the row fits the page; the controls' spoken
    // names say them in full.
    const auto captioned = [&](const QString& text, QWidget* control, const QString& name, const QString& spoken,
                               int width) {
        auto* label = new QLabel(text, row);
        label->setBuddy(control);
        control->setObjectName(name);
        control->setAccessibleName(spoken);
        control->setFixedWidth(width);
        layout->addWidget(label);
        layout->addWidget(control);
    };
    cbScoutPosition = new QComboBox(row);
    cbScoutPosition->addItem(QStringLiteral("Any"));
    // \"Any\" takes place 0, so word i stands at place i + 1; the handler below subtracts the 1
    // again.
    for (std::size_t i = 0; i < kPositionWords; ++i) cbScoutPosition->addItem(fromStd(positionFlagName(i)));
    captioned(QStringLiteral("&Position"), cbScoutPosition, QStringLiteral("cbScoutPosition"), QStringLiteral("Position"), 96);
    const auto spin = [&](int most, int step, const QString& any) {
        auto* box = new QSpinBox(row);
        box->setRange(0, most);
        box->setSingleStep(step);
        box->setSpecialValueText(any);  // 0: no limit
        box->setGroupSeparatorShown(true);
        return box;
    };
    edScoutMaxAge = spin(99, 1, QStringLiteral("any"));
    captioned(QStringLiteral("&Age \u2264"), edScoutMaxAge, QStringLiteral("edScoutMaxAge"), QStringLiteral("Maximum age"), 52);
    edScoutMinAbility = spin(200, 10, QStringLiteral("any"));
    captioned(QStringLiteral("A&bility \u2265"), edScoutMinAbility, QStringLiteral("edScoutMinAbility"),
              QStringLiteral("Minimum ability"), 56);
    edScoutMaxPrice = spin(800'000'000, 50'000, QStringLiteral("any"));
    captioned(QStringLiteral("P&rice \u2264"), edScoutMaxPrice, QStringLiteral("edScoutMaxPrice"),
              QStringLiteral("Maximum asking price"), 100);
    cbScoutFreeAgents = new QCheckBox(QStringLiteral("Free a&gents only"), row);
    cbScoutFreeAgents->setObjectName(QStringLiteral("cbScoutFreeAgents"));
    layout->addWidget(cbScoutFreeAgents);
    layout->addStretch(1);

    // The handlers are connected only after the controls are filled. Adding the first item to a
    // combo box already changes its index, and that should not reach writeClause.
    connect(cbScoutPosition, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A word W gives PositionFlags LIKE '%W%', so the player matches when W stands anywhere
        // among the flags. Going back to \"Any\" gives an empty clause, which takes the old one
        // out.
        writeClause(QStringLiteral("position"),
                    index <= 0 ? QString()
                               : QStringLiteral("PositionFlags LIKE %1")
                                     .arg(sqlText("%" + std::string(positionFlagName(static_cast<std::size_t>(index - 1))) + "%")));
    });
    const auto limit = [this](QSpinBox* box, const QString& key, const QString& pattern) {
        // Key and pattern are captured by value because the handler outlives this method. The box
        // shows group separators but the clause gets plain digits: 500,000 is written as
        // AskingPrice <= 500000. Typing 21 writes a clause for 2 and then one for 21, the second
        // replacing the first before the pause is over.
        connect(box, &QSpinBox::valueChanged, this, [this, key, pattern](int value) {
            writeClause(key, value == 0 ? QString() : pattern.arg(value));
        });
    };
    limit(edScoutMaxAge, QStringLiteral("age"), QStringLiteral("Age <= %1"));
    limit(edScoutMinAbility, QStringLiteral("ability"), QStringLiteral("Ability >= %1"));
    limit(edScoutMaxPrice, QStringLiteral("price"), QStringLiteral("AskingPrice <= %1"));
    connect(cbScoutFreeAgents, &QCheckBox::toggled, this, [this](bool on) {
        writeClause(QStringLiteral("free"), on ? QStringLiteral("AskingPriceText = 'Free'") : QString());
    });
}

// Swaps the clause a quick filter wrote earlier for its new one, leaving the rest of the line
// alone. With \"Age <= 21 AND Ability >= 150\" and the age set to 23, the first clause goes and
// the line becomes \"Ability >= 150 AND Age <= 23\". An empty clause only removes.
void TScoutingPage::writeClause(const QString& key, const QString& clause) {
    QString text = edScoutFilter->text().trimmed();
    // A key used for the first time gets an empty entry here, so nothing is looked for in the
    // text.
    const QString old = clauses_[key];
    if (!old.isEmpty()) {
        const QString joiner = QStringLiteral(" AND ");
        // The old clause may stand alone, last, first or in the middle, and one joiner goes with
        // it in the last three cases, so no AND is left dangling. Matching the joiner too keeps
        // \"Age <= 2\" from being cut out of \"Age <= 21 AND ...\".
        if (text == old) text.clear();
        else if (text.endsWith(joiner + old)) text.chop(joiner.size() + old.size());
        else if (text.startsWith(old + joiner)) text.remove(0, old.size() + joiner.size());
        else if (const qsizetype at = text.indexOf(joiner + old + joiner); at >= 0) text.remove(at, joiner.size() + old.size());
        // A clause the user has since changed stays as typed.
    }
    if (!clause.isEmpty()) text = text.isEmpty() ? clause : text + QStringLiteral(" AND ") + clause;
    clauses_[key] = clause;
    // Setting the text starts the filter's pause through textChanged; the filter is not run from
    // here.
    edScoutFilter->setText(text);
}

std::vector<std::string> TScoutingPage::shownColumns() const {
    std::vector<std::string> names;
    for (const PlayerColumn& column : model->columns()) names.push_back(sqlName(column.Path));
    return names;
}

// Takes names from the settings, the dialog or the table itself, so it copes with unknown,
// repeated or no names and always leaves at least one column in the table.
void TScoutingPage::showColumns(const std::vector<std::string>& names) {
    std::vector<PlayerColumn> columns;
    for (const std::string& name : names) {
        const int at = findScoutingColumn(all_, name);
        if (at < 0) continue;  // a column of another version
        const PlayerColumn& column = all_[static_cast<std::size_t>(at)];
        const bool twice = std::any_of(columns.begin(), columns.end(), [&](const PlayerColumn& c) { return c.Path == column.Path; });
        if (!twice) columns.push_back(column);
    }
    if (columns.empty()) {
        // The lookup's result is used as an index without a test, so each default name has to be
        // found in all_ whatever the name format.
        for (const std::string& name : defaultScoutingColumns())
            columns.push_back(all_[static_cast<std::size_t>(findScoutingColumn(all_, name))]);
    }
    // Noted before the columns change, as the model's reset clears the selection.
    const std::vector<std::int32_t> chosen = chosenPlayers();
    model->setColumns(std::move(columns));
    QHeaderView* header = tvScoutPlayers->horizontalHeader();
    // Names and texts wide enough for most of theirs; a number as wide as its header.
    for (int c = 0; c < model->columnCount(); ++c) {
        const PlayerColumn& column = model->columns()[static_cast<std::size_t>(c)];
        const int caption = header->fontMetrics().horizontalAdvance(model->headerData(c, Qt::Horizontal).toString()) + 20;
        // The 20 added to the caption leaves space around it. A caption 30 wide makes 50, so a
        // number column gets the minimum of 56 and a text column 110; Name has a fixed width.
        header->resizeSection(c, column.Path == "Name"                  ? 140
                                 : column.Type == ColumnType::Text ? std::max(caption, 110)
                                                                   : std::max(caption, 56));
    }
    // The sort stays when its column is still shown; the rows keep their order.
    const int sorted = sortName_.empty() ? -1 : findScoutingColumn(model->columns(), sortName_);
    header->setSortIndicatorShown(sorted >= 0);
    if (sorted >= 0) header->setSortIndicator(sorted, sortOrder_);
    // With nothing selected chosenPlayers gives every row, so a list as long as the table is taken
    // as no selection to restore. Otherwise only the first of the chosen players is selected
    // again.
    if (!chosen.empty() && chosen.size() < model->rows().size()) selectPlayer(chosen.front());
}

// Remembers the sort and carries it out. An empty name gives column -1, which sortRows takes as
// the order of the player numbers.
void TScoutingPage::sortBy(const std::string& name, Qt::SortOrder order) {
    sortName_ = name;
    sortOrder_ = order;
    const int column = name.empty() ? -1 : findScoutingColumn(model->columns(), name);
    QHeaderView* header = tvScoutPlayers->horizontalHeader();
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0) header->setSortIndicator(column, order);
    if (column < 0 && !name.empty()) {
        // The column is not shown: the rows are sorted by it all the same.
        const int at = findScoutingColumn(all_, name);
        if (at < 0) {
            // An unknown name falls through to the number order. The argument may be sortName_
            // itself, as showRows passes it, so `name` must not be read after this.
            sortName_.clear();
        } else {
            std::vector<std::int32_t> rows = model->rows();
            PlayerRowReader reader(session_);
            sortPlayerNumbers(rows, all_[static_cast<std::size_t>(at)], order == Qt::DescendingOrder, reader);
            // Unlike sortRows this resets the model and loses the selection; showRows puts it back
            // afterwards with reselect.
            model->setRows(std::move(rows));
            return;
        }
    }
    model->sortRows(column, order);
}

void TScoutingPage::headerClicked(int section) {
    if (section < 0 || section >= model->columnCount()) return;
    const std::string name = sqlName(model->columns()[static_cast<std::size_t>(section)].Path);
    // The same column again turns the order round.
    const Qt::SortOrder order =
        name == sortName_ && sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    sortBy(name, order);
}

void TScoutingPage::applyFilter() {
    // Whatever called this, a pause still running is ended, so the text is not applied twice.
    filterTimer->stop();
    const std::string text = edScoutFilter->text().toStdString();
    const query::PlayerSelection selection = query::selectPlayers(session_, text);
    if (!selection.ok()) {
        // The last good result stays; the message says what SQLite found.
        lbScoutFilterMessage->setText(fromStd(selection.Error));
        lbScoutFilterMessage->setToolTip(fromStd(selection.Error));
        lbScoutFilterMessage->show();
        return;
    }
    lbScoutFilterMessage->hide();
    lbScoutFilterMessage->clear();
    // Only a text that ran without error is kept here, so a batch change can run it again even
    // while the line holds something half typed.
    applied_ = text;
    showRows(selection.Numbers);
}

// The order of steps matters: selection and current player are read before the reset wipes them,
// and the rows are sorted before reselect works out where the players now stand. The records are
// forgotten first so that the sort and the cells use fresh values.
void TScoutingPage::showRows(std::vector<std::int32_t> numbers) {
    const std::vector<std::int32_t> selected = selectedPlayers();
    const std::int32_t current = currentPlayer();
    model->forgetRecords();
    model->setRows(std::move(numbers));
    // Without a sort the rows stay in the order the query gave.
    if (!sortName_.empty()) sortBy(sortName_, sortOrder_);
    reselect(selected, current);
    showCount();
}

// Gives an empty list when nothing is selected, where chosenPlayers would give every row; reselect
// must not turn no selection into a full one.
std::vector<std::int32_t> TScoutingPage::selectedPlayers() const {
    if (!tvScoutPlayers->selectionModel()->hasSelection()) return {};
    return chosenPlayers();
}

// Gives 0 for no current row. Player numbers start at 1, so reselect finds no row for 0 and falls
// back to the first player kept.
std::int32_t TScoutingPage::currentPlayer() const {
    const QModelIndex current = tvScoutPlayers->currentIndex();
    return current.isValid() ? model->rows()[static_cast<std::size_t>(current.row())] : 0;
}

// Selects again those of the players who are still shown and leaves the rest out. If none is left,
// the table stays without a selection.
void TScoutingPage::reselect(const std::vector<std::int32_t>& players, std::int32_t current) {
    if (players.empty()) return;
    // Each shown player's row, by number, once.
    std::vector<int> rowOf(session_.PlayerIndex.size() + 1, -1);
    const std::vector<std::int32_t>& rows = model->rows();
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (rows[r] > 0 && static_cast<std::size_t>(rows[r]) < rowOf.size()) rowOf[static_cast<std::size_t>(rows[r])] = static_cast<int>(r);
    const auto row = [&](std::int32_t number) {
        return number > 0 && static_cast<std::size_t>(number) < rowOf.size() ? rowOf[static_cast<std::size_t>(number)] : -1;
    };
    std::vector<int> kept;
    for (const std::int32_t number : players)
        if (const int r = row(number); r >= 0) kept.push_back(r);
    if (kept.empty()) return;
    std::sort(kept.begin(), kept.end());
    // One range for each run of neighbouring rows.
    QItemSelection selection;
    // Each range spans all columns, because selectedRows, which chosenPlayers relies on, counts a
    // row only when every column of it is selected.
    const int lastColumn = std::max(0, model->columnCount() - 1);
    // Rows 2, 3, 4, 8 make two ranges, 2 to 4 and 8 alone. The rows have to be sorted for
    // neighbours to be found, and fewer ranges keep a large selection cheap.
    for (std::size_t i = 0; i < kept.size();) {
        std::size_t j = i;
        while (j + 1 < kept.size() && kept[j + 1] == kept[j] + 1) ++j;
        selection.select(model->index(kept[i], 0), model->index(kept[j], lastColumn));
        i = j + 1;
    }
    const int currentRow = row(current) >= 0 ? row(current) : kept.front();
    QItemSelectionModel* selectionModel = tvScoutPlayers->selectionModel();
    // NoUpdate moves the current cell without touching the selection, which the next line then
    // replaces as a whole.
    selectionModel->setCurrentIndex(model->index(currentRow, 0), QItemSelectionModel::NoUpdate);
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    tvScoutPlayers->scrollTo(model->index(currentRow, 0));
}

// Replaces the whole selection with one player's row and scrolls to it; a player who is not shown
// leaves everything as it was.
void TScoutingPage::selectPlayer(std::int32_t number) {
    const int row = model->rowOf(number);
    if (row < 0) return;
    const QModelIndex index = model->index(row, 0);
    tvScoutPlayers->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tvScoutPlayers->scrollTo(index);
}

void TScoutingPage::showCount() {
    const qsizetype shown = static_cast<qsizetype>(model->rows().size());
    const qsizetype all = static_cast<qsizetype>(session_.PlayerIndex.size());
    lbScoutCount->setText(QStringLiteral("%1 of %2 players shown").arg(QLocale().toString(shown), QLocale().toString(all)));
    // Change... acts on shown players of a slot that can be written; a slot
    // open read-only says why as the button's hint.
    const bool open = session_.Files.playerFileOpen();
    const std::string& readOnly = session_.readOnlyReason();
    // Depends on the row count, so showRows calls this after each new result. The button's state
    // also guards bnScoutChangeClick.
    bnScoutChange->setEnabled(open && shown > 0 && readOnly.empty());
    bnScoutChange->setToolTip(open && !readOnly.empty() ? fromStd(session_.readOnlyText()) : QString());
}

// No selection means every player shown, which is what the Change... button promises in its
// description.
std::vector<std::int32_t> TScoutingPage::chosenPlayers() const {
    const QModelIndexList selected = tvScoutPlayers->selectionModel()->selectedRows();
    if (selected.isEmpty()) return model->rows();
    std::vector<int> rows;
    for (const QModelIndex& index : selected) rows.push_back(index.row());
    // The selection lists its rows in the order they were selected; sorting gives the players in
    // the table's order.
    std::sort(rows.begin(), rows.end());
    std::vector<std::int32_t> numbers;
    for (const int row : rows) numbers.push_back(model->rows()[static_cast<std::size_t>(row)]);
    return numbers;
}

// Called when the page comes to the front; `from` is the page that Cancel goes back to.
void TScoutingPage::enter(int from) {
    from_ = from;
    entered_ = true;
    // The setup's name format may have changed since.
    const std::vector<std::string> shown = shownColumns();
    all_ = scoutingColumns(session_.Settings.FormatName);
    showColumns(shown);
    applyFilter();
    // On a first visit, or when no earlier player is left, the first row is selected so that Enter
    // in the table has a player to open.
    if (!tvScoutPlayers->currentIndex().isValid() && model->rowCount() > 0) selectPlayer(model->rows().front());
}

// Keeps the filter line as it stands, even if it has not been applied yet or was refused.
ScoutingSettings TScoutingPage::state() const {
    return ScoutingSettings{edScoutFilter->text().toStdString(), shownColumns(), sortName_,
                            sortOrder_ == Qt::DescendingOrder};
}

void TScoutingPage::restore(const ScoutingSettings& state) {
    edScoutFilter->setText(fromStd(state.Filter));
    // Setting the text has just started the pause. It is stopped because the rows are not wanted
    // before enter runs the filter.
    filterTimer->stop();
    showColumns(state.Columns);
    // A sort column that does not exist is dropped. The indicator is set again below because
    // showColumns ran while sortName_ still held the old sort; the rows themselves are sorted by
    // the next showRows.
    sortName_ = findScoutingColumn(all_, state.SortColumn) >= 0 ? state.SortColumn : std::string();
    sortOrder_ = state.Descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    const int sorted = sortName_.empty() ? -1 : findScoutingColumn(model->columns(), sortName_);
    tvScoutPlayers->horizontalHeader()->setSortIndicatorShown(sorted >= 0);
    if (sorted >= 0) tvScoutPlayers->horizontalHeader()->setSortIndicator(sorted, sortOrder_);
}

void TScoutingPage::bnScoutColumnsClick() {
    std::vector<std::string> all;
    for (const PlayerColumn& column : all_) all.push_back(sqlName(column.Path));
    const auto chosen = chooseColumns_(all, shownColumns());
    if (!chosen) return;
    showColumns(*chosen);
}

// Writes every player shown, selected or not, with the columns and the order of the table.
void TScoutingPage::bnScoutExportClick() {
    const auto path = askFile_();
    if (!path) return;
    const std::vector<std::int32_t>& rows = model->rows();
    std::string problem;
    try {
        // The whole CSV is built in memory first, so an error while reading the players comes
        // before the target file is touched.
        std::ostringstream csv;
        query::writePlayerRows(session_, rows, model->columns(), query::QueryFormat::Csv, csv);
        const std::string text = std::move(csv).str();
        problem = datafile::replaceFile(*path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    } catch (const std::exception& e) {
        problem = e.what();
    }
    // An empty text means success. A problem returned by replaceFile and an exception from the
    // reading end in the same message.
    if (!problem.empty()) {
        showMessage_(QMessageBox::Critical, QStringLiteral("Export"),
                     QStringLiteral("Cannot write %1: %2; nothing was written.").arg(QString::fromStdString(*path), fromStd(problem)));
        return;
    }
    showMessage_(QMessageBox::Information, QStringLiteral("Export"),
                 QStringLiteral("%1 players written to %2.").arg(QLocale().toString(static_cast<qsizetype>(rows.size())),
                                                                  QString::fromStdString(*path)));
}

void TScoutingPage::bnScoutChangeClick() {
    const std::vector<std::int32_t> players = chosenPlayers();
    // Tested here too, so that a call which does not come from a click on the button obeys the
    // same conditions.
    if (players.empty() || !bnScoutChange->isEnabled()) return;
    TBatchChangeDialog dialog(session_, players, tvScoutPlayers->window());
    dialog.setMessageShower([this](QMessageBox::Icon icon, const QString& title, const QString& text) {
        showMessage_(icon, title, text);
    });
    // The player number handed over is not used: the question names session_.CurrentPlayer, whose
    // names are turned from code page 1252 into UTF-8 for display.
    dialog.setUnsavedAsker([this](std::int32_t) {
        const TPlayerRecord& p = session_.CurrentPlayer;
        return askUnsaved_(fromStd(dropChangesText(cp1252ToUtf8(fullPlayerName(p.FirstName, p.Surname)))));
    });
    dialog.setApplied([this](const BatchResult& result) {
        // The filter last applied runs again over the records as written
        // (a changed player may now be shown or left out); the sort and the
        // selection stay, and a line being typed stays as typed.
        const query::PlayerSelection selection = query::selectPlayers(session_, applied_);
        if (selection.ok()) showRows(selection.Numbers);
        else {
            // If the query fails, the rows stay as they are, but the records are forgotten and the
            // cells painted again so that they show the written values.
            model->forgetRecords();
            tvScoutPlayers->viewport()->update();
        }
        // Told last, when the table already shows the new state.
        if (playersChanged_) playersChanged_(result);
    });
    runBatchDialog_(dialog);
}

void TScoutingPage::bnScoutCancelClick() {
    if (showPage_) showPage_(from_);
}

void TScoutingPage::openCurrentPlayer() {
    const QModelIndex current = tvScoutPlayers->currentIndex();
    if (!current.isValid()) return;
    const std::int32_t number = model->rows()[static_cast<std::size_t>(current.row())];
    // If the player cannot be selected, the page stays as it is and playerSelected_ is not called.
    if (!selectPlayerResult(session_, PlayerResult{number, {}, {}})) return;
    if (playerSelected_) playerSelected_();
}

bool TScoutingPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tvScoutPlayers && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openCurrentPlayer();
            // Returning true ends the key press here, so neither the table nor a control around it
            // acts on Enter as well. Key_Return is the main key and Key_Enter the one on the
            // number pad.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velmora
