#include "core/targets.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "child_process.hpp"
#include "fault_injection.hpp"
#include "recording_services.hpp"
#include "temp_dir.hpp"

namespace tarnique {
namespace {

using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

using testing::RecordingServices;

Entry entryAt(std::uint32_t address, std::uint8_t code) { return Entry{0, "e", address, code}; }

TEST(TarniqueFileTarget, ReadsWidthBytesWithZeroesPastTheEnd) {
    TempDir dir;
    const auto path = (dir / "save.bin").string();
    writeFile(path, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0xCD, 0xCC, 0xC9, 0x42});
    const std::vector<Entry> list = {
        entryAt(0, 2),  entryAt(1, 3),  entryAt(2, 5),   entryAt(8, 6),
        entryAt(10, 5),  // two bytes exist: 0xC9 0x42
        entryAt(500, 4), entryAt(3, 9),  // past the end; an unknown type reads nothing
    };
    const auto texts = FileTarget::readValues(path, list);
    ASSERT_TRUE(texts);
    EXPECT_EQ(*texts, (ValueTexts{"16", "12320", "1615872048", "100", "17097", "0", "0"}));

    EXPECT_FALSE(FileTarget::readValues((dir / "missing.bin").string(), list));
    EXPECT_FALSE(FileTarget::readValues("", list));
    EXPECT_FALSE(FileTarget::readValues(dir.path().string(), list));  // a folder
}

TEST(TarniqueFileTarget, WritesInPlaceAndRefusesEveryWritePastTheEnd) {
    TempDir dir;
    const auto path = (dir / "save.bin").string();
    const Bytes before = testsupport::patternedBytes(10);
    writeFile(path, before);
    struct Case {
        std::uint32_t address;
        Bytes bytes;
        const char* refusal;  // empty when the write is made
    };
    const Case cases[] = {
        {100, {0xAA, 0xBB}, "the value at address 100 (2 bytes) lies past the end of the file, which holds 10 bytes"},
        {9, {0xAA, 0xBB}, "the value at address 9 (2 bytes) lies past the end"},  // partly past
        {10, {0xAA}, "the value at address 10 (1 byte) lies past the end"},
        {0xFFFFFFFF, {1, 2, 3, 4}, "the value at address 4294967295 (4 bytes) lies past the end"},
        {8, {0xAA, 0xBB}, ""},
        {2, {0xCC, 0xDD, 0xEE, 0xFF}, ""},
    };
    Bytes expected = before;
    for (const Case& c : cases) {
        const WriteOutcome outcome = FileTarget::writeValue(path, c.address, c.bytes);
        const std::string refusal = c.refusal;
        EXPECT_TRUE(outcome.opened);
        EXPECT_EQ(outcome.complete, refusal.empty()) << c.address;
        EXPECT_EQ(outcome.pastEnd, !refusal.empty()) << c.address;
        EXPECT_EQ(outcome.problem.find(refusal), 0u) << outcome.problem;
        if (refusal.empty()) std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + c.address);
        EXPECT_EQ(readFile(path), expected) << c.address;
    }

    // Never created: the file must exist.
    EXPECT_FALSE(FileTarget::writeValue((dir / "new.bin").string(), 0, Bytes{1}).opened);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.bin"));
}

TEST(TarniqueFileTarget, APatchListWithAnItemPastTheEndWritesNothing) {
    TempDir dir;
    const auto path = (dir / "save.bin").string();
    const Bytes before = testsupport::patternedBytes(3000);
    writeFile(path, before);
    const WriteOutcome outcome = FileTarget::applyPatchList(path, {{1000, 1}, {2999, 2}, {3000, 3}, {5, 4}});
    EXPECT_TRUE(outcome.opened);
    EXPECT_FALSE(outcome.complete);
    EXPECT_TRUE(outcome.pastEnd);
    EXPECT_EQ(outcome.problem, "patch item 3 at address 3000 lies past the end of the file, which holds 3000 bytes; "
                               "a file is never lengthened, so nothing was written");
    EXPECT_EQ(readFile(path), before);
}

TEST(TarniqueFileTarget, PatchListIsOneByteWritesInListOrder) {
    TempDir dir;
    const auto path = (dir / "save.bin").string();
    writeFile(path, Bytes(3000, 0));
    const std::vector<PatchItem> list = {{1000, 1}, {1001, 2}, {1002, 3}, {2000, 4}, {1003, 5}, {1000, 9}};
    EXPECT_TRUE(FileTarget::applyPatchList(path, list).opened);
    const auto after = readFile(path);
    EXPECT_EQ(Bytes(after.begin() + 1000, after.begin() + 1004), (Bytes{9, 2, 3, 5}));
    EXPECT_EQ(after[2000], 4);
    EXPECT_EQ(std::count(after.begin(), after.end(), 0), 3000 - 5);

    EXPECT_TRUE(FileTarget::applyPatchList(path, list).complete);
    EXPECT_FALSE(FileTarget::applyPatchList((dir / "missing.bin").string(), list).opened);
    EXPECT_FALSE(FileTarget::applyPatchList("/proc/self/exe", list).opened);
}

