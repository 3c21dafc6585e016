// Writes to a file target as one change: an interrupted write is undone by
// the next read or write, a file another program is writing is left alone,
// and a value or a patch list stopped at any moment leaves the old bytes or
// the new, never a mix. Process targets are not concerned.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/transaction.hpp"
#include "core/targets.hpp"
#include "recording_services.hpp"
#include "temp_dir.hpp"
#ifndef _WIN32
#include "crash_harness.hpp"
#endif

namespace tarnique {
namespace {

using testing::RecordingServices;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

constexpr std::chrono::milliseconds kShortWait{50};

// A value of four bytes at 100 and a patch list that writes 1000 twice.
const Bytes kValue{0xDE, 0xAD, 0xBE, 0xEF};
const std::vector<PatchItem> kPatchList = {{1000, 1}, {1001, 2}, {2000, 3}, {1000, 9}};

// A file target and what a value or the patch list makes of it.
struct TargetFile {
    TempDir dir;
    std::filesystem::path path = dir / "save.bin";
    Bytes before = testsupport::patternedBytes(3000);

    TargetFile() { writeFile(path, before); }
    [[nodiscard]] std::string file() const { return path.string(); }
    [[nodiscard]] bool journalThere() const { return std::filesystem::exists(dir / "save.bin-journal"); }
    [[nodiscard]] Bytes withValue() const {
        Bytes bytes = before;
        std::copy(kValue.begin(), kValue.end(), bytes.begin() + 100);
        return bytes;
    }
    [[nodiscard]] Bytes patched() const {
        Bytes bytes = before;
        for (const PatchItem& item : kPatchList) bytes[item.address] = item.byte;
        return bytes;
    }
};

TEST(TarniqueInterruptedChange, IsUndoneByTheNextReadOrWriteAndSaidOnce) {
    struct Case {
        const char* what;
        std::function<void(Target&)> run;
        std::function<Bytes(const TargetFile&)> after;
    };
    const std::vector<Case> cases = {
        {"a read", [](Target& t) { EXPECT_EQ(*t.readValues({Entry{0, "e", 1000, 2}}), ValueTexts{"91"}); },
         [](const TargetFile& f) { return f.before; }},
        {"a value written", [](Target& t) { EXPECT_TRUE(t.writeValue(100, kValue).complete); },
         [](const TargetFile& f) { return f.withValue(); }},
        {"the patch list", [](Target& t) { EXPECT_TRUE(t.applyPatchList(kPatchList).complete); },
         [](const TargetFile& f) { return f.patched(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TargetFile file;
        {
            // A write killed after its three bytes were written.
            datafile::Transaction change(file.dir.path().string(), journalNameFor("save.bin"));
            for (const std::uint64_t at : {1000, 1001, 2000}) change.add("save.bin", at, {}, {0x77});
            ASSERT_TRUE(change.begin().ok());
            for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(change.write(i).ok());
        }
        RecordingServices services;
        Target target(TargetMode::FileMode, services);
        target.chooseFile(file.file());
        c.run(target);
        EXPECT_EQ(target.takeUndone(), "An interrupted change to save.bin was undone: 3 blocks put back.");
        EXPECT_EQ(readFile(file.path), c.after(file));
        EXPECT_FALSE(file.journalThere());
        EXPECT_TRUE(target.readValues({Entry{0, "e", 0, 1}}));
        EXPECT_EQ(target.takeUndone(), "");
    }
}

TEST(TarniqueWriteLock, AFileAnotherProgramWritesIsNotWritten) {
    const TargetFile file;
    datafile::LockAttempt other = datafile::lockForWriting(file.file());
    ASSERT_TRUE(other) << other.problem;
    for (const WriteOutcome& outcome : {FileTarget::writeValue(file.file(), 100, kValue, kShortWait),
                                        FileTarget::applyPatchList(file.file(), kPatchList, kShortWait)}) {
        EXPECT_FALSE(outcome.opened);
        EXPECT_FALSE(outcome.complete);
        EXPECT_TRUE(outcome.unchanged);
        EXPECT_EQ(outcome.problem, "save.bin is being written by another program");
    }
    // Reading needs no lock.
    EXPECT_TRUE(FileTarget::readValues(file.file(), {Entry{0, "e", 0, 1}}, nullptr, kShortWait));
    EXPECT_EQ(readFile(file.path), file.before);
    EXPECT_FALSE(file.journalThere());

    other.lock.release();
    EXPECT_TRUE(FileTarget::writeValue(file.file(), 100, kValue, kShortWait).complete);
    EXPECT_EQ(readFile(file.path), file.withValue());
}

#ifndef _WIN32
// Stopped at every file event of a write, as by a kill or a power loss, then
// read again: the file holds the old bytes or the new ones, whole.
TEST(TarniqueCrashTrials, AValueOrAPatchListStoppedAnywhereLeavesTheOldOrTheNewBytes) {
    struct Case {
        const char* what;
        std::function<WriteOutcome(const std::string&)> write;
        std::function<Bytes(const TargetFile&)> after;
    };
    const std::vector<Case> cases = {
        {"a value", [](const std::string& path) { return FileTarget::writeValue(path, 100, kValue); },
         [](const TargetFile& f) { return f.withValue(); }},
        {"the patch list", [](const std::string& path) { return FileTarget::applyPatchList(path, kPatchList); },
         [](const TargetFile& f) { return f.patched(); }},
    };
    for (const Case& c : cases) {
        const TargetFile file;
        const Bytes after = c.after(file);
        const auto write = [&] {
            if (!c.write(file.file()).complete) throw std::runtime_error("the write failed");
        };
        const int events = crashharness::countEvents(write);
        ASSERT_EQ(readFile(file.path), after) << c.what;
        ASSERT_FALSE(file.journalThere());
        int sawOld = 0;
        for (const crashharness::Mode mode : {crashharness::Mode::Kill, crashharness::Mode::PowerLoss}) {
            for (int n = 1; n <= events; ++n) {
                SCOPED_TRACE(std::string(c.what) + " stopped at event " + std::to_string(n) +
                             (mode == crashharness::Mode::Kill ? " (kill)" : " (power loss)"));
                writeFile(file.path, file.before);
                ASSERT_TRUE(crashharness::stopAt(n, mode, write));
                ASSERT_TRUE(FileTarget::readValues(file.file(), {Entry{0, "e", 0, 1}}));
                const Bytes bytes = readFile(file.path);
                EXPECT_TRUE(bytes == file.before || bytes == after);
                EXPECT_FALSE(file.journalThere());
                sawOld += bytes == file.before;
            }
        }
        EXPECT_GT(sawOld, 0) << c.what;
        // Every stop comes before the journal's removal, the moment the change
        // is made: each one leaves the old bytes (the whole run gave the new).
    }
}
#endif

}  // namespace
}  // namespace tarnique
