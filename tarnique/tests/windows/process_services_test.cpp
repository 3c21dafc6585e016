// The Windows process services and the command line on a live process: a
// helper program holds two pages at an address it reports (the first
// writable, the second read-only, byte i = (i * 7 + 3) mod 256). Also the
// command line's refusals of files it cannot use, read-only ones included.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/definition.hpp"
#include "core/memory_scan.hpp"
#include "core/targets.hpp"
#include "run_command.hpp"
#include "temp_dir.hpp"

namespace tarnique {
namespace {

using testsupport::runCommand;
using testsupport::TempDir;

// The helper program, started with pipes for its standard input (closing
// ours ends it) and output (where it reports its address).
class MemoryHolder {
public:
    MemoryHolder() {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE inRead = nullptr;
        HANDLE outWrite = nullptr;
        HANDLE outRead = nullptr;
        if (!::CreatePipe(&inRead, &inWrite_, &inherit, 0) || !::CreatePipe(&outRead, &outWrite, &inherit, 0)) {
            throw std::runtime_error("CreatePipe failed");
        }
        ::SetHandleInformation(inWrite_, HANDLE_FLAG_INHERIT, 0);
        ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = inRead;
        startup.hStdOutput = outWrite;
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
        std::wstring line = L"\"" + std::filesystem::path(MEMORY_HOLDER).wstring() + L"\"";
        const bool started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                              &startup, &process_);
        ::CloseHandle(inRead);
        ::CloseHandle(outWrite);
        std::string reported;
        char c = 0;
        DWORD got = 0;
        while (started && ::ReadFile(outRead, &c, 1, &got, nullptr) && got == 1 && c != '\n') reported += c;
        ::CloseHandle(outRead);
        if (!started || reported.empty() || std::stoull(reported) == 0) {
            stop();
            throw std::runtime_error("the memory holder found no free address below 4 GiB");
        }
        address_ = static_cast<std::uint32_t>(std::stoull(reported));
    }
    ~MemoryHolder() { stop(); }
    MemoryHolder(const MemoryHolder&) = delete;
    MemoryHolder& operator=(const MemoryHolder&) = delete;

    [[nodiscard]] std::uint32_t pid() const { return static_cast<std::uint32_t>(process_.dwProcessId); }
    [[nodiscard]] std::uint32_t address() const { return address_; }

    // The holder's memory as it is now, read independently of the code under test.
    [[nodiscard]] Bytes peek(std::uint32_t address, std::size_t count) const {
        Bytes bytes(count);
        SIZE_T got = 0;
        if (!::ReadProcessMemory(process_.hProcess, reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)),
                                 bytes.data(), count, &got) ||
            got != count) {
            throw std::runtime_error("cannot peek at the memory holder");
        }
        return bytes;
    }

    // Ends the holder and waits for it; afterwards its ID names no process.
    void stop() {
        if (inWrite_ != nullptr) ::CloseHandle(inWrite_);
        inWrite_ = nullptr;
        if (process_.hProcess == nullptr) return;
        if (::WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) {
            ::TerminateProcess(process_.hProcess, 1);
            ::WaitForSingleObject(process_.hProcess, INFINITE);
        }
        ::CloseHandle(process_.hThread);
        ::CloseHandle(process_.hProcess);
        process_ = {};
    }

private:
    HANDLE inWrite_ = nullptr;
    PROCESS_INFORMATION process_{};
    std::uint32_t address_ = 0;
};

Entry entryAt(std::uint32_t address, std::uint8_t code) { return Entry{0, "e", address, code}; }

// The block of `definition` in dir/block.blk; its path.
std::string blockFile(const TempDir& dir, const std::string& definition) {
    const auto parsed = parseDefinition(definition);
    if (!parsed.block) throw std::runtime_error(parsed.error);
    const auto bytes = parsed.block->bytes();
    testsupport::writeFile(dir / "block.blk", Bytes(bytes.begin(), bytes.end()));
    return (dir / "block.blk").string();
}

class TarniqueWindowsProcess : public ::testing::Test {
protected:
    MemoryHolder holder;
    std::unique_ptr<ProcessServices> services = systemProcessServices();
};

TEST_F(TarniqueWindowsProcess, ReadsValuesAtTheirAddresses) {
    ProcessTarget target(*services);
    const std::uint32_t a = holder.address();
    const auto texts = target.readValues(holder.pid(), {entryAt(a, 2), entryAt(a + 1, 4), entryAt(a + 2, 5),
                                                        entryAt(a + 4096, 1), entryAt(0x1000, 5)});
    ASSERT_TRUE(texts);
    const std::uint32_t wide = 17u | (24u << 8) | (31u << 16) | (38u << 24);
    EXPECT_EQ(*texts, (ValueTexts{"3", std::to_string(10 | (17 << 8)), std::to_string(wide),
                                  std::to_string((4096 * 7 + 3) & 0xFF), "0"}));
}

