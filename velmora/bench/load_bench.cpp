// Indexing a slot of 40,000 players and 3,000 teams, beside reading the same
// two files straight through in 1 MiB blocks. Both run on a warm cache: the
// files are written once before the first run.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/game_folder.hpp"
#include "records/record_files.hpp"
#include "records/record_writer.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;

constexpr std::size_t kPlayers = 40000;
constexpr std::size_t kTeams = 3000;

struct SyntheticSlot {
    testsupport::TempDir dir;
    std::string playerPath;
    std::string teamPath;
    std::int64_t bytes = 0;

    SyntheticSlot() {
        const std::array<std::string, 6> first = {"Al", "Bernhard", "Chris", "Dmitri", "Eoin", "Francesco"};
        const std::array<std::string, 5> last = {"Ng", "Smith", "Okonkwo", "Van der Berg", "Fitzgerald-Hughes"};
        std::vector<TPlayerRecord> players(kPlayers);
        for (std::size_t i = 0; i < kPlayers; ++i) {
            players[i].FirstName = first[i % first.size()];
            players[i].Surname = last[(i / 7) % last.size()];
            players[i].Data.fill(static_cast<std::uint8_t>(i));
        }
        std::vector<TTeamRecord> teams(kTeams);
        for (std::size_t i = 0; i < kTeams; ++i) {
            teams[i].FullName = "Athletic Club " + std::to_string(i);
            teams[i].TeamName = "Athletic " + std::to_string(i);
            teams[i].City = "Town " + std::to_string(i % 97);
            teams[i].Stadium = "Memorial Ground";
            teams[i].Data.fill(static_cast<std::uint8_t>(i));
        }
        const std::string folder = normaliseFolder(dir.path().string());
        playerPath = slotFileName(folder, kPlayerFilePrefix, 1);
        teamPath = slotFileName(folder, kTeamFilePrefix, 1);
        const Bytes p = playerFileBytes(players);
        const Bytes t = teamFileBytes(teams);
        if (!writeBytes(playerPath, p) || !writeBytes(teamPath, t)) std::abort();
        bytes = static_cast<std::int64_t>(p.size() + t.size());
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

}  // namespace

BENCHMARK_MAIN();
