// Indexing a slot of 40,000 players and 3,000 teams, beside reading the same
// two files straight through in 1 MiB blocks. Both run on a warm cache: the
// files are written once before the first run. Beside them: the whole slot
// load of a session (indexes, game date, transfers) and the writing of such
// a demo folder.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/demo_folder.hpp"
#include "model/game_folder.hpp"
#include "model/session.hpp"
#include "records/record_files.hpp"
#include "records/record_writer.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;

constexpr std::size_t kPlayers = 40000;
constexpr std::size_t kTeams = 3000;

// A demo game folder of one slot; the benchmarks read its player and team files.
struct SyntheticSlot {
    testsupport::TempDir dir;
    std::string folder;
    std::string playerPath;
    std::string teamPath;
    std::int64_t bytes = 0;

    SyntheticSlot() {
        if (!writeDemoFolder(dir.path(), {1, static_cast<int>(kPlayers), static_cast<int>(kTeams), 1})) std::abort();
        folder = normaliseFolder(dir.path().string());
        playerPath = slotFileName(folder, kPlayerFilePrefix, 1);
        teamPath = slotFileName(folder, kTeamFilePrefix, 1);
        bytes = static_cast<std::int64_t>(std::filesystem::file_size(playerPath) + std::filesystem::file_size(teamPath));
    }
};

SyntheticSlot& slot() {
    static SyntheticSlot s;
    return s;
}

void BM_IndexSlot(benchmark::State& state) {
    SyntheticSlot& s = slot();
    std::size_t indexBytes = 0;
    for (auto _ : state) {
        std::vector<TRecordLocator> playerIndex;
        std::vector<TRecordLocator> teamIndex;
        GameFiles files;
        const bool ok = files.loadPlayersAndTeams(
            s.playerPath, s.teamPath, [&](const ProgressPayload& payload, std::int64_t value, ProgressCode code) {
                switch (code) {
                    case ProgressCode::PlayerFileOpened: playerIndex.reserve(static_cast<std::size_t>(value)); break;
                    case ProgressCode::TeamFileOpened: teamIndex.reserve(static_cast<std::size_t>(value)); break;
                    case ProgressCode::PlayerIndexed: playerIndex.push_back(*std::get<const TRecordLocator*>(payload)); break;
                    case ProgressCode::TeamIndexed: teamIndex.push_back(*std::get<const TRecordLocator*>(payload)); break;
                    default: break;
                }
            });
        if (!ok || playerIndex.size() != kPlayers || teamIndex.size() != kTeams) {
            state.SkipWithError("the walk did not index every record");
            return;
        }
        indexBytes = (playerIndex.capacity() + teamIndex.capacity()) * sizeof(TRecordLocator);
        benchmark::DoNotOptimize(playerIndex.data());
        benchmark::DoNotOptimize(teamIndex.data());
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPlayers + kTeams));
    state.counters["index_bytes_per_record"] =
        static_cast<double>(indexBytes) / static_cast<double>(kPlayers + kTeams);
}
BENCHMARK(BM_IndexSlot)->Unit(benchmark::kMillisecond);

void BM_ReadFilesInMiBBlocks(benchmark::State& state) {
    SyntheticSlot& s = slot();
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        std::int64_t total = 0;
        for (const std::string& path : {s.playerPath, s.teamPath}) {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            if (f == nullptr) {
                state.SkipWithError("cannot open");
                return;
            }
            std::setvbuf(f, nullptr, _IONBF, 0);
            std::size_t got = 0;
            while ((got = std::fread(block.data(), 1, block.size(), f)) > 0) {
                total += static_cast<std::int64_t>(got);
                benchmark::DoNotOptimize(block.data());
            }
            std::fclose(f);
        }
        if (total != s.bytes) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_ReadFilesInMiBBlocks)->Unit(benchmark::kMillisecond);

void BM_SessionLoadSlot(benchmark::State& state) {
    SyntheticSlot& s = slot();
    for (auto _ : state) {
        TSettings settings;  // the bidding warning is on: transfers are loaded too
        Session session(settings, s.folder);
        LoadObserver quiet;
        if (!session.loadSlot(1, &quiet) || session.PlayerIndex.size() != kPlayers || !session.TransfersLoaded) {
            state.SkipWithError("the slot did not load");
            return;
        }
        benchmark::DoNotOptimize(session.PlayerIndex.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPlayers + kTeams));
}
BENCHMARK(BM_SessionLoadSlot)->Unit(benchmark::kMillisecond);

void BM_WriteDemoFolder(benchmark::State& state) {
    for (auto _ : state) {
        testsupport::TempDir dir;
        if (!writeDemoFolder(dir.path(), {1, static_cast<int>(kPlayers), static_cast<int>(kTeams), 2})) {
            state.SkipWithError("the demo folder was not written");
            return;
        }
    }
}
BENCHMARK(BM_WriteDemoFolder)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
