#include "core/targets.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "child_process.hpp"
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

TEST(TarniqueFileTarget, WritesInPlaceAndLengthensPastTheEnd) {
    TempDir dir;
    const auto path = (dir / "save.bin").string();
    writeFile(path, testsupport::patternedBytes(10));
    const Bytes bytes = {0xAA, 0xBB};
    EXPECT_TRUE(FileTarget::writeValue(path, 100, bytes).complete);
    auto after = readFile(path);
    ASSERT_EQ(after.size(), 102u);
    EXPECT_EQ(after[100], 0xAA);
    EXPECT_EQ(after[101], 0xBB);
    EXPECT_TRUE(std::all_of(after.begin() + 10, after.begin() + 100, [](auto b) { return b == 0; }));

    (void)FileTarget::writeValue(path, 2, bytes);
    after = readFile(path);
    auto expected = testsupport::patternedBytes(10);
    expected[2] = 0xAA;
    expected[3] = 0xBB;
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), after.begin()));
    EXPECT_EQ(after.size(), 102u);

    // Never created: the file must exist.
    EXPECT_FALSE(FileTarget::writeValue((dir / "new.bin").string(), 0, bytes).opened);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.bin"));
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
    // Opened, but the bytes cannot be stored: reported, not taken for success.
    const WriteOutcome full = FileTarget::applyPatchList("/dev/full", list);
    EXPECT_TRUE(full.opened);
    EXPECT_FALSE(full.complete);
    EXPECT_FALSE(FileTarget::writeValue("/dev/full", 0, Bytes{1, 2}).complete);
    EXPECT_FALSE(FileTarget::applyPatchList("/proc/self/exe", list).opened);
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