TEST(TarniqueFileTarget, AWriteTheSystemRefusesPartWayIsUndone) {
    TempDir dir;
    const auto path = (dir / "save.bin").string();
    writeFile(path, Bytes(3000, 0));
    // The system refuses this program's writes at offset 1500 and beyond:
    // the journal fits, the bytes past the limit do not.
    testsupport::WriteLimit limit(1500);

    const WriteOutcome patch = FileTarget::applyPatchList(path, {{1000, 1}, {1001, 2}, {1002, 3}, {2000, 4}, {1003, 5}});
    EXPECT_TRUE(patch.opened);
    EXPECT_FALSE(patch.complete);
    EXPECT_TRUE(patch.unchanged);
    EXPECT_EQ(patch.problem, "writing patch item 4 at address 2000 failed; nothing was written");
    EXPECT_EQ(readFile(path), Bytes(3000, 0));

    // Two bytes at 1499: the first is taken, the second refused, and the
    // first put back.
    const WriteOutcome value = FileTarget::writeValue(path, 1499, Bytes{0xAA, 0xBB});
    EXPECT_FALSE(value.complete);
    EXPECT_TRUE(value.unchanged);
    EXPECT_EQ(value.problem, "writing the value at address 1499 failed; nothing was written");
    EXPECT_EQ(readFile(path), Bytes(3000, 0));
    EXPECT_FALSE(std::filesystem::exists(dir / "save.bin-journal"));
}

TEST(TarniqueFileTarget, AFullDiskStopsAWriteBeforeAnyByteIsWritten) {
    // The journal needs room on the disk before a byte of the file is written.
    const auto disk = testsupport::SmallDisk::mount(64 * 1024);
    if (!disk) GTEST_SKIP() << "mounting a small file system is not permitted here";
    const auto path = (*disk / "save.bin").string();
    writeFile(path, Bytes(3000, 0));
    disk->fill("FILLER");
    for (const WriteOutcome& outcome :
         {FileTarget::applyPatchList(path, {{1000, 1}, {2999, 2}}), FileTarget::writeValue(path, 0, Bytes{7, 8})}) {
        EXPECT_TRUE(outcome.opened);
        EXPECT_FALSE(outcome.complete);
        EXPECT_TRUE(outcome.unchanged);
        EXPECT_NE(outcome.problem.find("save.bin-journal cannot be written (No space left on device); nothing was "
                                       "written"),
                  std::string::npos)
            << outcome.problem;
    }
    EXPECT_EQ(readFile(path), Bytes(3000, 0));
    EXPECT_FALSE(std::filesystem::exists(*disk / "save.bin-journal"));
}

TEST(TarniqueFileTarget, SpecialFilesAreRefusedWithoutWaiting) {
    TempDir dir;
    testsupport::makeFifo(dir / "pipe");
    const std::vector<Entry> list = {entryAt(0, 1)};
    const std::pair<std::string, std::string> cases[] = {
        {(dir / "pipe").string(), "it is a FIFO (named pipe), not a regular file"},
        {"/dev/full", "it is a character device, not a regular file"},
        {dir.path().string(), "it is a folder, not a regular file"},
    };
    for (const auto& [path, problem] : cases) {
        EXPECT_FALSE(FileTarget::readValues(path, list)) << path;
        const WriteOutcome value = FileTarget::writeValue(path, 0, Bytes{1});
        EXPECT_FALSE(value.opened);
        EXPECT_EQ(value.problem, problem);
        const WriteOutcome patch = FileTarget::applyPatchList(path, {{0, 1}});
        EXPECT_FALSE(patch.opened);
        EXPECT_EQ(patch.problem, problem);
    }

    // A chosen file that becomes a FIFO before the next read and write.
    RecordingServices services;
    Target target(TargetMode::FileMode, services);
    writeFile(dir / "save.bin", Bytes(4, 7));
    target.chooseFile((dir / "save.bin").string());
    EXPECT_EQ(*target.readValues(list), ValueTexts{"7"});
    std::filesystem::remove(dir / "save.bin");
    testsupport::makeFifo(dir / "save.bin");
    EXPECT_FALSE(target.readValues(list));
    EXPECT_FALSE(target.writeValue(0, Bytes{1}).opened);
}