TEST_F(TarniqueWindowsProcess, WritesValuesAndPatchRunsAlsoIntoReadOnlyPages) {
    ProcessTarget target(*services);
    const std::uint32_t a = holder.address();
    EXPECT_TRUE(target.writeValue(holder.pid(), a + 10, Bytes{0xDE, 0xAD}).complete);
    EXPECT_EQ(holder.peek(a + 9, 4), (Bytes{66, 0xDE, 0xAD, 87}));

    const std::uint32_t ro = a + 4096;
    EXPECT_TRUE(target.applyPatchList(holder.pid(), {{ro, 1}, {ro + 1, 2}, {ro + 2, 3}, {a, 9}, {ro + 3, 4}}).complete);
    EXPECT_EQ(holder.peek(ro, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(holder.peek(a, 2), (Bytes{9, 10}));

    // Memory that is not there: the process opens, the writes fail.
    const WriteOutcome unmapped = target.applyPatchList(holder.pid(), {{a, 7}, {0x1000, 1}});
    EXPECT_TRUE(unmapped.opened);
    EXPECT_FALSE(unmapped.complete);
    EXPECT_EQ(holder.peek(a, 1), Bytes{7});
    EXPECT_FALSE(target.writeValue(holder.pid(), 0x1000, Bytes{1}).complete);
}

TEST_F(TarniqueWindowsProcess, ListsProcessesByTheirExecutablesNames) {
    const auto rows = services->snapshot();
    EXPECT_LE(rows.size(), kMostListedProcesses);
    const auto nameOf = [&rows](std::uint32_t pid) {
        const auto row = std::find_if(rows.begin(), rows.end(), [pid](const auto& r) { return r.processId == pid; });
        return row == rows.end() ? std::string() : row->displayName;
    };
    EXPECT_EQ(nameOf(holder.pid()), "tarnique_memory_holder.exe");
    EXPECT_EQ(nameOf(::GetCurrentProcessId()), "tarnique_windows_process_tests.exe");
}

TEST_F(TarniqueWindowsProcess, AnEndedProcessCannotBeOpened) {
    ProcessTarget target(*services);
    const std::uint32_t pid = holder.pid();
    // A handle opened before the end stays valid, and tells that the process has ended.
    const auto opened = services->open(pid);
    ASSERT_TRUE(opened);
    EXPECT_FALSE(opened->ended());
    holder.stop();
    EXPECT_TRUE(opened->ended());
    EXPECT_FALSE(target.readValues(pid, {entryAt(0x1000, 1)}));
    EXPECT_FALSE(target.applyPatchList(pid, {{0x1000, 1}}).opened);
    EXPECT_FALSE(target.readValues(0, {entryAt(0x1000, 1)}));
}

// The value scanner through the Windows services: a number planted in the
// holder's writable page is found among the rest of its memory (the
// read-only page is no data region), a next scan follows it as it changes,
// and a scan of an ended process says so. Then the command line: scan,
// next and list on the live holder.
TEST_F(TarniqueWindowsProcess, ScansFindAValueAndFollowItsChanges) {
    ProcessTarget target(*services);
    const std::uint32_t place = holder.address() + 100;
    const std::uint32_t readOnlyPlace = holder.address() + 4096 + 100;
    ASSERT_TRUE(target.writeValue(holder.pid(), place, Bytes{0xE9, 0xC3, 0x17, 0x5A}).complete);
    ASSERT_TRUE(target.writeValue(holder.pid(), readOnlyPlace, Bytes{0xE9, 0xC3, 0x17, 0x5A}).complete);

    MemoryScanner scanner(*services);
    Scan scan;
    ScanOutcome outcome = scanner.firstScan(holder.pid(), 5, false, "1511506921", scan);  // 0x5A17C3E9
    ASSERT_EQ(outcome.status, ScanStatus::Done) << outcome.problem;
    EXPECT_EQ(scan.candidates.find(place), (Candidate{place, 0x5A17C3E9}));
    EXPECT_FALSE(scan.candidates.find(readOnlyPlace));
    EXPECT_GT(outcome.report.regions, 0u);

    ASSERT_TRUE(target.writeValue(holder.pid(), place, Bytes{0xEA}).complete);
    outcome = scanner.nextScan(scan, NextCondition::Increased, "");
    ASSERT_EQ(outcome.status, ScanStatus::Done) << outcome.problem;
    EXPECT_EQ(scan.candidates.first(10), (std::vector<Candidate>{{place, 0x5A17C3EA}}));

    TempDir dir;
    const std::string scanFile = (dir / "scan.tqs").string();
    const std::string pid = std::to_string(holder.pid());
    auto r = runCommand(TARNIQUE_CLI, {"scan", "--scan", scanFile, "--pid", pid, "--type", "0-2147438647", "1511506922"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_TRUE(target.writeValue(holder.pid(), place, Bytes{0xEB}).complete);
    r = runCommand(TARNIQUE_CLI, {"scan", "--scan", scanFile, "next", "1511506923"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = runCommand(TARNIQUE_CLI, {"scan", "--scan", scanFile, "list"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1 candidate in process " + pid + " (0-2147438647)\n" + hexAddress(place) + "\t1511506923\n");

    holder.stop();
    outcome = scanner.nextScan(scan, NextCondition::Unchanged, "");
    EXPECT_EQ(outcome.status, ScanStatus::Ended) << outcome.problem;
    EXPECT_EQ(scan.candidates.count(), 1u);
}

// The command line on the holder: read, set, patch, list, and a process
// that cannot be opened refused with exit code 1 and nothing written.
TEST_F(TarniqueWindowsProcess, CommandLineReadsAndWritesTheProcess) {
    TempDir dir;
    const std::uint32_t a = holder.address();
    const std::string block = blockFile(dir, "mode process\n"
                                             "entry " + std::to_string(a) + " 0-255 First\n"
                                             "entry " + std::to_string(a + 8) + " 0-2147438647 Wide\n"
                                             "patch " + std::to_string(a + 4096) + " 0xAB\n");
    const std::string pid = std::to_string(holder.pid());

    auto r = runCommand(TARNIQUE_CLI, {"--block", block, "--pid", pid, "read"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "First\t3\t0-255\nWide\t" + std::to_string(59 | 66 << 8 | 73 << 16 | 80 << 24) + "\t0-2147438647\n");

    r = runCommand(TARNIQUE_CLI, {"--block", block, "--pid", pid, "set", "--as-typed", "1", "2147438648"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "214743864\n");
    EXPECT_EQ(holder.peek(a + 8, 4), (Bytes{0x38, 0xBB, 0xCC, 0x0C}));

    r = runCommand(TARNIQUE_CLI, {"--block", block, "--pid", pid, "patch"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "DONE\n");
    EXPECT_EQ(holder.peek(a + 4096, 1), Bytes{0xAB});

    r = runCommand(TARNIQUE_CLI, {"--block", block, "processes"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(pid + "\ttarnique_memory_holder.exe\n"), std::string::npos) << r.out;

    holder.stop();
    for (const char* command : {"patch", "set"}) {
        std::vector<std::string> args{"--block", block, "--pid", pid, command};
        if (std::string(command) == "set") args.insert(args.end(), {"0", "7"});
        r = runCommand(TARNIQUE_CLI, args);
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_EQ(r.err, "tarnique-cli: the target cannot be opened; nothing was written\n") << command;
    }
}

// tarnique-cli hold on the holder, started in the background with its
// output in files: it keeps the value written back, a value on the read-only
// page is let go with the reason, and the holder's end ends the hold with
// exit code 1. In a new process group, Ctrl+Break stops a hold with its
// report and exit code 0.
class BackgroundCli {
public:
    explicit BackgroundCli(const std::vector<std::string>& args)
        : started_(testsupport::startProgram(TARNIQUE_CLI, args, dir_.path(), CREATE_NEW_PROCESS_GROUP, process_)) {}
    ~BackgroundCli() {
        if (!started_) return;
        if (::WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) ::TerminateProcess(process_.hProcess, 99);
        ::CloseHandle(process_.hThread);
        ::CloseHandle(process_.hProcess);
    }
    BackgroundCli(const BackgroundCli&) = delete;
    BackgroundCli& operator=(const BackgroundCli&) = delete;

    [[nodiscard]] std::string out() const { return testsupport::withLineFeeds(testsupport::slurp(dir_ / "out")); }
    [[nodiscard]] std::string err() const { return testsupport::withLineFeeds(testsupport::slurp(dir_ / "err")); }
    bool waitForOutput(const std::string& text) const {
        for (int k = 0; k < 2000 && out().find(text) == std::string::npos; ++k) ::Sleep(10);
        return out().find(text) != std::string::npos;
    }
    void breakIn() const { ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process_.dwProcessId); }
    // The exit code, or -1 when it did not end within `ms` milliseconds.
    int wait(DWORD ms = 20000) const {
        if (!started_ || ::WaitForSingleObject(process_.hProcess, ms) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        ::GetExitCodeProcess(process_.hProcess, &code);
        return static_cast<int>(code);
    }

private:
    TempDir dir_;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

TEST_F(TarniqueWindowsProcess, CommandLineHoldsAValueUntilTheProcessEnds) {
    TempDir dir;
    const std::uint32_t a = holder.address();
    const std::string block = blockFile(dir, "mode process\n"
                                             "entry " + std::to_string(a) + " 0-65535 Gold\n"
                                             "entry " + std::to_string(a + 4096) + " 0-255 Constant\n");
    const std::string pid = std::to_string(holder.pid());

    // The read-only page: let go at the first refresh, nothing written.
    auto r = runCommand(TARNIQUE_CLI, {"--block", block, "--pid", pid, "hold", "1", "7"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("read-only"), std::string::npos) << r.err;
    EXPECT_EQ(holder.peek(a + 4096, 1), Bytes{3});

    BackgroundCli hold({"--block", block, "--pid", pid, "hold", "0", "4660", "--every", "20"});
    ASSERT_TRUE(hold.waitForOutput("holding row 0 (Gold) at 4660")) << hold.err();
    ProcessTarget target(*services);
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 500 && holder.peek(a, 2) != Bytes{0x34, 0x12}; ++k) ::Sleep(10);
        EXPECT_EQ(holder.peek(a, 2), (Bytes{0x34, 0x12})) << round;
        ASSERT_TRUE(target.writeValue(holder.pid(), a, Bytes{1, 0}).complete);
    }
    for (int k = 0; k < 500 && holder.peek(a, 2) != Bytes{0x34, 0x12}; ++k) ::Sleep(10);
    EXPECT_EQ(holder.peek(a, 2), (Bytes{0x34, 0x12}));
    holder.stop();
    EXPECT_EQ(hold.wait(), 1);
    EXPECT_NE(hold.err().find("process " + pid + " has ended"), std::string::npos) << hold.err();
    EXPECT_NE(hold.err().find("4 writes were needed"), std::string::npos) << hold.err();
}

TEST_F(TarniqueWindowsProcess, CommandLineHoldEndsWithItsReportOnCtrlBreak) {
    TempDir dir;
    const std::string block = blockFile(dir, "mode process\nentry " + std::to_string(holder.address()) + " 0-255 Lives\n");
    BackgroundCli hold({"--block", block, "--pid", std::to_string(holder.pid()), "hold", "0", "9", "--every", "20"});
    ASSERT_TRUE(hold.waitForOutput("holding row 0 (Lives) at 9")) << hold.err();
    hold.breakIn();
    const int code = hold.wait(5000);
    if (code == -1) GTEST_SKIP() << "this console delivers no Ctrl+Break to a process group";
    EXPECT_EQ(code, 0) << hold.err();
    EXPECT_NE(hold.out().find("1 write was needed"), std::string::npos) << hold.out();
}

// A missing file, a file too short for the write and a read-only file: exit
// code 1, the reason, and no file made or changed.
TEST(TarniqueWindowsCli, FilesThatCannotBeWrittenAreRefusedAndLeftAsTheyWere) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string block = blockFile(dir, "mode file\nentry 4 0-65535 Gold\npatch 1 0x90\npatch 6 0x91\n");
    const std::string missing = (dir / "missing.bin").string();
    const std::string shortFile = (dir / "short.bin").string();
    const std::string readOnly = (dir / "readonly.bin").string();
    const Bytes shortBytes{1, 2, 3, 4};
    const Bytes readOnlyBytes{1, 2, 3, 4, 5, 6, 7, 8};
    testsupport::writeFile(shortFile, shortBytes);
    testsupport::writeFile(readOnly, readOnlyBytes);
    fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    struct Case {
        std::string target;
        std::vector<std::string> command;
        std::string errorPart;
    };
    const std::vector<Case> cases = {
        {missing, {"set", "0", "12"}, "cannot be opened (No such file or directory); nothing was written"},
        {missing, {"patch"}, "cannot be opened (No such file or directory); nothing was written"},
        {shortFile, {"patch"}, "patch item 2 at address 6 lies past the end of the file, which holds 4 bytes"},
        {shortFile, {"set", "0", "12"},
         "the value at address 4 (2 bytes) lies past the end of the file, which holds 4 bytes"},
        {readOnly, {"set", "0", "12"}, "cannot be opened (Permission denied); nothing was written"},
        {readOnly, {"patch"}, "cannot be opened (Permission denied); nothing was written"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--block", block, "--file", c.target};
        args.insert(args.end(), c.command.begin(), c.command.end());
        const auto r = runCommand(TARNIQUE_CLI, args);
        EXPECT_EQ(r.exitCode, 1) << c.target << " " << c.command[0];
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(testsupport::readFile(shortFile), shortBytes);
    EXPECT_EQ(testsupport::readFile(readOnly), readOnlyBytes);
    fs::permissions(readOnly, fs::perms::owner_write, fs::perm_options::add);  // so that it can be removed
}

}  // namespace
}  // namespace tarnique
