// The transaction layer: commit, conflicts, refusals, recovery, the write
// lock, and old-or-new after a stop at every file event.

#include "common/transaction.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "system_faults.hpp"
#include "temp_dir.hpp"
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include "crash_harness.hpp"
#endif

namespace fs = std::filesystem;
using datafile::Bytes;
using datafile::Outcome;

namespace {

constexpr const char* kJournal = "CHANGE-journal";

Bytes readAllBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAllBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

Bytes slice(const Bytes& bytes, std::size_t at, std::size_t n) {
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// Two data files and a lock file in a folder, with their bytes before.
struct Folder {
    testsupport::TempDir dir;
    Bytes a = pattern(4096, 1);
    Bytes b = pattern(1024, 90);
    Folder() {
        writeAllBytes(dir.path() / "A.DAT", a);
        writeAllBytes(dir.path() / "B.DAT", b);
        writeAllBytes(dir.path() / "INDEX.IDX", Bytes(80, 0));
    }
    [[nodiscard]] std::string folder() const { return dir.path().string(); }
    [[nodiscard]] Bytes fileA() const { return readAllBytes(dir.path() / "A.DAT"); }
    [[nodiscard]] Bytes fileB() const { return readAllBytes(dir.path() / "B.DAT"); }
    [[nodiscard]] bool journal() const { return fs::exists(dir.path() / kJournal); }
    void restore() const {
        writeAllBytes(dir.path() / "A.DAT", a);
        writeAllBytes(dir.path() / "B.DAT", b);
        fs::remove(dir.path() / kJournal);
    }

    // Three blocks over both files, each expecting what is there.
    [[nodiscard]] datafile::Transaction change() const {
        datafile::Transaction tx(folder(), kJournal);
        tx.add("A.DAT", 100, slice(a, 100, 340), Bytes(340, 0xAA));
        tx.add("B.DAT", 0, slice(b, 0, 16), Bytes(16, 0xBB));
        tx.add("A.DAT", 3000, slice(a, 3000, 1000), Bytes(1000, 0xCC));
        return tx;
    }
    [[nodiscard]] Bytes changedA() const {
        Bytes after = a;
        std::fill_n(after.begin() + 100, 340, 0xAA);
        std::fill_n(after.begin() + 3000, 1000, 0xCC);
        return after;
    }
    [[nodiscard]] Bytes changedB() const {
        Bytes after = b;
        std::fill_n(after.begin(), 16, 0xBB);
        return after;
    }
};

TEST(Transaction, CommitWritesEveryBlockAndLeavesNoJournal) {
    Folder f;
    datafile::Transaction tx = f.change();
    const datafile::Result result = tx.commit();
    ASSERT_TRUE(result.ok()) << result.problem;
    EXPECT_EQ(f.fileA(), f.changedA());
    EXPECT_EQ(f.fileB(), f.changedB());
    EXPECT_FALSE(f.journal());
}

TEST(Transaction, RefusedChangesWriteNothing) {
    struct Case {
        const char* what;
        std::function<void(datafile::Transaction&, const Folder&)> add;
        Outcome outcome;
    };
    const std::vector<Case> cases = {
        {"a block changed by another program",
         [](datafile::Transaction& tx, const Folder& f) {
             tx.add("B.DAT", 500, slice(f.b, 500, 4), Bytes{1, 2, 3, 4});
             Bytes other = slice(f.a, 10, 4);
             other[0] ^= 1;
             tx.add("A.DAT", 10, other, Bytes{5, 6, 7, 8});
         },
         Outcome::Conflict},
        {"a block past the end", [](datafile::Transaction& tx, const Folder&) { tx.add("B.DAT", 1020, {}, Bytes(8, 1)); },
         Outcome::Failed},
        {"a file that is not there",
         [](datafile::Transaction& tx, const Folder&) { tx.add("C.DAT", 0, {}, Bytes(8, 1)); }, Outcome::Failed},
        {"a file outside the folder",
         [](datafile::Transaction& tx, const Folder&) { tx.add("../A.DAT", 0, {}, Bytes(8, 1)); }, Outcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        datafile::Transaction tx(f.folder(), kJournal);
        tx.add("A.DAT", 0, slice(f.a, 0, 8), Bytes(8, 0xEE));
        c.add(tx, f);
        const datafile::Result result = tx.commit();
        EXPECT_EQ(result.outcome, c.outcome) << result.problem;
        EXPECT_FALSE(result.problem.empty());
        EXPECT_EQ(f.fileA(), f.a);
        EXPECT_EQ(f.fileB(), f.b);
        EXPECT_FALSE(f.journal());
    }
}

TEST(Transaction, ConflictNamesTheFirstChangedBlock) {
    Folder f;
    writeAllBytes(f.dir.path() / "B.DAT", Bytes(1024, 0));
    datafile::Transaction tx = f.change();
    const datafile::Result result = tx.commit();
    EXPECT_EQ(result.outcome, Outcome::Conflict);
    EXPECT_EQ(result.conflict, 1u);
    EXPECT_EQ(f.fileA(), f.a);
}

TEST(Transaction, ResizeJournalsTheCutTailAndRecoveryPutsItBack) {
    Folder f;
    {
        datafile::Transaction tx(f.folder(), kJournal);
        tx.add("A.DAT", 0, slice(f.a, 0, 100), Bytes(100, 9));
        tx.resize("A.DAT", 100);
        ASSERT_TRUE(tx.begin().ok());
        ASSERT_TRUE(tx.write(0).ok());
        ASSERT_TRUE(tx.finish().ok());
    }
    EXPECT_EQ(f.fileA(), Bytes(100, 9));
    f.restore();
    // The same, stopped before the journal goes: the next opening undoes it.
    datafile::Transaction tx(f.folder(), kJournal);
    tx.add("A.DAT", 0, slice(f.a, 0, 100), Bytes(100, 9));
    tx.resize("A.DAT", 100);
    ASSERT_TRUE(tx.begin().ok());
    ASSERT_TRUE(tx.write(0).ok());
    fs::resize_file(f.dir.path() / "A.DAT", 100);
    ASSERT_TRUE(f.journal());
    const datafile::Recovery recovery = datafile::recover(f.folder(), kJournal);
    EXPECT_TRUE(recovery.found && recovery.undone) << recovery.problem;
    EXPECT_EQ(f.fileA(), f.a);
    EXPECT_FALSE(f.journal());
}

// A whole file put back from a longer copy: its block reaches past the end
// of the file, up to the size the change sets. A rollback and a recovery
// both give the file back its old length and bytes.
TEST(Transaction, ABlockMayLengthenAFileThatTheChangeResizes) {
    Folder f;
    const Bytes longer = pattern(1500, 33);
    const auto change = [&] {
        datafile::Transaction tx(f.folder(), kJournal);
        tx.add("B.DAT", 0, f.b, longer);
        tx.resize("B.DAT", longer.size());
        return tx;
    };
    {
        datafile::Transaction tx = change();
        const datafile::Result result = tx.commit();
        ASSERT_TRUE(result.ok()) << result.problem;
        EXPECT_EQ(f.fileB(), longer);
        EXPECT_FALSE(f.journal());
    }
    f.restore();
    {
        datafile::Transaction tx = change();
        ASSERT_TRUE(tx.begin().ok());
        ASSERT_TRUE(tx.write(0).ok());
        ASSERT_EQ(f.fileB(), longer);
        ASSERT_TRUE(tx.rollback().ok());
        EXPECT_EQ(f.fileB(), f.b);
        EXPECT_FALSE(f.journal());
    }
    {
        // Stopped before the journal goes: the next opening undoes it.
        datafile::Transaction tx = change();
        ASSERT_TRUE(tx.begin().ok());
        ASSERT_TRUE(tx.write(0).ok());
        const datafile::Recovery recovery = datafile::recover(f.folder(), kJournal);
        EXPECT_TRUE(recovery.found && recovery.undone) << recovery.problem;
        EXPECT_EQ(f.fileB(), f.b);
        EXPECT_FALSE(f.journal());
    }

    const struct {
        const char* what;
        std::function<void(datafile::Transaction&)> add;
        Outcome outcome;
    } refused[] = {
        {"without a resize", [&](datafile::Transaction& tx) { tx.add("B.DAT", 0, f.b, longer); }, Outcome::Failed},
        {"past the size set",
         [&](datafile::Transaction& tx) {
             tx.add("B.DAT", 0, f.b, longer);
             tx.resize("B.DAT", 1400);
         },
         Outcome::Failed},
        {"expecting a length of neither",
         [&](datafile::Transaction& tx) {
             tx.add("B.DAT", 0, slice(f.b, 0, 1000), longer);
             tx.resize("B.DAT", longer.size());
         },
         Outcome::Failed},
        {"expecting bytes the file does not hold",
         [&](datafile::Transaction& tx) {
             Bytes other = f.b;
             other[1023] ^= 1;
             tx.add("B.DAT", 0, other, longer);
             tx.resize("B.DAT", longer.size());
         },
         Outcome::Conflict},
        {"expecting bytes past the end",
         [&](datafile::Transaction& tx) {
             Bytes whole = f.b;
             whole.resize(longer.size());
             tx.add("B.DAT", 0, whole, longer);
             tx.resize("B.DAT", longer.size());
         },
         Outcome::Conflict},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        f.restore();
        datafile::Transaction tx(f.folder(), kJournal);
        c.add(tx);
        const datafile::Result result = tx.commit();
        EXPECT_EQ(result.outcome, c.outcome) << result.problem;
        EXPECT_EQ(f.fileB(), f.b);
        EXPECT_FALSE(f.journal());
    }
}

TEST(Transaction, RollbackAfterSomeWritesPutsEverythingBack) {
    Folder f;
    datafile::Transaction tx = f.change();
    ASSERT_TRUE(tx.begin().ok());
    ASSERT_TRUE(tx.write(0).ok());
    ASSERT_TRUE(tx.write(1).ok());
    ASSERT_TRUE(tx.rollback().ok());
    EXPECT_EQ(f.fileA(), f.a);
    EXPECT_EQ(f.fileB(), f.b);
    EXPECT_FALSE(f.journal());
}

TEST(Recovery, PutsBackAWholeJournalAndDropsABrokenOne) {
    Folder f;
    // A whole journal from a change stopped after its first write.
    {
        datafile::Transaction tx = f.change();
        ASSERT_TRUE(tx.begin().ok());
        ASSERT_TRUE(tx.write(0).ok());
        ASSERT_TRUE(tx.write(1).ok());
        // The program "dies" here: the object goes without rollback or finish.
        const Bytes journal = readAllBytes(f.dir.path() / kJournal);
        (void)tx.rollback();
        writeAllBytes(f.dir.path() / "A.DAT", f.changedA());
        writeAllBytes(f.dir.path() / "B.DAT", f.changedB());
        writeAllBytes(f.dir.path() / kJournal, journal);
    }
    datafile::Recovery recovery = datafile::recover(f.folder(), kJournal);
    EXPECT_TRUE(recovery.found);
    EXPECT_TRUE(recovery.undone) << recovery.problem;
    EXPECT_EQ(recovery.blocks, 3u);
    EXPECT_EQ(recovery.files, (std::vector<std::string>{"A.DAT", "B.DAT"}));
    EXPECT_EQ(f.fileA(), f.a);
    EXPECT_EQ(f.fileB(), f.b);
    EXPECT_FALSE(f.journal());

    // Broken journals: cut short, one byte changed, a name outside the
    // folder with a checksum that holds. None is applied; each goes.
    Bytes whole;
    {
        datafile::Transaction tx = f.change();
        ASSERT_TRUE(tx.begin().ok());
        whole = readAllBytes(f.dir.path() / kJournal);
        ASSERT_TRUE(tx.rollback().ok());
    }
    Bytes flipped = whole;
    flipped[40] ^= 0x10;
    Bytes outside = whole;
    // "A.DAT" is the first name, at offset 18: make it "/.DAT" and seal it.
    ASSERT_EQ(outside[18], 'A');
    outside[18] = '/';
    const std::uint64_t sum = datafile::journalChecksum(std::span(outside).first(outside.size() - 8));
    for (int i = 0; i < 8; ++i) outside[outside.size() - 8 + i] = static_cast<std::uint8_t>(sum >> (8 * i));
    for (const Bytes& broken : {Bytes(whole.begin(), whole.begin() + 30), flipped, outside, Bytes{}}) {
        writeAllBytes(f.dir.path() / "A.DAT", f.changedA());
        writeAllBytes(f.dir.path() / kJournal, broken);
        recovery = datafile::recover(f.folder(), kJournal);
        EXPECT_TRUE(recovery.found);
        EXPECT_FALSE(recovery.undone);
        EXPECT_TRUE(recovery.ok()) << recovery.problem;
        EXPECT_EQ(f.fileA(), f.changedA());
        EXPECT_FALSE(f.journal());
    }
    // No journal: nothing found, nothing done.
    recovery = datafile::recover(f.folder(), kJournal);
    EXPECT_FALSE(recovery.found);
}

// Journals and backups on disk carry this checksum: its values are fixed,
// and a text given in pieces sums as the whole text does.
TEST(Checksum, FixedValuesAndPiecesAddUpToTheWhole) {
    const auto bytes = [](std::string_view text) {
        return Bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                     reinterpret_cast<const std::uint8_t*>(text.data()) + text.size());
    };
    EXPECT_EQ(datafile::journalChecksum({}), 0xaf63bd4c8601b7dfull);
    EXPECT_EQ(datafile::journalChecksum(bytes("SUITEJNL")), 0x11688890982ca87eull);
    EXPECT_EQ(datafile::journalChecksum(bytes("An interrupted change")), 0xaf4fcf070c6d2299ull);
    const Bytes text = pattern(1000, 3);
    for (const std::size_t piece : {1u, 3u, 7u, 8u, 9u, 64u, 999u, 1000u}) {
        datafile::Checksum sum;
        for (std::size_t at = 0; at < text.size(); at += piece)
            sum.add(std::span(text).subspan(at, std::min(piece, text.size() - at)));
        EXPECT_EQ(sum.value(), datafile::journalChecksum(text)) << piece;
    }
}

TEST(Transaction, AJournalLeftBehindStopsTheNextChange) {
    Folder f;
    writeAllBytes(f.dir.path() / kJournal, Bytes{1, 2, 3});
    datafile::Transaction tx = f.change();
    const datafile::Result result = tx.commit();
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(f.fileA(), f.a);
}

TEST(WriteLock, OneHolderAtATime) {
    Folder f;
    const std::string lockFile = (f.dir.path() / "INDEX.IDX").string();
    datafile::LockAttempt first = datafile::lockForWriting(lockFile);
    ASSERT_TRUE(first) << first.problem;
    // A second holder (another opening: as another program) waits, then gives up.
    datafile::LockAttempt second = datafile::lockForWriting(lockFile, std::chrono::milliseconds(100));
    EXPECT_FALSE(second);
    EXPECT_TRUE(second.busy);
    EXPECT_NE(second.problem.find("is being written by another program"), std::string::npos) << second.problem;
    // Released while the other waits: the waiter gets it.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        first.lock.release();
    });
    datafile::LockAttempt third = datafile::lockForWriting(lockFile, std::chrono::milliseconds(3000));
    releaser.join();
    EXPECT_TRUE(third) << third.problem;
    EXPECT_EQ(readAllBytes(f.dir.path() / "INDEX.IDX"), Bytes(80, 0));

