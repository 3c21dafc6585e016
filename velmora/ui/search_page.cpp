#include "ui/search_page.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QStyle>
#include <QStyleFactory>

#include "controls/extended_button.hpp"
#include "model/message_text.hpp"
#include "ui/framed_bar.hpp"
#include "ui/page_controls.hpp"
#include "ui/result_line_delegate.hpp"

namespace velmora {

namespace {

// Places on the page (656 x 416) and inside a group.
constexpr QRect kPlayerGroup(16, 56, 300, 281);
constexpr QRect kTeamGroup(340, 56, 300, 281);
constexpr QRect kListPlace(16, 20, 268, 177);
constexpr QRect kFilterPlace(16, 202, 268, 22);
constexpr QRect kClearPlace(16, 228, 268, 20);
constexpr QRect kSelectPlace(16, 250, 126, 24);
constexpr QRect kSearchPlace(158, 250, 126, 24);
constexpr QRect kProgressPlace(16, 345, 624, 14);
constexpr QRect kCancelPlace(16, 368, 624, 26);

// While a search runs: the wait cursor, and Cancel disabled.
class Busy {
public:
    explicit Busy(TExtendedButton* cancel) : cancel_(cancel) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cancel_->setEnabled(false);
    }
    ~Busy() {
        cancel_->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    TExtendedButton* cancel_;
};

// A typed text in the names' code page. A character the code page lacks
// occurs in no name: it becomes a control character no name holds.
std::string recordTextOf(const QString& text) {
    if (auto whole = utf8ToCp1252(text.toStdString())) return *whole;
    std::string out;
    for (const QChar c : text) out += utf8ToCp1252(QString(c).toStdString()).value_or(std::string(1, '\x01'));
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------

void TResultListModel::setOrder(std::vector<std::uint32_t> order, ListLineOf lineOf, HintOf hintOf) {
    beginResetModel();
    order_ = std::move(order);
    lineOf_ = std::move(lineOf);
    hintOf_ = std::move(hintOf);
    hints_.clear();
    endResetModel();
}

std::optional<std::size_t> TResultListModel::entryAt(int row) const {
    if (row < 0 || row >= static_cast<int>(order_.size())) return std::nullopt;
    return order_[static_cast<std::size_t>(row)];
}

QModelIndex TResultListModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || column != 0 || row < 0 || row >= static_cast<int>(order_.size())) return {};
    return createIndex(row, column);
}

int TResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

QVariant TResultListModel::data(const QModelIndex& index, int role) const {
    const auto entry = entryAt(index.row());
    if (!entry) return {};
    if (role == Qt::DisplayRole) return lineOf_ ? QVariant(fromRecordText(lineOf_(*entry))) : QVariant();
    if (role == Qt::ToolTipRole && hintOf_) {
        auto hint = hints_.find(*entry);
        if (hint == hints_.end()) hint = hints_.emplace(*entry, fromRecordText(hintOf_(*entry))).first;
        return hint->second;
    }
    return {};
}

// ---------------------------------------------------------------------------
// The search's side of the page: the bar, and the warning of an entry that
// could not be stored.

class TSearchPage::Progress final : public SearchObserver {
public:
    explicit Progress(TSearchPage& page) : page_(page) {}

