#include "core/process_services.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "scan_child.hpp"
#include "temp_dir.hpp"

namespace tarnique {
namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

void writeText(const fs::path& p, const std::string& text) {
    testsupport::writeFile(p, testsupport::Bytes(text.begin(), text.end()));
}

// How a fake process's memory file is laid out.
enum class Memory { Openable, Missing, Folder };

// One folder of a fake /proc and whether the list offers it.
struct FakeProcess {
    const char* folder;
    std::string cmdline;  // empty: no command line (a kernel thread)
    const char* comm;
    const char* exe;  // the executable link's target; empty: no link
    Memory memory;
    const char* shown;  // the display name when offered, else null
};

TEST(TarniqueChoosableProcesses, OnlyProcessesWithACommandLineAndOpenableMemory) {
    using namespace std::string_literals;
    const std::vector<FakeProcess> table = {
        {"1", "/sbin/init\0splash\0"s, "systemd", "/usr/lib/systemd/systemd", Memory::Openable, "systemd"},
        {"2", "", "kthreadd", "", Memory::Openable, nullptr},
        {"15", "", "ksoftirqd/0", "", Memory::Missing, nullptr},
        {"77", "", "defunct", "", Memory::Openable, nullptr},
        {"310", "C:\\GAMES\\GAME.EXE\0"s, "GAME.EXE", "/usr/bin/wine64-preloader", Memory::Openable, "GAME.EXE"},
        {"400", "/usr/bin/bash\0-l\0"s, "bash", "/usr/bin/bash", Memory::Missing, nullptr},
        {"401", "/usr/sbin/sshd\0"s, "sshd", "/usr/sbin/sshd", Memory::Folder, nullptr},
        {"402", "sleep\0"s "30\0"s, "sleep", "", Memory::Openable, "sleep"},
        {"self", "/usr/bin/cat\0"s, "cat", "/usr/bin/cat", Memory::Openable, nullptr},
        {"12a", "/usr/bin/cat\0"s, "cat", "/usr/bin/cat", Memory::Openable, nullptr},
    };

    TempDir proc;
    std::vector<std::pair<std::uint32_t, std::string>> expected;
    for (const FakeProcess& p : table) {
        const fs::path dir = proc / p.folder;
        fs::create_directory(dir);
        writeText(dir / "cmdline", p.cmdline);
        writeText(dir / "comm", std::string(p.comm) + "\n");
        if (*p.exe != '\0') fs::create_symlink(p.exe, dir / "exe");
        if (p.memory == Memory::Openable) writeText(dir / "mem", "");
        if (p.memory == Memory::Folder) fs::create_directory(dir / "mem");
        if (p.shown != nullptr) expected.emplace_back(static_cast<std::uint32_t>(std::stoul(p.folder)), p.shown);
    }

    // The folder's order is the file system's; compared by process ID.
    std::vector<std::pair<std::uint32_t, std::string>> listed;
    for (const ProcessSnapshotRow& row : choosableProcesses(proc.path().string())) {
        listed.emplace_back(row.processId, row.displayName);
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);

    // A process that ends while the list is made: its folder is still
    // there, but reading its command line fails (ESRCH from the kernel; a
    // folder in the file's place fails the read the same way). It is left
    // out, and the rest are listed as before.
    fs::create_directories(proc / "500" / "cmdline");
    writeText(proc / "500" / "mem", "");
    listed.clear();
    for (const ProcessSnapshotRow& row : choosableProcesses(proc.path().string())) {
        listed.emplace_back(row.processId, row.displayName);
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);

    EXPECT_TRUE(choosableProcesses((proc / "missing").string()).empty());
}

// A process that ends has no memory left, whether its parent reaps it at
// once or not yet (its ID then stays listed, with its start).
TEST(TarniqueOpenedProcess, HasEndedOnceItsMemoryIsGoneReapedOrNot) {
    for (const bool reaped : {false, true}) {
        SCOPED_TRACE(reaped ? "reaped" : "not reaped");
        testing::ScanChild child(1);
        const auto services = systemProcessServices();
        const auto process = services->open(child.pid());
        ASSERT_TRUE(process);
        std::uint8_t byte = 0;
        EXPECT_TRUE(process->read(child.address(), {&byte, 1}));
        EXPECT_FALSE(process->ended());
        if (reaped) {
            child.stop();
        } else {
            child.endUnreaped();
        }
        EXPECT_TRUE(process->ended());
        EXPECT_FALSE(process->read(child.address(), {&byte, 1}));
    }
}

}  // namespace
}  // namespace tarnique
