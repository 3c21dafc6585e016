// The search page on the offscreen platform over a demo slot: player and
// team searches against the core's own search, appending and clearing,
// "Not Found", the remembered text, the filter, Select and Cancel to the
// right editor, a search whose file turns unreadable part way, and the
// drawing of the result lines.

#include "ui/search_page.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QStyleFactory>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/extended_button.hpp"
#include "demo_window.hpp"
#include "model/player_model.hpp"
#include "records/record_files.hpp"
#include "records/text_encoding.hpp"
#include "ui/result_line_delegate.hpp"
#include "ui/window_look.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class SearchPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo_.open(scratch_.path(), {1, 600, 40, 7});
        if (HasFatalFailure()) return;
        window_ = demo_.Window.get();
        window_->setMessageShower([this](QMessageBox::Icon icon, const QString& title, const QString&) {
            boxes_.emplace_back(icon, title);
        });
        page().setTextAsker([this](const QString&, const QString&, const QString& offered) -> std::optional<QString> {
            offered_.push_back(offered);
            return answer_;
        });
    }
    TSearchPage& page() const { return window_->searchPage(); }
    Session& session() const { return window_->session(); }
    void click(TExtendedButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    void searchPlayers(const QString& text) {
        answer_ = text;
        click(page().player.Search);
    }
    std::vector<QString> lines(const TSearchPage::Group& g) const {
        std::vector<QString> out;
        for (int r = 0; r < g.Model->rowCount(); ++r) out.push_back(g.Model->index(r).data().toString());
        return out;
    }
    // What the core finds for the text, in file order.
    std::vector<PlayerResult> coreFinds(const std::string& text) {
        PlayerResultList list;
        SearchObserver quiet;
        (void)velmora::searchPlayers(session(), text, list, quiet);
        return list.entries();
    }

    testsupport::TempDir scratch_;
    testwindow::DemoWindow demo_;
    TVelmMain* window_ = nullptr;
    std::vector<std::pair<QMessageBox::Icon, QString>> boxes_;
    std::vector<QString> offered_;
    std::optional<QString> answer_;
};

TEST_F(SearchPageTest, PlayerSearchesListTheCoresFindsSortedAppendOrClearAndRememberTheirText) {
    // Two common words: the first letters of the first two players' surnames.
    const PlayerNames a = session().Files.readPlayerNames(session().PlayerIndex[0]);
    const std::string words = a.Surname.substr(0, 3) + ", " + a.FirstName.substr(0, 2);
    const std::vector<PlayerResult> expected = coreFinds(words);
    ASSERT_GT(expected.size(), 1u);

    TSearchPage::Group& g = page().player;
    EXPECT_FALSE(g.List->isEnabled());
    EXPECT_FALSE(g.Select->isEnabled());
    searchPlayers(QString::fromStdString(words));
    EXPECT_EQ(page().playerResults().entries(), expected);
    std::vector<QString> shown = lines(g);
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(),
                               [](const QString& x, const QString& y) { return x.toUpper() < y.toUpper(); }));
    EXPECT_TRUE(g.List->isEnabled());
    EXPECT_TRUE(g.Select->isEnabled());
    EXPECT_EQ(g.List->currentIndex().row(), 0);
    EXPECT_FALSE(page().pbSearchProgress->isVisible());
    EXPECT_TRUE(page().bnSearchCancel->isEnabled());
    EXPECT_TRUE(boxes_.empty());

    // Unchecked: the same search again lists every match twice; the last
    // text is offered.
    g.Clear->setChecked(false);
    searchPlayers(QString::fromStdString(words));
    EXPECT_EQ(offered_.back(), QString::fromStdString(words));
    EXPECT_EQ(g.Model->rowCount(), static_cast<int>(2 * expected.size()));

    // Nothing found keeps the old lines and Select enabled.
    searchPlayers(QStringLiteral("qqqzzzxx"));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], std::make_pair(QMessageBox::Information, QStringLiteral("Not Found")));
    EXPECT_EQ(g.Model->rowCount(), static_cast<int>(2 * expected.size()));
    EXPECT_TRUE(g.Select->isEnabled());

    // The filter narrows the filled list as the user types, and back.
    const QString first = lines(g).front();
    QTest::keyClicks(g.Filter, first);
    EXPECT_GE(g.Model->rowCount(), 2);
    EXPECT_LT(g.Model->rowCount(), static_cast<int>(2 * expected.size()));
    for (const QString& line : lines(g)) EXPECT_TRUE(line.contains(first, Qt::CaseInsensitive)) << line.toStdString();
    g.Filter->clear();
    EXPECT_EQ(g.Model->rowCount(), static_cast<int>(2 * expected.size()));

    // Checked again: a new search starts a new list; a cancelled query does nothing.
    g.Clear->setChecked(true);
    searchPlayers(QString::fromStdString(a.Surname));
    EXPECT_EQ(page().playerResults().entries(), coreFinds(a.Surname));
    answer_.reset();
    click(g.Search);
    EXPECT_EQ(page().playerResults().entries(), coreFinds(a.Surname));
}