    datafile::LockAttempt missing = datafile::lockForWriting((f.dir.path() / "NONE.IDX").string());
    EXPECT_FALSE(missing);
    EXPECT_FALSE(missing.busy);
}

#ifndef _WIN32
TEST(WriteLock, HeldAgainstAnotherProcess) {
    Folder f;
    const std::string lockFile = (f.dir.path() / "INDEX.IDX").string();
    datafile::LockAttempt held = datafile::lockForWriting(lockFile);
    ASSERT_TRUE(held);
    const pid_t child = ::fork();
    if (child == 0) {
        datafile::LockAttempt other = datafile::lockForWriting(lockFile, std::chrono::milliseconds(50));
        ::_exit(other ? 1 : (other.busy ? 0 : 2));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Transaction, AWriteThatFailsPartWayIsRolledBack) {
    Folder f;
    // Files may not grow past 2 KiB: the journal fits, the block at 3000 fails.
    testsupport::WriteLimit limit(2048);
    datafile::Transaction tx = f.change();
    const datafile::Result result = tx.commit();
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_NE(result.problem.find("left as they were"), std::string::npos) << result.problem;
    EXPECT_EQ(f.fileA(), f.a);
    EXPECT_EQ(f.fileB(), f.b);
    EXPECT_FALSE(f.journal());
}

// Stops `operation` at each of its `events` file events, as a kill or a
// power loss would, then opens the folder again: every file must be as
// before or as after (`afterA`, `afterB`), whole. Gives how many stops left
// the files as before.
int stopsLeavingOld(Folder& f, int events, const std::function<void()>& operation, const Bytes& afterA,
                    const Bytes& afterB) {
    int sawOld = 0;
    for (const crashharness::Mode mode : {crashharness::Mode::Kill, crashharness::Mode::PowerLoss}) {
        for (int n = 1; n <= events; ++n) {
            SCOPED_TRACE("stopped at event " + std::to_string(n) +
                         (mode == crashharness::Mode::Kill ? " (kill)" : " (power loss)"));
            f.restore();
            EXPECT_TRUE(crashharness::stopAt(n, mode, operation));
            const datafile::Recovery recovery = datafile::recover(f.folder(), kJournal);
            EXPECT_TRUE(recovery.ok()) << recovery.problem;
            const Bytes a = f.fileA();
            const Bytes b = f.fileB();
            const bool old = a == f.a && b == f.b;
            const bool changed = a == afterA && b == afterB;
            EXPECT_TRUE(old || changed);
            EXPECT_FALSE(f.journal());
            sawOld += old;
        }
    }
    return sawOld;
}

TEST(CrashTrials, EveryStopLeavesOldOrNew) {
    Folder f;
    const auto operation = [&] {
        datafile::LockAttempt lock = datafile::lockForWriting((f.dir.path() / "INDEX.IDX").string());
        if (!lock) throw std::runtime_error(lock.problem);
        datafile::Transaction tx = f.change();
        tx.resize("B.DAT", 1000);
        if (!tx.commit().ok()) throw std::runtime_error("commit failed");
    };
    const int events = crashharness::countEvents(operation);
    Bytes afterB = f.changedB();
    afterB.resize(1000);
    ASSERT_EQ(f.fileA(), f.changedA());
    ASSERT_EQ(f.fileB(), afterB);
    ASSERT_GE(events, 9);
    // A stop before the journal's removal, the last event, undoes the change.
    EXPECT_EQ(stopsLeavingOld(f, events, operation, f.changedA(), afterB), 2 * events);
}

// The same for whole files put back from copies, one longer and one
// shorter than the file.
TEST(CrashTrials, WholeFilesPutBackLeaveOldOrNew) {
    Folder f;
    const Bytes newA = pattern(3000, 55);
    const Bytes newB = pattern(2000, 77);
    const auto operation = [&] {
        datafile::LockAttempt lock = datafile::lockForWriting((f.dir.path() / "INDEX.IDX").string());
        if (!lock) throw std::runtime_error(lock.problem);
        datafile::Transaction tx(f.folder(), kJournal);
        tx.add("A.DAT", 0, slice(f.a, 0, newA.size()), newA);
        tx.resize("A.DAT", newA.size());
        tx.add("B.DAT", 0, f.b, newB);
        tx.resize("B.DAT", newB.size());
        if (!tx.commit().ok()) throw std::runtime_error("commit failed");
    };
    const int events = crashharness::countEvents(operation);
    ASSERT_EQ(f.fileA(), newA);
    ASSERT_EQ(f.fileB(), newB);
    EXPECT_EQ(stopsLeavingOld(f, events, operation, newA, newB), 2 * events);
}
#endif

}  // namespace