    void progress(SearchProgress code, std::int64_t value) override {
        switch (code) {
        case SearchProgress::PlayerSearchStarted:
        case SearchProgress::TeamSearchStarted:
            page_.bar_->start(value);
            break;
        case SearchProgress::PlayerSearched:
        case SearchProgress::TeamSearched:
            page_.bar_->move(value);
            break;
        case SearchProgress::PlayerSearchEnded:
        case SearchProgress::TeamSearchEnded:
            page_.bar_->finish();
            break;
        }
    }
    void searchError(const std::string& title, const std::string& text) override {
        page_.showMessage_(QMessageBox::Warning, fromStd(title), messageText(text));
    }

private:
    TSearchPage& page_;
};

// ---------------------------------------------------------------------------

TSearchPage::TSearchPage(Session& session, QWidget* page) : QObject(page), session_(session) {
    showMessage_ = [page](QMessageBox::Icon icon, const QString& title, const QString& text) {
        QMessageBox box(icon, title, text, QMessageBox::Ok, page->window());
        box.exec();
    };
    askText_ = [page](const QString& title, const QString& prompt, const QString& text) -> std::optional<QString> {
        bool ok = false;
        const QString answer = QInputDialog::getText(page->window(), title, prompt, QLineEdit::Normal, text, &ok);
        if (!ok) return std::nullopt;
        return answer;
    };
    player = buildGroup(page, kPlayerGroup, true);
    team = buildGroup(page, kTeamGroup, false);

    pbSearchProgress = place(new QProgressBar(page), QStringLiteral("pbSearchProgress"), kProgressPlace);
    // Drawn as the classic system draws it: a row of blocks.
    if (QStyle* blocks = QStyleFactory::create(QStringLiteral("Windows")); blocks != nullptr) {
        blocks->setParent(pbSearchProgress);
        pbSearchProgress->setStyle(blocks);
    }
    pbSearchProgress->setTextVisible(false);
    pbSearchProgress->hide();
    bar_ = std::make_unique<FramedBar>(pbSearchProgress);
    bnSearchCancel = makeButton(page, QStringLiteral("bnSearchCancel"), QStringLiteral("&Cancel"), kCancelPlace);
    bnSearchCancel->setCancel(true);
    connect(bnSearchCancel, &TExtendedButton::clicked, this, &TSearchPage::bnSearchCancelClick);
}

TSearchPage::~TSearchPage() = default;

TSearchPage::Group TSearchPage::buildGroup(QWidget* page, const QRect& at, bool isPlayer) {
    const QString kind = isPlayer ? QStringLiteral("Player") : QStringLiteral("Team");
    Group g;
    g.Box = place(new QGroupBox(isPlayer ? QStringLiteral("&Player Search") : QStringLiteral("&Team Search"), page),
                  QStringLiteral("gbSearch") + kind, at);
    g.List = place(new QListView(g.Box), QStringLiteral("lbxSearchList") + kind, kListPlace);
    g.Model = new TResultListModel(g.List);
    g.List->setModel(g.Model);
    g.List->setItemDelegate(new ResultLineDelegate(g.List));
    g.List->setSelectionMode(QAbstractItemView::SingleSelection);
    g.List->setUniformItemSizes(true);
    g.List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g.List->installEventFilter(this);
    g.Box->setFocusProxy(g.List);
    g.Filter = place(new QLineEdit(g.Box), QStringLiteral("edSearchFilter") + kind, kFilterPlace);
    g.Filter->setPlaceholderText(QStringLiteral("Filter the list: words, comma-separated"));
    g.Filter->setClearButtonEnabled(true);
    g.Clear = place(new QCheckBox(QStringLiteral("Clear list every new search"), g.Box),
                    QStringLiteral("ckSearchClear") + kind, kClearPlace);
    g.Clear->setChecked(true);
    g.Select = makeButton(g.Box, QStringLiteral("bnSearch") + kind + QStringLiteral("Select"), QStringLiteral("Select"),
                          kSelectPlace);
    g.Search = makeButton(g.Box, QStringLiteral("bnSearch") + kind, QStringLiteral("Search..."), kSearchPlace);
    // Disabled lists show the button face.
    QPalette colours = g.List->palette();
    colours.setColor(QPalette::Disabled, QPalette::Base, colours.color(QPalette::Active, QPalette::Button));
    g.List->setPalette(colours);

    if (isPlayer) {
        connect(g.Search, &TExtendedButton::clicked, this, &TSearchPage::bnSearchPlayerClick);
        connect(g.Select, &TExtendedButton::clicked, this, &TSearchPage::bnSearchPlayerSelectClick);
        connect(g.List, &QListView::doubleClicked, this, &TSearchPage::bnSearchPlayerSelectClick);
        connect(g.Filter, &QLineEdit::textChanged, this, [this] {
            showFiltered(player);
            selectFirstLine(player);
        });
    } else {
        connect(g.Search, &TExtendedButton::clicked, this, &TSearchPage::bnSearchTeamClick);
        connect(g.Select, &TExtendedButton::clicked, this, &TSearchPage::bnSearchTeamSelectClick);
        connect(g.List, &QListView::doubleClicked, this, &TSearchPage::bnSearchTeamSelectClick);
        connect(g.Filter, &QLineEdit::textChanged, this, [this] {
            showFiltered(team);
            selectFirstLine(team);
        });
    }
    enableGroup(g);
    return g;
}

std::optional<std::string> TSearchPage::askSearchText(const std::string& last) {
    const auto answer = askText_(fromStd(kSearchTextTitle), fromStd(kSearchTextPrompt), fromRecordText(last));
    if (!answer) return std::nullopt;
    // The names are Windows-1252: so is the text they are searched for.
    return recordTextOf(*answer);
}

template <typename Entry, typename Run>
void TSearchPage::search(Group& group, ResultList<Entry>& results, Run run) {
    const auto text = askSearchText(results.LastSearchText);
    if (!text) return;
    results.LastSearchText = *text;
    const std::optional<std::size_t> selected = selectedEntry(group);
    bool found = false;
    {
        // What the query box left is painted before the search holds the
        // window; nothing the user does is taken in meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        const Busy busy(bnSearchCancel);
        if (group.Clear->isChecked()) results.clear();
        Progress progress(*this);
        try {
            found = run(*text, progress);
        } catch (...) {
            // The entries found so far stay usable; the error is reported
            // by the program's error report.
            refill(group);
            throw;
        }
        refill(group);
        // The entry selected before stays selected; else the first line.
        int row = -1;
        if (selected && !group.Clear->isChecked()) {
            for (int r = 0; r < group.Model->rowCount(); ++r)
                if (group.Model->entryAt(r) == selected) row = r;
        }
        if (row >= 0) {
            group.List->setCurrentIndex(group.Model->index(row));
        } else {
            selectFirstLine(group);
        }
    }
    if (!found) {
        showMessage_(QMessageBox::Information, fromStd(kNotFoundTitle),
                     messageText(fillText(kNotFoundText, kNotFoundDetail)));
    }
}

void TSearchPage::bnSearchPlayerClick() {
    search(player, players_, [this](const std::string& text, SearchObserver& progress) {
        return searchPlayers(session_, text, players_, progress);
    });
}

void TSearchPage::bnSearchTeamClick() {
    search(team, teams_, [this](const std::string& text, SearchObserver& progress) {
        return searchTeams(session_, text, teams_, progress);
    });
}

void TSearchPage::refill(Group& group) {
    if (&group == &player) {
        playerFormat_ = session_.Settings.FormatName;
        playerOrder_ = sortedPlayerListOrder(players_.entries(), playerFormat_);
    } else {
        teamOrder_ = sortedListOrder(teams_.size(), [this](std::size_t i) { return teamListLine(teams_.entries()[i]); });
    }
    // A new list is shown whole.
    const QSignalBlocker quiet(group.Filter);
    group.Filter->clear();
    showFiltered(group);
    enableGroup(group);
}

void TSearchPage::showFiltered(Group& group) {
    const std::string filter = recordTextOf(group.Filter->text());
    if (&group == &player) {
        ListLineOf lineOf = [this](std::size_t i) { return playerListLine(players_.entries()[i], playerFormat_); };
        group.Model->setOrder(filteredListOrder(playerOrder_, filter, lineOf), lineOf,
                              [this](std::size_t i) { return playerResultHint(session_, players_.entries()[i]); });
    } else {
        ListLineOf lineOf = [this](std::size_t i) { return teamListLine(teams_.entries()[i]); };
        group.Model->setOrder(filteredListOrder(teamOrder_, filter, lineOf), lineOf,
                              [this](std::size_t i) { return teamResultHint(teams_.entries()[i]); });
    }
}

void TSearchPage::selectFirstLine(Group& group) {
    if (group.Model->rowCount() > 0) group.List->setCurrentIndex(group.Model->index(0));
}

void TSearchPage::enableGroup(Group& group) {
    const bool filled = (&group == &player ? players_.size() : teams_.size()) > 0;
    group.List->setEnabled(filled);
    group.Select->setEnabled(filled);
    group.Filter->setEnabled(filled);
}

std::optional<std::size_t> TSearchPage::selectedEntry(const Group& group) const {
    const QModelIndex current = group.List->currentIndex();
    if (!current.isValid()) return std::nullopt;
    return group.Model->entryAt(current.row());
}

void TSearchPage::bnSearchPlayerSelectClick() {
    const auto entry = selectedEntry(player);
    if (!entry || !selectPlayerResult(session_, players_.entries()[*entry])) return;
    if (playerSelected_) playerSelected_();
}

void TSearchPage::bnSearchTeamSelectClick() {
    const auto entry = selectedEntry(team);
    if (!entry || !selectTeamResult(session_, teams_.entries()[*entry])) return;
    if (teamSelected_) teamSelected_();
}

void TSearchPage::bnSearchCancelClick() {
    if (showPage_) showPage_(session_.Settings.DefaultPage == 0 ? 5 : 6);
}

bool TSearchPage::eventFilter(QObject* watched, QEvent* event) {
    // While a list has the focus its Select button answers Enter and is bold.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        TExtendedButton* select = watched == player.List ? player.Select : watched == team.List ? team.Select : nullptr;
        if (select != nullptr) {
            const bool in = event->type() == QEvent::FocusIn;
            select->setDefault(in);
            QFont font = select->font();
            font.setBold(in);
            select->setFont(font);
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velmora
