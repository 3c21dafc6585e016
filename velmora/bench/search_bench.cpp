// A two-word player search over a slot of 40,000 players and a team search
// over its 3,000 teams, each beside a baseline that reads the same file
// straight through in 1 MiB blocks. Both run on a warm cache: the files are
// written and indexed once before the first run.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "model/game_folder.hpp"
#include "model/search.hpp"
#include "model/session.hpp"
#include "records/record_files.hpp"
#include "records/record_writer.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;

constexpr std::size_t kPlayers = 40000;
constexpr std::size_t kTeams = 3000;

struct SearchSlot {
    testsupport::TempDir dir;
    TSettings settings;
    std::unique_ptr<Session> session;
    std::string playerPath;
    std::string teamPath;
    std::int64_t playerBytes = 0;
    std::int64_t teamBytes = 0;

    SearchSlot() {
        const std::array<std::string, 8> first = {"Al",    "Bernhard", "Chris", "Dmitri",
                                                  "Eoin",  "Francesco", "Gary", "Hiroshi"};
        const std::array<std::string, 7> last = {"Ng",         "Smith",       "Okonkwo", "Van der Berg",
                                                 "Fitzgerald", "Jones-Hughes", "Kowalczyk"};
        std::vector<TPlayerRecord> players(kPlayers);
        for (std::size_t i = 0; i < kPlayers; ++i) {
            players[i].FirstName = first[i % first.size()];
            players[i].Surname = last[(i / 7) % last.size()];
            players[i].Data.fill(static_cast<std::uint8_t>(i));
        }
        std::vector<TTeamRecord> teams(kTeams);
        for (std::size_t i = 0; i < kTeams; ++i) {
            teams[i].FullName = (i % 10 == 0 ? "United Athletic " : "Athletic Club ") + std::to_string(i);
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
        playerBytes = static_cast<std::int64_t>(p.size());
        teamBytes = static_cast<std::int64_t>(t.size());

        session = std::make_unique<Session>(settings, folder);
        Session& s = *session;
        s.CurrentSlot = 1;
        const bool ok = s.Files.loadPlayersAndTeams(
            playerPath, teamPath, [&s](const ProgressPayload& payload, std::int64_t value, ProgressCode code) {
                switch (code) {
                    case ProgressCode::PlayerFileOpened: s.PlayerCount = value; break;
                    case ProgressCode::TeamFileOpened: s.TeamCount = value; break;
                    case ProgressCode::PlayerIndexed: s.PlayerIndex.push_back(*std::get<const TRecordLocator*>(payload)); break;
                    case ProgressCode::TeamIndexed: s.TeamIndex.push_back(*std::get<const TRecordLocator*>(payload)); break;
                    default: break;
                }
            });
        if (!ok || s.PlayerIndex.size() != kPlayers || s.TeamIndex.size() != kTeams) std::abort();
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
        if (!searchPlayers(*s.session, "smith, hiroshi", list, bar)) {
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