// Lines of the same name are told apart: each result's hint, also drawn
// dimmed beside its line, is its club and record number (a team's number).
TEST_F(SearchPageTest, ResultsOfTheSameNameAreToldApartByClubAndNumber) {
    const PlayerNames a = session().Files.readPlayerNames(session().PlayerIndex[0]);
    searchPlayers(QString::fromStdString(a.Surname));
    TSearchPage::Group& g = page().player;
    ASSERT_GT(g.Model->rowCount(), 0);
    std::set<QString> hints;
    for (int r = 0; r < g.Model->rowCount(); ++r) {
        const std::size_t entry = *g.Model->entryAt(r);
        const PlayerResult& found = page().playerResults().entries()[entry];
        const PlayerData data = [&] {
            TPlayerRecord record;
            EXPECT_TRUE(session().Files.readPlayer(session().PlayerIndex[static_cast<std::size_t>(found.Number - 1)], record));
            return record.Data;
        }();
        const QString club =
            QString::fromStdString(cp1252ToUtf8(teamLabel(session().teamNames(), get(data, PlayerField::ClubTeam))));
        const QString hint = g.Model->index(r).data(Qt::ToolTipRole).toString();
        EXPECT_EQ(hint, QStringLiteral("player ") + QString::number(found.Number) + QStringLiteral(", ") + club);
        hints.insert(hint);
    }
    EXPECT_EQ(hints.size(), static_cast<std::size_t>(g.Model->rowCount()));  // every line its own

    answer_ = QString::fromStdString(cp1252ToUtf8(session().Files.readTeamNames(session().TeamIndex[0]).TeamName));
    click(page().team.Search);
    ASSERT_GT(page().team.Model->rowCount(), 0);
    const std::size_t team = *page().team.Model->entryAt(0);
    EXPECT_EQ(page().team.Model->index(0).data(Qt::ToolTipRole).toString(),
              QStringLiteral("team ") + QString::number(page().teamResults().entries()[team].Number));
}

TEST_F(SearchPageTest, SelectShowsTheRecordOnItsEditorAndCancelReturnsToTheEditorLeft) {
    // From the team editor: Cancel goes back there.
    session().Settings.DefaultPage = 1;
    window_->showPage(4);
    click(page().bnSearchCancel);
    EXPECT_EQ(window_->currentPage(), 6);

    // A team search: Select shows the chosen team, DefaultPage 1.
    answer_ = QStringLiteral("a");
    click(page().team.Search);
    ASSERT_GT(page().team.Model->rowCount(), 1);
    page().team.List->setCurrentIndex(page().team.Model->index(1));
    const TeamResult& team = page().teamResults().entries()[*page().team.Model->entryAt(1)];
    session().Settings.DefaultPage = 0;
    click(page().team.Select);
    EXPECT_EQ(window_->currentPage(), 6);
    EXPECT_EQ(session().CurrentTeamNo, team.Number);
    EXPECT_EQ(session().Settings.DefaultPage, 1);

    // A double click on a player line shows him on the player editor.
    window_->showPage(4);
    searchPlayers(QStringLiteral("e"));
    ASSERT_GT(page().player.Model->rowCount(), 2);
    const QModelIndex third = page().player.Model->index(2);
    const PlayerResult& player = page().playerResults().entries()[*page().player.Model->entryAt(2)];
    QListView* list = page().player.List;
    list->scrollTo(third);
    const QPoint at = list->visualRect(third).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(window_->currentPage(), 5);
    EXPECT_EQ(session().CurrentPlayerNo, player.Number);
    EXPECT_EQ(session().Settings.DefaultPage, 0);
}

TEST_F(SearchPageTest, AFileThatTurnsUnreadableStopsTheSearchKeepingWhatWasFound) {
    // The player file loses its second half after the slot was indexed.
    const fs::path file = session().slotFile(kPlayerFilePrefix);
    const auto middle = session().PlayerIndex[session().PlayerIndex.size() / 2].RecordStart;
    fs::resize_file(file, static_cast<std::uintmax_t>(middle));
    answer_ = QStringLiteral("a, e");
    EXPECT_THROW(page().bnSearchPlayerClick(), RecordIoError);
    const std::size_t kept = page().playerResults().size();
    EXPECT_GT(kept, 0u);
    EXPECT_EQ(page().player.Model->rowCount(), static_cast<int>(kept));
    EXPECT_TRUE(page().player.Select->isEnabled());
    EXPECT_FALSE(page().pbSearchProgress->isVisible());
    EXPECT_TRUE(page().bnSearchCancel->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}


// A result row as the style's own item drawing draws its line, with the
// hint beside it: dimmed, against the right edge, cut with "..." where it
// does not fit and left out where not even "..." fits.
class StyleDrawnRow final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const QString hint = index.data(Qt::ToolTipRole).toString();
        if (hint.isEmpty()) return;
        const QFontMetrics metrics(option.font);
        const QRect area = option.rect.adjusted(4, 0, -4, 0);
        const int room = area.width() - metrics.horizontalAdvance(index.data().toString()) - 16;
        if (room < metrics.horizontalAdvance(QStringLiteral("..."))) return;
        QColor dimmed =
            option.palette.color((option.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);
        dimmed.setAlphaF(0.55f);
        painter->setPen(dimmed);
        painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, metrics.elidedText(hint, Qt::ElideRight, room));
    }
};

