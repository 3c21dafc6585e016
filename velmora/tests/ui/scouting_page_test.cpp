// The scouting page on the offscreen platform over a demo slot, against the
// command line run on the same folder: the rows a filter shows and their
// cells, sorting by a number and by a name, an invalid filter, Enter to the
// player page and back, Export..., Change... through the Change dialog, and
// the stored filter, columns and sort.

#include "ui/scouting_page.hpp"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "controls/extended_button.hpp"
#include "demo_window.hpp"
#include "model/player_model.hpp"
#include "records/record_files.hpp"
#include "records/text_encoding.hpp"
#include "run_command.hpp"
#include "ui/batch_change_dialog.hpp"
#include "ui/player_page.hpp"
#include "ui/value_cell_label.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Accepts both line endings: "a\r\nb\r\n" gives "a" and "b", with no empty line at the end,
// because getline stops once nothing follows the last newline.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Empty fields are kept, so columns stay in place: "a", tab, tab, "b" gives three fields, the
// second empty. An empty line gives one empty field, so the result has at least one entry.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', from);
        fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos) return fields;
        from = tab + 1;
    }
}

// One CSV line's fields as written (quotes kept), split at the commas
// outside quotes.
std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

// What the page shows is checked against the command line's answers over the same folder, so the
// tests hold few fixed player values. Message boxes of the window and of the page both end up in
// `boxes_`.
class ScoutingPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        demo_.open(scratch_.path(), {1, 600, 40, 7});
        // A failed ASSERT inside demo_.open() returns only from that function, so SetUp has to
        // look for it before using the window.
        if (HasFatalFailure()) return;
        window_ = demo_.Window.get();
        window_->setMessageShower([this](QMessageBox::Icon icon, const QString&, const QString& text) {
            boxes_.emplace_back(icon, text);
        });
        // Must come before page() is first used, as page() dereferences this pointer.
        ASSERT_NE(window_->scoutingPage(), nullptr);
        page().setMessageShower([this](QMessageBox::Icon icon, const QString&, const QString& text) {
            boxes_.emplace_back(icon, text);
        });
    }
    TScoutingPage& page() const { return *window_->scoutingPage(); }
    Session& session() const { return window_->session(); }
    void click(TExtendedButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
    void scout() {
        QTest::keyClick(window_, Qt::Key_K, Qt::ControlModifier);
        ASSERT_EQ(window_->currentPage(), 8);
    }
    // Calls applyFilter() at once instead of waiting for the pause after typing, so the rows can
    // be checked on the next line.
    void filter(const QString& text) {
        page().edScoutFilter->setText(text);
        page().applyFilter();
    }
    // Player numbers in the order of the table's rows, so comparing with a query checks the sort
    // as well as the filter.
    [[nodiscard]] std::vector<std::int32_t> shown() const { return page().model->rows(); }

    // The words are put in front of `args`, giving: timeout 60 env VELMORA_SETTINGS=... then the
    // program, the folder, slot 1 and the command. A hung run is ended after 60 seconds, and the
    // settings file is separate from the window's velmora.ini.
    testsupport::CommandResult cli(std::vector<std::string> args) const {
        args.insert(args.begin(), {"60", "env", "VELMORA_SETTINGS=" + (scratch_ / "cli.ini").string(), VELMORA_CLI,
                                   "--game", demo_.Game.string(), "--slot", "1"});
        return testsupport::runCommand("timeout", args);
    }
    // The rows of a query as tab-separated fields, header first.
    std::vector<std::vector<std::string>> query(const std::string& sql) const {
        const auto r = cli({"query", sql, "--format", "tsv"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::vector<std::string>> rows;
        for (const std::string& line : splitLines(r.out)) rows.push_back(splitTabs(line));
        return rows;
    }
    // Row 0 is the header and is passed over. The query must select the number as its first
    // column, since only that field is read.
    std::vector<std::int32_t> queryNumbers(const std::string& sql) const {
        std::vector<std::int32_t> numbers;
        const auto rows = query(sql);
        for (std::size_t i = 1; i < rows.size(); ++i) numbers.push_back(std::stoi(rows[i][0]));
        return numbers;
    }
    // Clicks the middle of the header section, so a section starting at 200 and 80 wide is clicked
    // at 240, away from the edges where a drag resizes it. Calling this again for the same column
    // reverses the sort.
    void sortBy(const QString& column) {
        QHeaderView* header = page().tvScoutPlayers->horizontalHeader();
        for (int c = 0; c < page().model->columnCount(); ++c) {
            if (page().model->headerData(c, Qt::Horizontal).toString() != column) continue;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
            return;
        }
        ADD_FAILURE() << "no column " << column.toStdString();
    }
    int selectedRow() const { return page().tvScoutPlayers->currentIndex().row(); }
    // A click on a row, as the user makes it (Ctrl adds it to the selection).
    void clickRow(int row, Qt::KeyboardModifiers keys = {}) {
        QTableView* table = page().tvScoutPlayers;
        // Scrolls first, since a row out of view has no place inside the viewport where a click
        // could land.
        table->scrollTo(page().model->index(row, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, keys, table->visualRect(page().model->index(row, 1)).center());
    }
    int columnOf(const QString& name) const {
        for (int c = 0; c < page().model->columnCount(); ++c)
            if (page().model->headerData(c, Qt::Horizontal).toString() == name) return c;
        ADD_FAILURE() << "no column " << name.toStdString();
        // Column 0 keeps the caller's index usable after the failure has been recorded.
        return 0;
    }
    // The value the table shows for player `number` in column `name`.
    int shownValue(std::int32_t number, const QString& name) const {
        // rowOf() gives -1 for a player the filter leaves out, which the check turns into a
        // message naming him.
        const int row = page().model->rowOf(number);
        EXPECT_GE(row, 0) << "player " << number << " is not shown";
        return page().model->index(row, columnOf(name)).data().toInt();
    }
    std::vector<std::int32_t> selectedPlayers() const {
        // With nothing selected, Change... acts on all shown rows, so an empty selection is
        // answered here and not taken from chosenPlayers(). The numbers are sorted because the
        // order of the clicks does not matter to the tests.
        if (!page().tvScoutPlayers->selectionModel()->hasSelection()) return {};
        std::vector<std::int32_t> numbers = page().chosenPlayers();
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
    // `kind` 0 sets the field to the value and 1 adds the value to it. The edit is cleared first
    // because keyClicks types into whatever text is there, and typing reaches the dialog as a
    // user's input would.
    static void choose(TBatchChangeDialog& d, const QString& field, int kind, const QString& value) {
        d.fieldChoice()->setCurrentText(field);
        d.kindChoice()->setCurrentIndex(kind);
        d.valueEdit()->clear();
        QTest::keyClicks(d.valueEdit(), value);
    }

    // Declared before `demo_`, so the window is destroyed before the folder its files are in.
    testsupport::TempDir scratch_;
    testwindow::DemoWindow demo_;
    TVelmMain* window_ = nullptr;
    std::vector<std::pair<QMessageBox::Icon, QString>> boxes_;
};

TEST_F(ScoutingPageTest, FiltersShowTheRowsAndCellsTheQueryGives) {
    scout();
    EXPECT_EQ(page().model->rowCount(), static_cast<int>(session().PlayerIndex.size()));
    EXPECT_EQ(page().lbScoutCount->text(), QStringLiteral("600 of 600 players shown"));
    // These have to be the page's default columns after the name, in the same order, because cells
    // are compared by position.
    const std::string shownColumns = "Age, PositionText, Club, Nation, Ability, Potential, AskingPrice, "
                                     "Contract_Wages, Contract_ExpiryYear";
    // The last condition matches nobody: the query then gives its header alone, and 0 shown rows
    // plus 1 still equals the expected size.
    for (const std::string where : {"Age <= 21 AND Ability >= 100", "PositionFlags LIKE '%Defender%'",
                                    "AskingPriceText = 'Free' OR Club LIKE 'A%'", "Ability > 1000"}) {
        SCOPED_TRACE(where);
        filter(QString::fromStdString(where));
        EXPECT_FALSE(page().lbScoutFilterMessage->isVisible());
        const auto expected = query("SELECT Number, " + shownColumns + " FROM players WHERE " + where);
        // Fatal, because the loop below indexes `expected` by the shown rows; the 1 is the query's
        // header line.
        ASSERT_EQ(shown().size() + 1, expected.size());
        for (std::size_t r = 0; r < shown().size(); ++r) {
            EXPECT_EQ(std::to_string(shown()[r]), expected[r + 1][0]);
            // Column 0 is the name; the others are the query's columns.
            for (int c = 1; c < page().model->columnCount(); ++c)
                ASSERT_EQ(page().model->index(static_cast<int>(r), c).data().toString().toStdString(),
                          expected[r + 1][static_cast<std::size_t>(c)])
                    << "row " << r << ", column " << c;
        }
        EXPECT_EQ(page().lbScoutCount->text(), QStringLiteral("%1 of 600 players shown").arg(shown().size()));
    }
    // Typing is applied once it pauses.
    page().edScoutFilter->clear();
    QTest::keyClicks(page().edScoutFilter, QStringLiteral("Number < 4"));
    EXPECT_EQ(shown().size(), 0u);  // nothing yet: applyFilter ran last on "Ability > 1000"
    // Keeps the event loop running until the rows match or the wait runs out, so the test does not
    // depend on the exact length of the pause.
    QTRY_COMPARE(shown(), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(ScoutingPageTest, QuickFiltersWriteTheirClausesIntoTheLine) {
    scout();
    page().edScoutFilter->setText(QStringLiteral("Potential > 120"));
    // Each control handles its own clause and joins it to the line with AND. The typed "Potential
    // > 120" belongs to none of them and must stay in front unchanged.
    page().edScoutMaxAge->setValue(21);
    page().cbScoutPosition->setCurrentText(QStringLiteral("Defender"));
    page().edScoutMinAbility->setValue(90);
    page().edScoutMaxPrice->setValue(500000);
    page().cbScoutFreeAgents->setChecked(true);
    EXPECT_EQ(page().edScoutFilter->text(),
              QStringLiteral("Potential > 120 AND Age <= 21 AND PositionFlags LIKE '%Defender%' AND Ability >= 90 AND "
                             "AskingPrice <= 500000 AND AskingPriceText = 'Free'"));
    // A changed limit replaces its clause; "any" takes it away.
    page().edScoutMaxAge->setValue(25);
    // Index 0 is "any". In the text expected below, the age clause has moved to the end: the old
    // "Age <= 21" was taken out and "Age <= 25" added after the clauses that remained.
    page().cbScoutPosition->setCurrentIndex(0);
    page().cbScoutFreeAgents->setChecked(false);
    EXPECT_EQ(page().edScoutFilter->text(),
              QStringLiteral("Potential > 120 AND Ability >= 90 AND AskingPrice <= 500000 AND Age <= 25"));
    page().applyFilter();
    // Runs the composed line through the command line too, which shows that it is a valid
    // condition and not just the expected text.
    EXPECT_EQ(shown(), queryNumbers("SELECT Number FROM players WHERE " + page().edScoutFilter->text().toStdString()));
}

TEST_F(ScoutingPageTest, HeaderClicksSortNumbersAsNumbersAndNamesByTheNameFormat) {
    // Set before the page is opened, so the names are built and sorted in format 1, the same one
    // the expected list uses below.
    session().Settings.FormatName = 1;
    scout();
    filter(QStringLiteral("Number <= 300"));
    // Select a player, so the sort must keep him selected.
    page().tvScoutPlayers->selectRow(41);
    // The player's number is kept and not his row, because sorting moves him to another row and
    // the selection has to follow him.
    const std::int32_t chosen = shown()[41];

    sortBy(QStringLiteral("AskingPrice"));
    EXPECT_EQ(shown(), queryNumbers("SELECT Number FROM players WHERE Number <= 300 ORDER BY AskingPrice, Number"));
    EXPECT_EQ(shown()[static_cast<std::size_t>(selectedRow())], chosen);
    sortBy(QStringLiteral("AskingPrice"));
    // The second click reverses the price only. Players with equal prices stay in ascending order
    // of number, as the query's plain "Number" after DESC requires.
    EXPECT_EQ(shown(), queryNumbers("SELECT Number FROM players WHERE Number <= 300 ORDER BY AskingPrice DESC, Number"));
    EXPECT_EQ(shown()[static_cast<std::size_t>(selectedRow())], chosen);

    sortBy(QStringLiteral("Name"));
    std::vector<std::pair<std::string, std::int32_t>> names;
    for (std::int32_t n = 1; n <= 300; ++n) {
        // Players are numbered from 1 and PlayerIndex from 0, so player 1 is entry 0.
        const PlayerNames p = session().Files.readPlayerNames(session().PlayerIndex[static_cast<std::size_t>(n - 1)]);
        std::string line = cp1252ToUtf8(formatName(p.FirstName, p.Surname, 1));
        // Folds case so that the expected order ignores it. The cast to unsigned char is needed
        // because toupper is undefined for negative values, which bytes above 0x7F are where char
        // is signed.
        for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        names.emplace_back(line, n);
    }
    // Pairs compare by name and then by number, which gives players of the same name the order the
    // table must show.
    std::sort(names.begin(), names.end());
    std::vector<std::int32_t> byName;
    for (const auto& entry : names) byName.push_back(entry.second);
    EXPECT_EQ(shown(), byName);
    EXPECT_EQ(page().model->index(0, 0).data().toString().toStdString(),
              cp1252ToUtf8(formatName(session().Files.readPlayerNames(session().PlayerIndex[byName[0] - 1]).FirstName,
                                      session().Files.readPlayerNames(session().PlayerIndex[byName[0] - 1]).Surname, 1)));
    // A new filter keeps the sort.
    filter(QStringLiteral("Number <= 100"));
    // Starts at 1 so that row i - 1 exists. Equal neighbours are allowed, as two players can share
    // a name.
    for (std::size_t i = 1; i < shown().size(); ++i)
        EXPECT_LE(page().model->index(static_cast<int>(i - 1), 0).data().toString().toUpper(),
                  page().model->index(static_cast<int>(i), 0).data().toString().toUpper());
}

TEST_F(ScoutingPageTest, AnInvalidFilterKeepsTheLastResultAndShowsSqlitesMessage) {
    scout();
    filter(QStringLiteral("Age < 25"));
    const std::vector<std::int32_t> good = shown();
    // If the good filter showed nobody, an emptied table would look the same as one that kept its
    // rows.
    ASSERT_FALSE(good.empty());
    // The messages are SQLite's own wording. The filter has to be one expression, so a bracket
    // closing more than it opened or a second statement is a syntax error, and load_extension is
    // refused by name before it could run.
    const struct {
        const char* Filter;
        const char* Message;
    } cases[] = {
        {"Agee < 25", "no such column: Agee"},
        {"Age <<< 25", "near \"<\": syntax error"},
        {"Age < 25) UNION SELECT 5 --", "near \")\": syntax error"},  // cannot reach past its WHERE
        {"Age < 25; DROP TABLE players", "near \";\": syntax error"},
        {"load_extension('x') = 1", "not authorized to use function: load_extension"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Filter);
        filter(QString::fromLatin1(c.Filter));
        EXPECT_EQ(shown(), good);
        EXPECT_TRUE(page().lbScoutFilterMessage->isVisible());
        EXPECT_EQ(page().lbScoutFilterMessage->text().toStdString(), c.Message);
        // The line still holds the bad text, but the applied filter stays the last one that
        // worked, matching the rows still shown.
        EXPECT_EQ(page().appliedFilter(), "Age < 25");
    }
    filter(QStringLiteral("Age >= 25"));
    EXPECT_FALSE(page().lbScoutFilterMessage->isVisible());
    EXPECT_EQ(shown(), queryNumbers("SELECT Number FROM players WHERE Age >= 25"));
}

TEST_F(ScoutingPageTest, EnterShowsThePlayerAndComingBackKeepsFilterSortAndSelection) {
    scout();
    filter(QStringLiteral("Ability >= 80"));
    sortBy(QStringLiteral("Ability"));
    page().tvScoutPlayers->setFocus();
    // Row 5 is checked again after coming back. The whole list is kept in `before` as well, so a
    // changed order cannot pass unseen.
    page().tvScoutPlayers->selectRow(5);
    const std::int32_t chosen = shown()[5];
    const std::vector<std::int32_t> before = shown();
    QTest::keyClick(page().tvScoutPlayers, Qt::Key_Return);
    EXPECT_EQ(window_->currentPage(), 5);
    EXPECT_EQ(session().CurrentPlayerNo, chosen);
    // The demo stored 0 as the start page; going through the scouting page must leave that setting
    // alone.
    EXPECT_EQ(session().Settings.DefaultPage, 0);

    QTest::keyClick(window_, Qt::Key_K, Qt::AltModifier);
    ASSERT_EQ(window_->currentPage(), 8);
    EXPECT_EQ(page().edScoutFilter->text(), QStringLiteral("Ability >= 80"));
    EXPECT_EQ(shown(), before);
    EXPECT_EQ(selectedRow(), 5);
    // A double click opens a player too.
    const QRect cell = page().tvScoutPlayers->visualRect(page().model->index(2, 1));
    // Both clicks go to the middle of the same cell in row 2, so the player opened must be
    // before[2].
    QTest::mouseClick(page().tvScoutPlayers->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(page().tvScoutPlayers->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(window_->currentPage(), 5);
    EXPECT_EQ(session().CurrentPlayerNo, before[2]);
}

TEST_F(ScoutingPageTest, ChangeActsOnTheSelectedRowsAndTheTableShowsWhatItWrote) {
    scout();
    filter(QStringLiteral("Ability <= 150"));
    sortBy(QStringLiteral("Ability"));
    const std::size_t shownBefore = shown().size();
    // Rows 1, 3 and 4 are not all neighbours, so a change applied to the range from first to last
    // would also hit row 2 and be noticed.
    clickRow(1);
    clickRow(3, Qt::ControlModifier);
    clickRow(4, Qt::ControlModifier);
    const std::vector<std::int32_t> chosen = selectedPlayers();
    ASSERT_EQ(chosen.size(), 3u);
    std::map<std::int32_t, int> ability;
    for (const std::int32_t n : chosen) ability[n] = shownValue(n, QStringLiteral("Ability"));
    // Nothing is unsaved in this test, so a question here is a failure. Returning false would then
    // also stop the change.
    page().setUnsavedAsker([](const QString& text) {
        ADD_FAILURE() << "asked " << text.toStdString();
        return false;
    });

    int runs = 0;
    // The runner stands in for showing the dialog to a user: it gets the dialog the page has
    // prepared and works its controls directly.
    page().setBatchDialogRunner([&](TBatchChangeDialog& d) {
        ++runs;
        EXPECT_EQ(d.countLabel()->text(), QStringLiteral("Change 3 players: choose the field and the value."));
        choose(d, QStringLiteral("Ability"), 1, QStringLiteral("5"));
        // The preview: one line a player, in the table's order of numbers given.
        EXPECT_EQ(d.countLabel()->text(), QStringLiteral("Change 3 players: 3 change."));
        ASSERT_EQ(d.previewList()->count(), 3);
        for (int i = 0; i < 3; ++i) {
            const QString line = d.previewList()->item(i)->text();
            // A preview line begins with the player's number, followed by a space, so the first
            // section is looked up in the values noted before the change. A player at 80 must read
            // "Ability 80 to 85".
            const std::int32_t n = line.section(QLatin1Char(' '), 0, 0).toInt();
            ASSERT_EQ(ability.count(n), 1u) << line.toStdString();
            EXPECT_TRUE(line.endsWith(QStringLiteral(": Ability %1 to %2").arg(ability[n]).arg(ability[n] + 5)))
                << line.toStdString();
        }
        EXPECT_EQ(d.questionLabel()->text(), QStringLiteral("Add 5 to Ability for 3 players?"));
        QTest::mouseClick(d.yesButton(), Qt::LeftButton);
        // An ASSERT in this lambda leaves only the lambda, so the test goes on after it with the
        // failure recorded.
        ASSERT_TRUE(d.result());
        EXPECT_EQ(d.countLabel()->text(), QStringLiteral("Changed 3 players."));
        QTest::mouseClick(d.noButton(), Qt::LeftButton);  // Close
    });
    click(page().bnScoutChange);
    // The checks inside the runner count only if it ran, so a page that opened no dialog has to
    // fail here.
    ASSERT_EQ(runs, 1);
    // The table shows the values written, still sorted by them, with the
    // same players selected.
    std::string numbers;
    // Builds the list for the IN clause, such as "4, 9, 17", while checking the table's own cells.
    for (const std::int32_t n : chosen) {
        EXPECT_EQ(shownValue(n, QStringLiteral("Ability")), ability[n] + 5) << "player " << n;
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
    }
    EXPECT_EQ(selectedPlayers(), chosen);
    // The rows chosen were near the low end of the sort, but adding 5 can still move them past
    // others. The page has to sort again to agree with this query.
    EXPECT_EQ(shown(), queryNumbers("SELECT Number FROM players WHERE Ability <= 150 ORDER BY Ability, Number"));
    const auto written = query("SELECT Number, Ability FROM players WHERE Number IN (" + numbers + ") ORDER BY Number");
    // Three players and the header line.
    ASSERT_EQ(written.size(), 4u);
    for (std::size_t i = 1; i < written.size(); ++i)
        EXPECT_EQ(std::stoi(written[i][1]), ability[std::stoi(written[i][0])] + 5) << written[i][0];

    // A change that takes the players out of the filter takes them out of
    // the table and the count.
    page().setBatchDialogRunner([&](TBatchChangeDialog& d) {
        ++runs;
        // Kind 0 sets the value outright. With 190 the players no longer meet "Ability <= 150", so
        // they must leave the table without the filter being applied again by the test.
        choose(d, QStringLiteral("Ability"), 0, QStringLiteral("190"));
        QTest::mouseClick(d.yesButton(), Qt::LeftButton);
        ASSERT_TRUE(d.result());
    });
    click(page().bnScoutChange);
    ASSERT_EQ(runs, 2);
    for (const std::int32_t n : chosen) EXPECT_EQ(page().model->rowOf(n), -1) << "player " << n;
    EXPECT_EQ(shown().size(), shownBefore - 3);
    EXPECT_EQ(page().lbScoutCount->text(), QStringLiteral("%1 of 600 players shown").arg(shownBefore - 3));
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScoutingPageTest, ChangeWithNoRowSelectedActsOnEveryShownRow) {
    scout();
    filter(QStringLiteral("Number <= 20"));
    // Makes sure no row is selected, so the 20 in the dialog can only stand for the shown rows.
    page().tvScoutPlayers->clearSelection();
    int runs = 0;
    page().setBatchDialogRunner([&](TBatchChangeDialog& d) {
        ++runs;
        EXPECT_EQ(d.countLabel()->text(), QStringLiteral("Change 20 players: choose the field and the value."));
        choose(d, QStringLiteral("Happiness"), 0, QStringLiteral("99"));
        QTest::mouseClick(d.yesButton(), Qt::LeftButton);
        ASSERT_TRUE(d.result());
        // A player who already had 99 counts as unchanged, so only the sum of the two is sure to
        // be 20.
        EXPECT_EQ(d.result()->Changed.size() + d.result()->Unchanged, 20u);
    });
    const std::string others = "SELECT Number, Happiness FROM players WHERE Number > 20";
    // The same query is run before and after: the 580 players outside the filter must come back
    // with the same values.
    const auto othersBefore = query(others);
    QTest::keyClick(window_, Qt::Key_C, Qt::AltModifier);
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(queryNumbers("SELECT Number FROM players WHERE Number <= 20 AND Happiness = 99").size(), 20u);
    EXPECT_EQ(query(others), othersBefore) << "a player not shown was changed";

    // No row shown: nothing to change.
    filter(QStringLiteral("Number < 0"));
    // With no rows shown, neither the shortcut nor the mouse may open the dialog, so `runs` stays
    // at 1. The next filter shows one row and must enable the button again.
    EXPECT_FALSE(page().bnScoutChange->isEnabled());
    QTest::keyClick(window_, Qt::Key_C, Qt::AltModifier);
    click(page().bnScoutChange);
    EXPECT_EQ(runs, 1);
    filter(QStringLiteral("Number = 1"));
    EXPECT_TRUE(page().bnScoutChange->isEnabled());
}

TEST_F(ScoutingPageTest, ChangeAsksFirstWhenThePlayerPagesPlayerHasUnsavedChanges) {
    // An edit on the player page, not saved.
    const std::int32_t player = session().CurrentPlayerNo;
    const int bans = session().OriginalPlayer.Data[PlayerField::DomesticBans.Offset];
    const int abilityBefore = get(session().OriginalPlayer.Data, PlayerField::Ability);
    // The batch below adds 1 to this player, so his ability must start under 200 to leave room for
    // it.
    ASSERT_LT(abilityBefore, 200);
    const QString typed = QString::number(bans + 1);
    // Typing through the cell sets PlayerChanged by the page's own path; the check after it makes
    // sure the edit really is pending before the questions begin.
    ASSERT_TRUE(window_->playerPage().cell("lbPlayerDBans")->typeValue(typed));
    ASSERT_TRUE(session().PlayerChanged);
    const QString name = QString::fromStdString(
        cp1252ToUtf8(fullPlayerName(session().CurrentPlayer.FirstName, session().CurrentPlayer.Surname)));
    scout();
    filter(QStringLiteral("Number <= 10"));
    clickRow(page().model->rowOf(player));
    // Picks a second player who is not the edited one: player 2 if he is player 1, else player 1.
    // Both numbers lie within the filter.
    clickRow(page().model->rowOf(player == 1 ? 2 : 1), Qt::ControlModifier);

    // Declining must come first: it leaves the edit pending, so the second pass starts from the
    // same state. Accepting drops the edit and could not be followed by another question.
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "dropping the edit" : "keeping it");
        const auto files = testwindow::folderBytes(demo_.Game);
        std::vector<QString> asked;
        page().setUnsavedAsker([&](const QString& text) {
            asked.push_back(text);
            return goOn;
        });
        // Stays false if the dialog is not run at all, which is what declining the question must
        // lead to.
        bool written = false;
        page().setBatchDialogRunner([&](TBatchChangeDialog& d) {
            choose(d, QStringLiteral("Ability"), 1, QStringLiteral("1"));
            QTest::mouseClick(d.yesButton(), Qt::LeftButton);
            written = d.result().has_value();
            QTest::mouseClick(d.noButton(), Qt::LeftButton);
        });
        click(page().bnScoutChange);
        EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("Drop the unsaved changes to %1 and change the players?").arg(name)});
        EXPECT_EQ(written, goOn);
        EXPECT_EQ(window_->currentPage(), 8);
        if (!goOn) {
            EXPECT_EQ(testwindow::folderBytes(demo_.Game), files) << "declining wrote";
            EXPECT_TRUE(session().PlayerChanged);
            EXPECT_EQ(window_->playerPage().cell("lbPlayerDBans")->caption(), typed);
        } else {
            // The player page shows him as written: the batch's change, not the edit.
            EXPECT_FALSE(session().PlayerChanged);
            EXPECT_EQ(session().CurrentPlayerNo, player);
            // Two fields tell the batch from the edit: the ability is one higher, as written by
            // the batch, while the bans are back at the stored value and not at the one typed.
            EXPECT_EQ(get(session().CurrentPlayer.Data, PlayerField::Ability), abilityBefore + 1);
            EXPECT_EQ(window_->playerPage().cell("lbPlayerDBans")->caption(), QString::number(bans));
            EXPECT_EQ(window_->playerPage().cell("lbPlayerAbbility")->caption(), QString::number(abilityBefore + 1));
            EXPECT_EQ(shownValue(player, QStringLiteral("Ability")), abilityBefore + 1);
        }
    }
}

TEST_F(ScoutingPageTest, CancelGoesBackToThePageItCameFrom) {
    // The page is entered once from the player page and once from the team page, and left once
    // with Escape and once with Cancel. Each time it must return to where it was entered, 5 and
    // then 6, and not to a fixed page.
    click(window_->findChild<TExtendedButton*>(QStringLiteral("bnPlayerScout")));
    ASSERT_EQ(window_->currentPage(), 8);
    QTest::keyClick(page().tvScoutPlayers, Qt::Key_Escape);
    EXPECT_EQ(window_->currentPage(), 5);
    window_->showPage(6);
    click(window_->findChild<TExtendedButton*>(QStringLiteral("bnTeamScout")));
    ASSERT_EQ(window_->currentPage(), 8);
    click(page().bnScoutCancel);
    EXPECT_EQ(window_->currentPage(), 6);
}

TEST_F(ScoutingPageTest, ExportWritesTheShownRowsAndColumnsAsExportDoes) {
    scout();
    // Starts with the number and the surname and leaves out "Name", which the page adds itself and
    // the command line's export does not have as a column.
    const std::vector<std::string> columns = {"Number", "Surname", "Club", "Age", "Contract_Wages", "PositionFlags"};
    page().setColumnChooser([&](const std::vector<std::string>& all, const std::vector<std::string>& shownNow) {
        EXPECT_EQ(all.size(), playerColumns().size() + 1);  // every query column and the name
        EXPECT_EQ(shownNow.front(), "Name");
        return std::optional(columns);
    });
    click(page().bnScoutColumns);
    ASSERT_EQ(page().model->columnCount(), static_cast<int>(columns.size()));
    filter(QStringLiteral("Ability >= 90"));
    sortBy(QStringLiteral("Club"));
    const fs::path out = scratch_ / "scouted.csv";
    page().setFileAsker([&] { return std::optional(out.string()); });
    click(page().bnScoutExport);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].first, QMessageBox::Information);

    // export's whole table, cut down to the same columns and rows, in the
    // page's order.
    const auto r = cli({"export", "players", "--format", "csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = splitLines(r.out);
    const auto header = splitCsv(lines[0]);
    std::vector<std::size_t> picked;
    // Finds where each chosen column stands in the full export. A name not found gives
    // header.size(), and at() below then throws instead of reading past the fields.
    for (const std::string& c : columns) picked.push_back(static_cast<std::size_t>(std::find(header.begin(), header.end(), c) - header.begin()));
    const auto cut = [&](const std::vector<std::string>& fields) {
        std::string line;
        for (std::size_t i = 0; i < picked.size(); ++i) line += (i ? "," : "") + fields.at(picked[i]);
        // Puts back the line ending that splitLines took off, because the file is compared byte
        // for byte.
        return line + "\r\n";
    };
    std::string expected = cut(header);
    for (const std::int32_t n : shown()) expected += cut(splitCsv(lines.at(static_cast<std::size_t>(n))));
    EXPECT_EQ(testsupport::slurp(out), expected);

    // A file that cannot be written is reported, and nothing is left.
    boxes_.clear();
    // The parent folder does not exist, so the file cannot be created there.
    const fs::path nowhere = scratch_ / "no such folder" / "scouted.csv";
    page().setFileAsker([&] { return std::optional(nowhere.string()); });
    click(page().bnScoutExport);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].first, QMessageBox::Critical);
    EXPECT_TRUE(boxes_[0].second.contains(QStringLiteral("nothing was written")));
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(ScoutingPageTest, FilterColumnsAndSortAreStoredForTheNextRun) {
    scout();
    page().setColumnChooser([](const std::vector<std::string>&, const std::vector<std::string>&) {
        return std::optional(std::vector<std::string>{"Name", "Skills_Pace", "Age"});
    });
    click(page().bnScoutColumns);
    filter(QStringLiteral("Age < 30"));
    sortBy(QStringLiteral("Skills_Pace"));
    // The second click on the same header turns the sort descending, which is the `true` at the
    // end of the expected state. A plain ascending sort might be confused with a default.
    sortBy(QStringLiteral("Skills_Pace"));
    const ScoutingSettings state = page().state();
    EXPECT_EQ(state, (ScoutingSettings{"Age < 30", {"Name", "Skills_Pace", "Age"}, "Skills_Pace", true}));
    const std::vector<std::int32_t> before = shown();
    // Stores the settings while the window still exists, so the result in scoutingSave() can be
    // checked before the window is destroyed.
    window_->formDestroy();
    ASSERT_TRUE(window_->scoutingSave().has_value());
    EXPECT_TRUE(window_->scoutingSave()->Ok);
    demo_.Window.reset();

    // Uses the same store and folder as the first window, so what it knows of the filter, columns
    // and sort comes from the settings. From the reset above on, `window_` points to a destroyed
    // window and page() must not be called.
    TVelmMain again(*demo_.Store, demo_.Game.string());
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    ASSERT_TRUE(again.openSlot(1));
    ASSERT_NE(again.scoutingPage(), nullptr);
    // The state must be back as soon as the slot is open, before the page is shown; the rows are
    // compared only after Ctrl+K has shown it.
    EXPECT_EQ(again.scoutingPage()->state(), state);
    QTest::keyClick(&again, Qt::Key_K, Qt::ControlModifier);
    ASSERT_EQ(again.currentPage(), 8);
    EXPECT_EQ(again.scoutingPage()->model->rows(), before);
    window_ = nullptr;
}

TEST_F(ScoutingPageTest, EveryControlIsNamedForAScreenReader) {
    scout();
    QWidget* scouting = window_->findChild<QWidget*>(QStringLiteral("tsVelmPage8"));
    ASSERT_NE(scouting, nullptr);
    int controls = 0;
    for (QWidget* control : scouting->findChildren<QWidget*>()) {
        // Looks only at controls a keyboard user can reach: those that take focus by Tab and are
        // visible within the page.
        if (!(control->focusPolicy() & Qt::TabFocus) || !control->isVisibleTo(scouting)) continue;
        // Passes over unnamed widgets and those whose names start with "qt_", which are the inner
        // parts Qt builds into its own controls.
        if (control->objectName().isEmpty() || control->objectName().startsWith(QLatin1String("qt_"))) continue;
        QAccessibleInterface* info = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(info, nullptr);
        EXPECT_FALSE(info->text(QAccessible::Name).trimmed().isEmpty()) << control->objectName().toStdString();
        ++controls;
    }
    // Keeps the loop from passing with nothing checked, which would happen if the conditions above
    // skipped all the widgets.
    EXPECT_GE(controls, 9);  // the filter, five quick filters, the table and the buttons
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(page().tvScoutPlayers);
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Players"));
    QAccessibleInterface* change = QAccessible::queryAccessibleInterface(page().bnScoutChange);
    EXPECT_EQ(change->role(), QAccessible::Button);
    EXPECT_EQ(change->text(QAccessible::Name), QStringLiteral("Change..."));
    EXPECT_FALSE(change->text(QAccessible::Description).isEmpty());
    (void)window_->teamPage();  // the page behind the other Scout... is built on first use
    // Both buttons must be found by name, so the team page is requested just before this loop.
    for (const char* name : {"bnPlayerScout", "bnTeamScout"}) {
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(window_->findChild<QWidget*>(QLatin1String(name)));
        EXPECT_EQ(button->role(), QAccessible::Button) << name;
        EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Scout...")) << name;
    }
}

}  // namespace
}  // namespace velmora