TEST(TarniquePatchRuns, CutAtEveryBreakInListOrder) {
    struct Case {
        std::vector<PatchItem> list;
        std::vector<PatchRun> runs;
    };
    std::vector<PatchItem> longList;
    Bytes longBytes;
    for (std::uint32_t k = 0; k < 199; ++k) {
        longList.push_back({5000 + k, static_cast<std::uint8_t>(k)});
        longBytes.push_back(static_cast<std::uint8_t>(k));
    }
    const Case cases[] = {
        {{{1000, 1}, {1001, 2}, {1002, 3}, {2000, 4}, {1003, 5}}, {{1000, {1, 2, 3}}, {2000, {4}}, {1003, {5}}}},
        {{{7, 1}, {7, 2}}, {{7, {1}}, {7, {2}}}},
        {{{9, 1}, {8, 2}}, {{9, {1}}, {8, {2}}}},
        {{{0xFFFFFFFF, 1}, {0, 2}}, {{0xFFFFFFFF, {1}}, {0, {2}}}},
        {longList, {{5000, longBytes}}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(patchRuns(c.list), c.runs);
}

TEST(TarniqueProcessTarget, OneWritePerRunAndNothingForAnUnopenedProcess) {
    RecordingServices services;
    ProcessTarget target(services);
    const std::vector<PatchItem> list = {{1000, 1}, {1001, 2}, {1002, 3}, {2000, 4}, {1003, 5}};
    EXPECT_TRUE(target.applyPatchList(42, list).opened);
    EXPECT_EQ(services.writes, (std::vector<RecordingServices::Write>{{1000, {1, 2, 3}}, {2000, {4}}, {1003, {5}}}));

    services.writes.clear();
    EXPECT_FALSE(target.applyPatchList(0, list).opened);
    EXPECT_FALSE(target.readValues(0, {entryAt(1, 1)}));
    EXPECT_FALSE(target.writeValue(7, 1, Bytes{1}).opened);
    EXPECT_TRUE(services.writes.empty());

    // A read that fails shows "0" even when part of it was copied.
    EXPECT_EQ(*target.readValues(42, {entryAt(1, 5)}), ValueTexts{"0"});
}

TEST(TarniqueProcessTarget, ListingKeepsTheFirstThousandInSnapshotOrder) {
    RecordingServices services;
    for (std::uint32_t i = 0; i < 1500; ++i) services.rows.push_back({3000 - i, "P" + std::to_string(i)});
    ProcessTarget target(services);
    const auto listing = target.listProcesses();
    ASSERT_EQ(listing.size(), 1000u);
    EXPECT_EQ(listing.front().processId, 3000u);
    EXPECT_EQ(listing.back().displayName, "P999");
}

TEST(TarniqueProcessNames, LastPathComponentPreferringAWindowsCommandLine) {
    const std::tuple<const char*, const char*, const char*, const char*> table[] = {
        {"C:\\GAMES\\GAME.EXE", "/usr/bin/wine64-preloader", "GAME.EXE", "GAME.EXE"},
        {"c:/games/Game.exe", "/usr/bin/wine-preloader", "Game.exe", "Game.exe"},
        {"GAME.EXE", "/opt/wine/bin/wineserver", "wineserver", "wineserver"},
        {"/usr/bin/bash", "/usr/bin/bash", "bash", "bash"},
        {"bash", "/usr/bin/bash", "bash", "bash"},
        {"", "", "kthreadd", "kthreadd"},
        {"", "/bin/cat", "cat", "cat"},
    };
    for (const auto& [first, exe, shortName, shown] : table) {
        EXPECT_EQ(processDisplayName(first, exe, shortName), shown) << first << " | " << exe;
    }
}

class TarniqueLiveProcess : public ::testing::Test {
protected:
    testing::ChildProcess child;
    std::unique_ptr<ProcessServices> services = systemProcessServices();
};

TEST_F(TarniqueLiveProcess, ReadsValuesAtTheirAddresses) {
    ProcessTarget target(*services);
    const std::uint32_t a = child.address();
    // Pattern byte i is (i * 7 + 3) mod 256.
    const auto texts = target.readValues(child.pid(), {entryAt(a, 2), entryAt(a + 1, 4), entryAt(a + 2, 5),
                                                       entryAt(a + 4096, 1), entryAt(0x1000, 5)});
    ASSERT_TRUE(texts);
    const std::uint32_t wide = 17u | (24u << 8) | (31u << 16) | (38u << 24);
    EXPECT_EQ(*texts, (ValueTexts{"3", std::to_string(10 | (17 << 8)), std::to_string(wide),
                                  std::to_string((4096 * 7 + 3) & 0xFF), "0"}));
}

TEST_F(TarniqueLiveProcess, WritesValuesAndPatchRunsAlsoIntoReadOnlyPages) {
    ProcessTarget target(*services);
    const std::uint32_t a = child.address();
    EXPECT_TRUE(target.writeValue(child.pid(), a + 10, Bytes{0xDE, 0xAD}).complete);
    EXPECT_EQ(child.peek(a + 9, 4), (Bytes{66, 0xDE, 0xAD, 87}));

    const std::uint32_t ro = a + 4096;  // read-only in the child: reached through its memory file
    EXPECT_TRUE(target.applyPatchList(child.pid(), {{ro, 1}, {ro + 1, 2}, {ro + 2, 3}, {a, 9}, {ro + 3, 4}}).opened);
    EXPECT_EQ(child.peek(ro, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(child.peek(a, 2), (Bytes{9, 10}));
    EXPECT_EQ(*target.readValues(child.pid(), {entryAt(ro, 5)}), ValueTexts{std::to_string(0x04030201)});

    // Memory that is not mapped: the process opens, the writes fail.
    const WriteOutcome unmapped = target.applyPatchList(child.pid(), {{a, 7}, {0x1000, 1}});
    EXPECT_TRUE(unmapped.opened);
    EXPECT_FALSE(unmapped.complete);
    EXPECT_EQ(child.peek(a, 1), Bytes{7});
    EXPECT_FALSE(target.writeValue(child.pid(), 0x1000, Bytes{1}).complete);
}

TEST_F(TarniqueLiveProcess, AnEndedProcessCannotBeOpened) {
    ProcessTarget target(*services);
    const std::uint32_t pid = child.pid();
    child.stop();
    EXPECT_FALSE(target.readValues(pid, {entryAt(0x1000, 1)}));
    EXPECT_FALSE(target.applyPatchList(pid, {{0x1000, 1}}).opened);
    EXPECT_FALSE(target.readValues(0, {entryAt(0x1000, 1)}));
}

TEST(TarniqueProcessListing, ShowsAWineStyleGameByItsWindowsName) {
    // A process whose command line starts with a Windows path, as a game run
    // under Wine has.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl("/bin/sleep", "C:\\GAMES\\GAME.EXE", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaper{pid};

    auto services = systemProcessServices();
    std::string shown;
    for (int attempt = 0; attempt < 100 && shown != "GAME.EXE"; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // until the exec has happened
        for (const auto& row : services->snapshot()) {
            if (row.processId == static_cast<std::uint32_t>(pid)) shown = row.displayName;
        }
    }
    EXPECT_EQ(shown, "GAME.EXE");

    const auto rows = services->snapshot();
    const auto self = std::find_if(rows.begin(), rows.end(),
                                   [](const auto& r) { return r.processId == static_cast<std::uint32_t>(::getpid()); });
    ASSERT_NE(self, rows.end());
    EXPECT_EQ(self->displayName, "tarnique_core_tests");
}

TEST(TarniqueTargetChoice, ModesDecideWhatIsDone) {
    TempDir dir;
    const auto path = (dir / "save.bin").string();
    writeFile(path, Bytes(4, 7));
    RecordingServices services;
    services.rows = {{5, "A.EXE"}, {42, "GAME.EXE"}};
    const std::vector<Entry> list = {entryAt(0, 1)};

    Target file(TargetMode::FileMode, services);
    EXPECT_FALSE(file.readValues(list));  // nothing chosen yet
    EXPECT_FALSE(file.applyPatchList({{1, 1}}).opened);
    file.chooseFile(path);
    EXPECT_EQ(*file.readValues(list), ValueTexts{"7"});
    EXPECT_TRUE(file.writeValue(0, Bytes{9}).complete);
    EXPECT_EQ(readFile(path)[0], 9);

    Target process(TargetMode::ProcessMode, services);
    EXPECT_FALSE(process.applyPatchList({{1, 1}}).opened);
    process.listProcesses();
    process.chooseProcess(1);
    EXPECT_EQ(process.choice().chosenProcessId, 42u);
    process.chooseProcess(5);  // no such row: the choice stays
    EXPECT_EQ(process.choice().chosenProcessId, 42u);
    EXPECT_TRUE(process.applyPatchList({{1, 1}}).opened);

    for (TargetMode mode : {TargetMode::Inert, TargetMode::Unconfigured}) {
        Target none(mode, services);
        none.chooseFile(path);
        none.chooseProcessId(42);
        services.writes.clear();
        EXPECT_FALSE(none.readValues(list));
        EXPECT_FALSE(none.writeValue(0, Bytes{1}).opened);
        EXPECT_FALSE(none.applyPatchList({{1, 1}}).opened);
        EXPECT_TRUE(services.writes.empty());
        EXPECT_EQ(readFile(path)[0], 9);
    }
}

}  // namespace
}  // namespace tarnique
