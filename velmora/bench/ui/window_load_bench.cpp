// Opening a slot of 40,000 players and 3,000 teams through the main window,
// whose Open page draws the progress text, the two bars and the gauge while
// the slot loads (offscreen, the real controls painting), beside the same
// opening without a window. The files are written once and read warm.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "big_slot.hpp"
#include "model/session.hpp"
#include "platform/qsettings_store.hpp"
#include "ui/velm_main.hpp"

namespace {

using namespace velmora;

using bench::bigSlot;
using bench::BigSlot;
using bench::kPlayers;
using bench::kTeams;

void BM_OpenSlotThroughTheWindow(benchmark::State& state) {
    BigSlot& slot = bigSlot();
    QSettingsStore store(QString::fromStdString((slot.dir.path() / "velmora.ini").string()), QSettings::IniFormat);
    TVelmMain window(store, slot.folder);
    window.setMessageShower([](QMessageBox::Icon, const QString&, const QString&) {});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    for (auto _ : state) {
        // Each round opens the slot afresh from the Open page, drawn as the
        // user sees it before a slot button is clicked.
        state.PauseTiming();
        window.showPage(3);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!window.openSlot(1) || window.currentPage() != 5 || window.session().PlayerIndex.size() != kPlayers) {
            state.SkipWithError("the slot did not open");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * (kPlayers + kTeams));
}
BENCHMARK(BM_OpenSlotThroughTheWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenSlotWithoutAWindow(benchmark::State& state) {
    BigSlot& slot = bigSlot();
    for (auto _ : state) {
        TSettings settings;
        Session session(settings, slot.folder);
        LoadObserver quiet;
        if (!session.openSlot(1, quiet) || session.PlayerIndex.size() != kPlayers) {
            state.SkipWithError("the slot did not open");
            return;
        }
        benchmark::DoNotOptimize(session.PlayerIndex.data());
    }
    state.SetItemsProcessed(state.iterations() * (kPlayers + kTeams));
}
BENCHMARK(BM_OpenSlotWithoutAWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return velmora::bench::runOffscreenBenchmarks(argc, argv); }
