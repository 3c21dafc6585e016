// The search and recruitment pages on a slot of 40,000 players and 3,000
// teams, offscreen with the real controls painting, each beside the core's
// own operation on the same open slot:
//  - a player search of two common words that finds thousands, through the
//    search page (bar, sorted list, first line selected, list painted), and
//    searchPlayers alone;
//  - a recruitment with both histories, through the recruitment page (from
//    the team page: lines, marks, the team shown again) and recruitPlayer
//    alone, with the name dictionary loaded on the way (the first of a run)
//    and without (a later one).
// The files are written once and read warm.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGroupBox>
#include <QListView>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "big_slot.hpp"
#include "model/demo_folder.hpp"
#include "model/recruitment.hpp"
#include "model/search.hpp"
#include "model/team_model.hpp"
#include "platform/qsettings_store.hpp"
#include "temp_dir.hpp"
#include "ui/recruit_page.hpp"
#include "ui/search_page.hpp"
#include "ui/velm_main.hpp"

namespace {

using namespace velmora;

using bench::kPlayers;
using bench::kTeams;
// Two common words: together in about 4,000 of the 40,000 names.
constexpr const char* kSearchText = "sen, el";

struct BigWindow : bench::BigSlotWindow {
    std::uint16_t club = 0;                 // 0-based recruiting club
    std::vector<std::uint16_t> recruits;    // players of other clubs, 0-based

    BigWindow() {
        Session& s = window->session();
        s.Settings.setFlag(SetupFlag::WarnIfBidding, false);
        s.Settings.setFlag(SetupFlag::ConfirmRecruitment, false);
        s.Settings.setFlag(SetupFlag::UpdatePlayerHistory, true);
        s.Settings.setFlag(SetupFlag::UpdateManagerHistory, true);
        club = static_cast<std::uint16_t>(demoNationCount(kTeams) + 1);
        if (!s.loadTeam(club + 1)) std::abort();
        for (std::uint16_t p = 0; recruits.size() < 64 && p < kPlayers; p += 97) recruits.push_back(p);
        window->searchPage().setTextAsker(
            [](const QString&, const QString&, const QString&) -> std::optional<QString> {
                return QString::fromLatin1(kSearchText);
            });
    }
};

// Made on first use, gone before the application.
std::unique_ptr<BigWindow> bigWindow;

BigWindow& big() {
    if (!bigWindow) bigWindow = std::make_unique<BigWindow>();
    return *bigWindow;
}

void BM_PlayerSearchThroughTheSearchPage(benchmark::State& state) {
    BigWindow& w = big();
    TSearchPage& page = w.window->searchPage();
    w.window->showPage(4);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        page.bnSearchPlayerClick();  // "Clear list every new search" is checked
        // What the search left to paint (the list, its buttons, the bar's
        // place), painted as the event loop would.
        QCoreApplication::processEvents();
    }
    state.counters["found"] = static_cast<double>(page.playerResults().size());
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_PlayerSearchThroughTheSearchPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlayerSearchCoreAlone(benchmark::State& state) {
    BigWindow& w = big();
    std::size_t found = 0;
    for (auto _ : state) {
        PlayerResultList list;
        SearchObserver quiet;
        (void)searchPlayers(w.window->session(), kSearchText, list, quiet);
        found = list.size();
        benchmark::DoNotOptimize(list.entries().data());
    }
    state.counters["found"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_PlayerSearchCoreAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Recruitment benchmarks take one argument: 1 when the name dictionary is
// loaded by each recruitment, as by the first one of a run; 0 when it stays
// loaded from an earlier one.
void forgetNames(benchmark::State& state, Session& session) {
    if (state.range(0) == 0) return;
    state.PauseTiming();
    session.NameIndex.clear();
    session.NamesLoaded = false;
    state.ResumeTiming();
}

void BM_RecruitThroughTheRecruitmentPage(benchmark::State& state) {
    BigWindow& w = big();
    TRecruitPage& page = w.window->recruitPage();
    std::size_t next = 0;
    for (auto _ : state) {
        forgetNames(state, w.window->session());
        // From the team page, as the recruit button starts it.
        state.PauseTiming();
        w.window->showPage(6);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        page.recruit(w.recruits[next++ % w.recruits.size()] + 1);
        QCoreApplication::processEvents();
        if (!page.lastOutcome().Ran || w.window->currentPage() != 7) {
            state.SkipWithError("the recruitment did not run");
            return;
        }
    }
}
BENCHMARK(BM_RecruitThroughTheRecruitmentPage)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// What any recruitment costs the window beside its steps: the recruitment
// page brought to the front from the team page and painted.
void BM_RecruitmentPageShownOnly(benchmark::State& state) {
    BigWindow& w = big();
    for (auto _ : state) {
        state.PauseTiming();
        w.window->showPage(6);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        w.window->showPage(7);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_RecruitmentPageShownOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecruitCoreAlone(benchmark::State& state) {
    BigWindow& w = big();
    RecruitObserver quiet;
    const RecruitAsk yes = [](const RecruitQuestion&) { return true; };
    std::size_t next = 0;
    for (auto _ : state) {
        forgetNames(state, w.window->session());
        const RecruitOutcome outcome =
            recruitPlayer(w.window->session(), w.recruits[next++ % w.recruits.size()], w.club, yes, quiet);
        if (!outcome.Ran) {
            state.SkipWithError("the recruitment did not run");
            return;
        }
    }
}
BENCHMARK(BM_RecruitCoreAlone)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return velmora::bench::runOffscreenBenchmarks(argc, argv, [] { bigWindow.reset(); });
}
