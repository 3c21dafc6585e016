// velmora-cli batch over a demo slot of 40,000 players, run as a user runs
// it, beside the ways of making the same change without it:
//   BatchOneField         batch players "Number >= 1" Ability=N: every
//                         player selected, changed and written (N
//                         alternates between runs).
//   ImportSameChanges     import of a list with the same change for each
//                         player.
//   QuerySelectingThem    query "SELECT Number FROM players WHERE Number >= 1":
//                         the selection alone.
//   WriteOfTheirBlocks    in the benchmark's own process: every player's
//                         block read and written back changed, as one change
//                         of the slot: the write alone.
// A batch should take at most twice the import, and at most 1.5 times the
// query and the write together.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "cli_run.hpp"
#include "model/demo_folder.hpp"
#include "model/player_model.hpp"
#include "model/session.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;
using clirun::runCli;

constexpr int kPlayers = 40000;
constexpr int kTeams = 1500;

// One demo slot, and two change lists that set every player's Ability.
struct BatchSlot {
    testsupport::TempDir dir;
    std::string game = (dir / "game").string();
    std::string changes[2] = {(dir / "a.json").string(), (dir / "b.json").string()};

    BatchSlot() {
        setenv("VELMORA_SETTINGS", (dir / "settings.ini").c_str(), 1);
        if (!writeDemoFolder(game, {1, kPlayers, kTeams, 1})) std::abort();
        for (int k = 0; k < 2; ++k) clirun::writeAbilityChanges(changes[k], kPlayers, 100 + k);
    }
};

BatchSlot& slot() {
    static BatchSlot s;
    return s;
}

// Runs the command line on the slot; a failure ends the benchmark.
bool run(benchmark::State& state, std::vector<std::string> args) {
    BatchSlot& s = slot();
    args.insert(args.begin(), {"--game", s.game, "--slot", "1", "--no-backup"});
    if (runCli(args).Status == 0) return true;
    state.SkipWithError("the command failed");
    return false;
}

void BM_BatchOneField(benchmark::State& state) {
    (void)slot();  // made before the clock runs
    // Kept across repetitions, so that every run changes every player.
    static int next = 0;
    for (auto _ : state) {
        // Values of its own: the other benchmarks leave other values.
        if (!run(state, {"batch", "players", "Number >= 1", "Ability=" + std::to_string(110 + next)})) return;
        next = 1 - next;
    }
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_BatchOneField)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportSameChanges(benchmark::State& state) {
    (void)slot();  // made before the clock runs
    static int next = 0;
    for (auto _ : state) {
        if (!run(state, {"import", "players", slot().changes[next]})) return;
        next = 1 - next;
    }
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_ImportSameChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QuerySelectingThem(benchmark::State& state) {
    (void)slot();  // made before the clock runs
    for (auto _ : state)
        if (!run(state, {"query", "SELECT Number FROM players WHERE Number >= 1", "--format", "tsv"})) return;
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_QuerySelectingThem)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteOfTheirBlocks(benchmark::State& state) {
    TSettings settings;
    settings.setFlag(SetupFlag::WarnIfBidding, false);
    const FieldInfo ability = *findField(playerFields(), "Ability");
    static int next = 0;
    for (auto _ : state) {
        Session session(settings, slot().game);
        if (!session.loadSlot(1)) {
            state.SkipWithError("the slot does not open");
            return;
        }
        datafile::Transaction change = session.newChange();
        TPlayerRecord record;
        for (std::size_t i = 0; i < session.PlayerIndex.size(); ++i) {
            if (!session.Files.readPlayer(session.PlayerIndex[i], record)) {
                state.SkipWithError("a player cannot be read");
                return;
            }
            PlayerData changed = record.Data;
            writeField(changed, ability, 120 + next);
            session.addPlayerBlock(change, i, record.Data, changed);
        }
        if (!session.commitChange(change)) {
            state.SkipWithError("the write failed");
            return;
        }
        next = 1 - next;
    }
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_WriteOfTheirBlocks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
