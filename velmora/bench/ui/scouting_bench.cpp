// The scouting page on a slot of 40,000 players and 3,000 teams, offscreen
// with the real controls painting, each beside the core's query of the same
// rows on the same open slot:
//  - the page entered with every player shown, against a query printing
//    those rows with the page's default columns;
//  - a filter applied and painted, against selectPlayers of the same
//    expression (the query the page runs, without the page) and against
//    the query of the same rows with the page's columns, printed;
//  - a sort of all 40,000 rows by each default column, painted;
//  - every player shown again (as after Change...) sorted by Ability, with
//    one row selected and with every row selected, the selection kept;
//  - the memory the page holds for its rows: the heap in use with every
//    player shown less that with one shown, per player.
// The files are written once and read warm.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <malloc.h>

#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string>

#include "big_slot.hpp"
#include "platform/qsettings_store.hpp"
#include "temp_dir.hpp"
#include "ui/velm_main.hpp"

#ifdef VELMORA_SCOUTING
#include "query/slot_tables.hpp"
#include "ui/scouting_page.hpp"

namespace {

using namespace velmora;

using bench::kPlayers;

constexpr const char* kFilter = "Age <= 23 AND Ability >= 120 AND AskingPrice < 5000000";
constexpr const char* kDefaultColumns =
    "Number, Age, PositionText, Club, Nation, Ability, Potential, AskingPrice, Contract_Wages, Contract_ExpiryYear";

// Output that goes nowhere, taken whole.
class NullBuffer final : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct BigWindow : bench::BigSlotWindow {
    TScoutingPage& page() const { return *window->scoutingPage(); }
    // The page entered from the player page with `filter`, painted.
    void scout(const char* filter) {
        window->showPage(5);
        QCoreApplication::processEvents();
        page().edScoutFilter->setText(QString::fromLatin1(filter));
        page().enter(5);
        window->showPage(8);
        QCoreApplication::processEvents();
    }
};

std::unique_ptr<BigWindow> bigWindow;

BigWindow& big() {
    if (!bigWindow) bigWindow = std::make_unique<BigWindow>();
    return *bigWindow;
}

void BM_ScoutingPageEnteredWithAllPlayers(benchmark::State& state) {
    BigWindow& w = big();
    w.page().edScoutFilter->clear();
    for (auto _ : state) {
        state.PauseTiming();
        w.window->showPage(5);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        w.page().enter(5);
        w.window->showPage(8);
        QCoreApplication::processEvents();
    }
    state.counters["shown"] = static_cast<double>(w.page().model->rows().size());
}
BENCHMARK(BM_ScoutingPageEnteredWithAllPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QueryOfAllPlayersCoreAlone(benchmark::State& state) {
    BigWindow& w = big();
    NullBuffer nowhere;
    std::ostream out(&nowhere);
    for (auto _ : state) {
        query::SlotDatabase db(w.window->session());
        db.run(std::string("SELECT ") + kDefaultColumns + " FROM players", query::QueryFormat::Tsv, out);
    }
}
BENCHMARK(BM_QueryOfAllPlayersCoreAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScoutingFilterAppliedAndPainted(benchmark::State& state) {
    BigWindow& w = big();
    w.scout("");
    const QString filter = QString::fromLatin1(kFilter);
    for (auto _ : state) {
        // The line as typed; applied as the pause after typing applies it.
        w.page().edScoutFilter->setText(filter);
        w.page().applyFilter();
        QCoreApplication::processEvents();
        state.PauseTiming();
        w.page().edScoutFilter->clear();
        w.page().applyFilter();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    w.page().edScoutFilter->setText(filter);
    w.page().applyFilter();
    state.counters["shown"] = static_cast<double>(w.page().model->rows().size());
}
BENCHMARK(BM_ScoutingFilterAppliedAndPainted)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectPlayersCoreAlone(benchmark::State& state) {
    BigWindow& w = big();
    std::size_t found = 0;
    for (auto _ : state) {
        const query::PlayerSelection selection = query::selectPlayers(w.window->session(), kFilter);
        found = selection.Numbers.size();
        benchmark::DoNotOptimize(selection.Numbers.data());
    }
    state.counters["shown"] = static_cast<double>(found);
}
BENCHMARK(BM_SelectPlayersCoreAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// The query a user of the command line runs for the same view: the rows the
// filter selects with the page's default columns, printed.
void BM_FilterQueryWithColumnsCoreAlone(benchmark::State& state) {
    BigWindow& w = big();
    NullBuffer nowhere;
    std::ostream out(&nowhere);
    for (auto _ : state) {
        query::SlotDatabase db(w.window->session());
        db.run(std::string("SELECT ") + kDefaultColumns + " FROM players WHERE " + kFilter, query::QueryFormat::Tsv, out);
    }
}
BENCHMARK(BM_FilterQueryWithColumnsCoreAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: the default column sorted by (0 Name ... 9 Contract_ExpiryYear).
void BM_ScoutingSortAllPlayersByColumn(benchmark::State& state) {
    BigWindow& w = big();
    w.scout("");
    const int column = static_cast<int>(state.range(0));
    bool descending = false;
    for (auto _ : state) {
        w.page().model->sortRows(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCoreApplication::processEvents();
        descending = !descending;
    }
    state.SetLabel(w.page().model->headerData(column, Qt::Horizontal).toString().toStdString());
}
BENCHMARK(BM_ScoutingSortAllPlayersByColumn)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->UseRealTime();

// Argument: 0 one row selected, 1 every row selected (Ctrl+A). The rows,
// sorted by Ability, are shown again as after a change of Change... to
// them, and the same players selected again, painted.
void BM_ScoutingRowsShownAgainKeepingTheSelection(benchmark::State& state) {
    BigWindow& w = big();
    w.scout("");
    ScoutingSettings sorted = w.page().state();
    sorted.SortColumn = "Ability";
    sorted.Descending = true;
    w.page().restore(sorted);
    w.page().applyFilter();
    if (state.range(0) == 0) w.page().tvScoutPlayers->selectRow(100);
    else w.page().tvScoutPlayers->selectAll();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        w.page().applyFilter();
        QCoreApplication::processEvents();
    }
    state.counters["selected"] =
        static_cast<double>(w.page().tvScoutPlayers->selectionModel()->selectedRows().size());
}
BENCHMARK(BM_ScoutingRowsShownAgainKeepingTheSelection)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The heap the page holds with every player shown beyond what it holds with
// one shown, per player; and the whole page (controls included) as built.
void BM_ScoutingMemoryPerPlayer(benchmark::State& state) {
    BigWindow& w = big();
    double perPlayer = 0, page = 0;
    for (auto _ : state) {
        w.scout("Number = 1");
        const std::size_t one = mallinfo2().uordblks;
        w.scout("");
        const std::size_t all = mallinfo2().uordblks;
        perPlayer = (static_cast<double>(all) - static_cast<double>(one)) / (kPlayers - 1);
        const std::size_t before = mallinfo2().uordblks;
        {
            QWidget holder;
            holder.resize(656, 416);
            TScoutingPage fresh(w.window->session(), &holder);
            fresh.enter(5);
            holder.show();
            QCoreApplication::processEvents();
            page = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
        }
    }
    state.counters["bytes_per_player"] = perPlayer;
    state.counters["page_bytes"] = page;
}
BENCHMARK(BM_ScoutingMemoryPerPlayer)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return velmora::bench::runOffscreenBenchmarks(argc, argv, [] { bigWindow.reset(); });
}
#else
int main() { return 0; }  // no scouting page in this build
#endif
