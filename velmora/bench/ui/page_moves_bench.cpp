// Moving through a slot of 40,000 players on the editor pages (offscreen,
// the real controls): Next from one player to the next and Review from a
// team's squad to a player, each until the player page has shown every
// cell of its six tabs and painted the tab in front; beside them the core's
// own read of the same players. Switching a tab reads nothing: every tab is
// filled when the player is shown.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "controls/extended_button.hpp"
#include "big_slot.hpp"
#include "model/session.hpp"
#include "platform/qsettings_store.hpp"
#include "ui/player_page.hpp"
#include "ui/team_page.hpp"
#include "ui/velm_main.hpp"

namespace {

using namespace velmora;
using namespace velmora::bench;

// The window with slot 1 open on the player page.
struct OpenWindow {
    QSettingsStore store;
    TVelmMain window;
    explicit OpenWindow(BigSlot& slot)
        : store(QString::fromStdString((slot.dir.path() / "velmora.ini").string()), QSettings::IniFormat),
          window(store, slot.folder) {
        window.setMessageShower([](QMessageBox::Icon, const QString&, const QString&) {});
        window.show();
    }
    bool ready() { return QTest::qWaitForWindowExposed(&window) && window.openSlot(1) && window.currentPage() == 5; }
};

void BM_NextPlayerOnThePage(benchmark::State& state) {
    OpenWindow open(bigSlot());
    if (!open.ready()) {
        state.SkipWithError("the slot did not open");
        return;
    }
    Session& session = open.window.session();
    TPlayerPage& page = open.window.playerPage();
    for (auto _ : state) {
        if (session.CurrentPlayerNo >= session.PlayerCount) {
            state.PauseTiming();
            if (!session.loadPlayer(1)) state.SkipWithError("player 1 cannot be read");
            state.ResumeTiming();
        }
        const std::int32_t before = session.CurrentPlayerNo;
        page.bnPlayerNextClick();
        open.window.repaint();
        if (session.CurrentPlayerNo != before + 1) {
            state.SkipWithError("Next did not move");
            return;
        }
    }
}
BENCHMARK(BM_NextPlayerOnThePage)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReviewFromTheSquad(benchmark::State& state) {
    OpenWindow open(bigSlot());
    if (!open.ready()) {
        state.SkipWithError("the slot did not open");
        return;
    }
    Session& session = open.window.session();
    open.window.playerPage().bnPlayerTeamClick();
    TTeamPage* team = open.window.teamPage();
    QListWidget* squad = team->squadList();
    if (open.window.currentPage() != 6 || squad->count() == 0) {
        state.SkipWithError("no squad to review");
        return;
    }
    int row = 0;
    for (auto _ : state) {
        state.PauseTiming();
        open.window.showPage(6);
        squad->setCurrentRow(row++ % squad->count());
        state.ResumeTiming();
        team->bnTeamPlayerReviewClick();
        open.window.repaint();
        if (open.window.currentPage() != 5 || session.CurrentPlayerNo < 1) {
            state.SkipWithError("Review did not show the player");
            return;
        }
    }
}
BENCHMARK(BM_ReviewFromTheSquad)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LoadPlayerInTheCore(benchmark::State& state) {
    BigSlot& slot = bigSlot();
    TSettings settings;
    Session session(settings, slot.folder);
    LoadObserver quiet;
    if (!session.openSlot(1, quiet)) {
        state.SkipWithError("the slot did not open");
        return;
    }
    std::int32_t number = 1;
    for (auto _ : state) {
        if (!session.loadPlayer(number)) {
            state.SkipWithError("a player cannot be read");
            return;
        }
        number = number >= session.PlayerCount ? 1 : number + 1;
    }
}
BENCHMARK(BM_LoadPlayerInTheCore)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return velmora::bench::runOffscreenBenchmarks(argc, argv); }
