// What the journal costs. A player's save (one 340-byte block) and an import
// of 40,000 changed players, each made as one change of the slot (checked,
// journalled, synced), beside the same writes made durable without a
// journal: the blocks written in place and the file synced once.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/data_file.hpp"
#include "common/transaction.hpp"
#include "model/backups.hpp"
#include "model/demo_folder.hpp"
#include "model/game_folder.hpp"
#include "model/session.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;

constexpr int kPlayers = 40000;
constexpr int kTeams = 3000;

struct Slot {
    testsupport::TempDir dir;
    TSettings settings;
    std::unique_ptr<Session> session;
    Slot() {
        if (!writeDemoFolder(dir.path(), {1, kPlayers, kTeams, 1})) std::abort();
        session = std::make_unique<Session>(settings, dir.path().string());
        if (!session->loadSlot(1) || !session->loadPlayer(1)) std::abort();
    }
};

Slot& slot() {
    static Slot s;
    return s;
}

// Every player's data block as it is now.
std::vector<datafile::Bytes> allBlocks(Session& s) {
    std::vector<datafile::Bytes> blocks;
    blocks.reserve(s.PlayerIndex.size());
    for (std::size_t i = 0; i < s.PlayerIndex.size(); ++i) {
        TPlayerRecord record;
        if (!s.Files.readPlayer(s.PlayerIndex[i], record)) std::abort();
        blocks.emplace_back(record.Data.begin(), record.Data.end());
    }
    return blocks;
}

void BM_SavePlayerJournalled(benchmark::State& state) {
    Session& s = *slot().session;
    for (auto _ : state) {
        s.CurrentPlayer.Data[100] ^= 1;
        if (!s.savePlayer()) state.SkipWithError(s.LastWriteError.c_str());
    }
}
BENCHMARK(BM_SavePlayerJournalled)->Unit(benchmark::kMicrosecond);

void BM_SavePlayerWithoutJournal(benchmark::State& state) {
    Session& s = *slot().session;
    datafile::OpenedHandle file = datafile::openDataHandle(s.slotFile(kPlayerFilePrefix).string(), datafile::Access::ReadWrite);
    const auto offset = static_cast<std::uint64_t>(s.PlayerIndex[0].DataStart);
    for (auto _ : state) {
        s.CurrentPlayer.Data[100] ^= 1;
        if (!datafile::writeAtHandle(file.handle, offset, s.CurrentPlayer.Data).ok() ||
            !datafile::syncHandle(file.handle).empty())
            state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_SavePlayerWithoutJournal)->Unit(benchmark::kMicrosecond);

// The whole of a command line's `player P set`: the slot opened, the player
// read, changed and saved; with the journal, and with the block written and
// synced in place.
void setCommand(benchmark::State& state, bool journalled) {
    const std::string folder = slot().dir.path().string();
    for (auto _ : state) {
        TSettings settings;
        Session s(settings, folder);
        if (!s.loadSlot(1) || !s.holdWriteLock().empty() || !s.loadPlayer(5)) state.SkipWithError("cannot open");
        s.CurrentPlayer.Data[100] ^= 1;
        if (journalled) {
            if (!s.savePlayer()) state.SkipWithError(s.LastWriteError.c_str());
            continue;
        }
        datafile::OpenedHandle file =
            datafile::openDataHandle(s.slotFile(kPlayerFilePrefix).string(), datafile::Access::ReadWrite);
        if (!datafile::writeAtHandle(file.handle, static_cast<std::uint64_t>(s.PlayerIndex[4].DataStart),
                                     s.CurrentPlayer.Data)
                 .ok() ||
            !datafile::syncHandle(file.handle).empty())
            state.SkipWithError("write failed");
    }
}
void BM_SetCommandJournalled(benchmark::State& state) { setCommand(state, true); }
void BM_SetCommandWithoutJournal(benchmark::State& state) { setCommand(state, false); }
BENCHMARK(BM_SetCommandJournalled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetCommandWithoutJournal)->Unit(benchmark::kMillisecond);

void BM_ImportJournalled(benchmark::State& state) {
    Session& s = *slot().session;
    std::vector<datafile::Bytes> blocks = allBlocks(s);
    for (auto _ : state) {
        datafile::Transaction change = s.newChange();
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            datafile::Bytes changed = blocks[i];
            changed[7] ^= 1;
            s.addPlayerBlock(change, i, blocks[i], changed);
            blocks[i] = std::move(changed);
        }
        if (!s.commitChange(change)) state.SkipWithError(s.LastWriteError.c_str());
    }
}
BENCHMARK(BM_ImportJournalled)->Unit(benchmark::kMillisecond);

void BM_ImportWithoutJournal(benchmark::State& state) {
    Session& s = *slot().session;
    std::vector<datafile::Bytes> blocks = allBlocks(s);
    datafile::OpenedHandle file = datafile::openDataHandle(s.slotFile(kPlayerFilePrefix).string(), datafile::Access::ReadWrite);
    for (auto _ : state) {
        // The same work of reading and checking each block first.
        bool ok = true;
        datafile::Bytes found(kPlayerDataSize);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            datafile::Bytes changed = blocks[i];
            changed[7] ^= 1;
            const auto offset = static_cast<std::uint64_t>(s.PlayerIndex[i].DataStart);
            ok = ok && datafile::readAtHandle(file.handle, offset, found) && found == blocks[i];
            blocks[i] = std::move(changed);
        }
        for (std::size_t i = 0; i < blocks.size(); ++i)
            ok = ok && datafile::writeAtHandle(file.handle, static_cast<std::uint64_t>(s.PlayerIndex[i].DataStart), blocks[i]).ok();
        if (!ok || !datafile::syncHandle(file.handle).empty()) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_ImportWithoutJournal)->Unit(benchmark::kMillisecond);

// A backup of the whole slot (its seven files, each synced, the folder
// renamed whole) beside a plain copy of the same files, as `cp` makes it.
void BM_BackupSlot(benchmark::State& state) {
    Slot& s = slot();
    testsupport::TempDir store;
    SlotBackups backups(store.path(), s.session->GamePath, 1);
    for (auto _ : state) {
        const datafile::BackupWrite made = backups.take("velmora-cli player 5 set", 2);
        if (!made.ok()) state.SkipWithError(made.problem.c_str());
    }
}
BENCHMARK(BM_BackupSlot)->Unit(benchmark::kMillisecond);

void BM_CopySlotFiles(benchmark::State& state) {
    Slot& s = slot();
    testsupport::TempDir copies;
    int round = 0;
    for (auto _ : state) {
        const std::filesystem::path into = copies.path() / std::to_string(round++ % 2);
        std::filesystem::remove_all(into);
        std::filesystem::create_directory(into);
        for (const std::string_view prefix : kBackupFilePrefixes) {
            const std::filesystem::path file = s.session->slotFile(prefix);
            if (std::filesystem::exists(file)) std::filesystem::copy_file(file, into / file.filename());
        }
    }
}
BENCHMARK(BM_CopySlotFiles)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