// A list view that hands out the option it paints its items with.
class ItemView final : public QListView {
public:
    QStyleOptionViewItem itemOption() const {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        return option;
    }
};

QImage drawnRow(const QStyledItemDelegate& delegate, const QStyleOptionViewItem& option, const QModelIndex& index) {
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 250, 240));
    QPainter painter(&image);
    painter.setFont(option.font);  // as a view's painter starts
    delegate.paint(&painter, option, index);
    return image;
}

// The rows draw the very pixels of the style's item and the hint, at every
// width from one where nothing fits to one where all does, in every state
// of a row, in the window's font and the system's, under each style whose
// item drawing the rows draw themselves and one they leave to the style.
TEST(ResultLineDelegateTest, RowsDrawWhatTheStyleDrawsForTheLineAndTheHintBesideIt) {
    struct Row {
        const char* Line;
        const char* Hint;
    };
    const Row rows[] = {
        {"Ulf Jensen", "player 1234, Ashborough Utd"},
        {"\xC3\x89mile \xC3\x96lund-Zola", "player 7, Unknown"},
        {"Mario Elgersen  ", "team 12"},
        {"Wolfeschlegelsteinhausenbergerdorff, Hubert Blaine", "player 40000, Ashborough Utd"},
        {"Ann Lee", ""},
        {"", "player 3, Unknown"},
        {"Two\nlines", "player 5, Unknown"},
        {"Bo Ek", "player 9, Ash & Hove "},
        {"Al Sim", "player 10,\tTabbed"},
    };
    QStandardItemModel model;
    for (const Row& row : rows) {
        auto* item = new QStandardItem(QString::fromUtf8(row.Line));
        item->setToolTip(QString::fromUtf8(row.Hint));
        model.appendRow(item);
    }
    // Where the hint is cut or left out depends on the widths of the texts
    // alone: two states are drawn at every width, the others at a few.
    struct State {
        const char* Name;
        QStyle::State Flags;
        bool EveryWidth;
    };
    const QStyle::State shown = QStyle::State_Enabled | QStyle::State_Active;
    const State states[] = {
        {"plain", shown, true},
        {"selected and current, the list focused", shown | QStyle::State_Selected | QStyle::State_HasFocus, true},
        {"selected", shown | QStyle::State_Selected, false},
        {"current, the list focused", shown | QStyle::State_HasFocus, false},
        {"selected, the window inactive", QStyle::State_Enabled | QStyle::State_Selected, false},
        {"the list disabled", QStyle::State_None, false},
    };
    const ResultLineDelegate rowDrawing;
    const StyleDrawnRow styleDrawing;
    std::vector<std::pair<std::string, std::unique_ptr<QStyle>>> styles;
    styles.emplace_back("Fusion", QStyleFactory::create(QStringLiteral("Fusion")));
    styles.emplace_back("Windows", QStyleFactory::create(QStringLiteral("Windows")));
    styles.emplace_back("Fusion behind a proxy", std::make_unique<QProxyStyle>(QStyleFactory::create(QStringLiteral("Fusion"))));
    for (const auto& [styleName, style] : styles) {
        ASSERT_NE(style, nullptr) << styleName;
        for (const QFont& font : {QApplication::font(), designFont(kDesignFontPixels)}) {
            ItemView view;
            view.setStyle(style.get());
            view.setFont(font);
            view.setModel(&model);
            const int height = styleDrawing.sizeHint(view.itemOption(), model.index(0, 0)).height();
            int mismatches = 0;
            for (int r = 0; r < model.rowCount(); ++r) {
                for (const State& state : states) {
                    for (int width = 40; width <= 300 && mismatches < 5; width += state.EveryWidth ? 1 : 65) {
                        view.setEnabled(state.Flags != QStyle::State_None);
                        QStyleOptionViewItem option = view.itemOption();
                        option.state = state.Flags;
                        option.palette.setCurrentColorGroup(view.isEnabled() ? QPalette::Normal : QPalette::Disabled);
                        option.rect = QRect(0, 0, width, height);
                        const QModelIndex index = model.index(r, 0);
                        if (drawnRow(rowDrawing, option, index) != drawnRow(styleDrawing, option, index)) {
                            ADD_FAILURE() << styleName << ", " << font.family().toStdString() << ": row " << r
                                          << ", " << state.Name << ", " << width << " wide";
                            ++mismatches;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace velmora
