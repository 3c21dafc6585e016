// velmora-cli import over a demo slot of 40,000 players, run as a user runs
// it, with the command line's peak memory beside the time:
//   ImportExportedPlayers  the slot's own JSON export (about 190 MB)
//                          imported back: every field of every player read
//                          and compared, nothing written. Its memory is
//                          held to 3 times the file's size: a run above
//                          that is reported as an error.
//   ImportSmallChanges     one small change for each player, every player
//                          written (the value alternates between runs).
// The counters: peak_bytes, the command's largest resident size, and
// peak_per_file_byte, that over the change list's size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_run.hpp"
#include "model/demo_folder.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;
using clirun::Run;
using clirun::runCli;

constexpr int kPlayers = 40000;
constexpr int kTeams = 1500;
// The most memory an import may take for each byte of its change list.
constexpr double kMostPeakPerFileByte = 3.0;

// Two demo slots alike: one with its export, which stays as exported, and
// one that the small changes change, with two lists of one change for each
// player.
struct ImportSlot {
    testsupport::TempDir dir;
    std::string game = (dir / "game").string();
    std::string changedGame = (dir / "changed").string();
    std::string exported = (dir / "players.json").string();
    std::string smallChanges[2] = {(dir / "small-a.json").string(), (dir / "small-b.json").string()};

    ImportSlot() {
        // The command line reads no settings of the user's and keeps no
        // backups of the slot.
        setenv("VELMORA_SETTINGS", (dir / "settings.ini").c_str(), 1);
        for (const std::string& folder : {game, changedGame})
            if (!writeDemoFolder(folder, {1, kPlayers, kTeams, 1})) std::abort();
        if (runCli({"--game", game, "--slot", "1", "export", "players", "--format", "json", "--out", exported}).Status != 0)
            std::abort();
        for (int k = 0; k < 2; ++k) clirun::writeAbilityChanges(smallChanges[k], kPlayers, 100 + k);
    }
};

ImportSlot& slot() {
    static ImportSlot s;
    return s;
}

void report(benchmark::State& state, const std::string& file, std::int64_t peak) {
    const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(file));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["peak_bytes"] = static_cast<double>(peak);
    state.counters["peak_per_file_byte"] = static_cast<double>(peak) / static_cast<double>(bytes);
}

void BM_ImportExportedPlayers(benchmark::State& state) {
    ImportSlot& s = slot();
    std::int64_t peak = 0;
    for (auto _ : state) {
        const Run run = runCli({"--game", s.game, "--slot", "1", "--no-backup", "import", "players", s.exported});
        if (run.Status != 0) {
            state.SkipWithError("the import failed");
            return;
        }
        peak = std::max(peak, run.PeakBytes);
    }
    report(state, s.exported, peak);
    const auto bytes = static_cast<double>(std::filesystem::file_size(s.exported));
    if (static_cast<double>(peak) > kMostPeakPerFileByte * bytes)
        state.SkipWithError("the import took more than 3 times the change list's size in memory");
}
BENCHMARK(BM_ImportExportedPlayers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ImportSmallChanges(benchmark::State& state) {
    ImportSlot& s = slot();
    std::int64_t peak = 0;
    static int next = 0;  // kept across repetitions: every run changes every player
    for (auto _ : state) {
        const std::string& file = s.smallChanges[next];
        next = 1 - next;
        const Run run = runCli({"--game", s.changedGame, "--slot", "1", "--no-backup", "import", "players", file});
        if (run.Status != 0) {
            state.SkipWithError("the import failed");
            return;
        }
        peak = std::max(peak, run.PeakBytes);
    }
    report(state, s.smallChanges[0], peak);
    state.SetItemsProcessed(state.iterations() * kPlayers);
}
BENCHMARK(BM_ImportSmallChanges)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
