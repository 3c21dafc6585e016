// A two-word player search over a demo slot of 40,000 players and a team
// search over its 3,000 teams, each beside a baseline that reads the same
// file straight through in 1 MiB blocks. Both run on a warm cache: the
// folder is written and indexed once before the first run.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/demo_folder.hpp"
#include "model/game_folder.hpp"
#include "model/search.hpp"
#include "model/session.hpp"
#include "records/record_files.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;

constexpr std::size_t kPlayers = 40000;
constexpr std::size_t kTeams = 3000;

// A demo folder of one slot, indexed once.
struct SearchSlot {
    testsupport::TempDir dir;
    TSettings settings;
    std::unique_ptr<Session> session;
    std::string playerPath;
    std::string teamPath;
    std::int64_t playerBytes = 0;
    std::int64_t teamBytes = 0;
    std::string playerWords;  // two words: a surname and a first name of the slot

    SearchSlot() {
        DemoOptions options;
        options.Slots = 1;
        options.Players = static_cast<int>(kPlayers);
        options.Teams = static_cast<int>(kTeams);
        if (!writeDemoFolder(dir.path(), options)) std::abort();
        const std::string folder = normaliseFolder(dir.path().string());
        playerPath = slotFileName(folder, kPlayerFilePrefix, 1);
        teamPath = slotFileName(folder, kTeamFilePrefix, 1);
        playerBytes = static_cast<std::int64_t>(std::filesystem::file_size(playerPath));
        teamBytes = static_cast<std::int64_t>(std::filesystem::file_size(teamPath));

        settings.setFlag(SetupFlag::WarnIfBidding, false);
        session = std::make_unique<Session>(settings, folder);
        if (!session->loadSlot(1) || session->PlayerIndex.size() != kPlayers || session->TeamIndex.size() != kTeams)
            std::abort();
        const PlayerNames a = session->Files.readPlayerNames(session->PlayerIndex[0]);
        const PlayerNames b = session->Files.readPlayerNames(session->PlayerIndex[kPlayers / 2]);
        playerWords = a.Surname + ", " + b.FirstName;
    }
};

SearchSlot& slot() {
    static SearchSlot s;
    return s;
}

// Moves a bar as the search page does: only the last value is kept.
class BarObserver : public SearchObserver {
public:
    std::int64_t position = 0;
    void progress(SearchProgress, std::int64_t value) override { position = value; }
};

void BM_SearchPlayersTwoWords(benchmark::State& state) {
    SearchSlot& s = slot();
    std::size_t found = 0;
    for (auto _ : state) {
        PlayerResultList list;
        BarObserver bar;
        if (!searchPlayers(*s.session, s.playerWords, list, bar)) {
            state.SkipWithError("nothing found");
            return;
        }
        found = list.size();
        benchmark::DoNotOptimize(list.entries().data());
    }
    state.SetBytesProcessed(state.iterations() * s.playerBytes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kPlayers));
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchPlayersTwoWords)->Unit(benchmark::kMillisecond);

void BM_SearchTeams(benchmark::State& state) {
    SearchSlot& s = slot();
    std::size_t found = 0;
    for (auto _ : state) {
        TeamResultList list;
        BarObserver bar;
        if (!searchTeams(*s.session, "united", list, bar)) {
            state.SkipWithError("nothing found");
            return;
        }
        found = list.size();
        benchmark::DoNotOptimize(list.entries().data());
    }
    state.SetBytesProcessed(state.iterations() * s.teamBytes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kTeams));
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_SearchTeams)->Unit(benchmark::kMillisecond);

// Reads one file straight through in 1 MiB blocks, unbuffered.
void readWhole(benchmark::State& state, const std::string& path, std::int64_t expected) {
    std::vector<char> block(1 << 20);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) {
            state.SkipWithError("cannot open");
            return;
        }
        std::setvbuf(f, nullptr, _IONBF, 0);
        std::int64_t total = 0;
        std::size_t got = 0;
        while ((got = std::fread(block.data(), 1, block.size(), f)) > 0) {
            total += static_cast<std::int64_t>(got);
            benchmark::DoNotOptimize(block.data());
        }
        std::fclose(f);
        if (total != expected) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(state.iterations() * expected);
}

void BM_ReadPlayerFileInMiBBlocks(benchmark::State& state) {
    readWhole(state, slot().playerPath, slot().playerBytes);
}
BENCHMARK(BM_ReadPlayerFileInMiBBlocks)->Unit(benchmark::kMillisecond);

void BM_ReadTeamFileInMiBBlocks(benchmark::State& state) { readWhole(state, slot().teamPath, slot().teamBytes); }
BENCHMARK(BM_ReadTeamFileInMiBBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
