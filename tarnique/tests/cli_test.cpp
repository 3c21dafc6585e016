#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <signal.h>

#include "background_command.hpp"
#include "child_process.hpp"
#include "common/transaction.hpp"
#include "core/config_block.hpp"
#include "core/embedded_block.hpp"
#include "fault_injection.hpp"
#include "run_command.hpp"
#include "scan_child.hpp"
#include "temp_dir.hpp"

namespace {

using testsupport::Bytes;
using testsupport::readFile;
using testsupport::runCommand;
using testsupport::TempDir;
using testsupport::writeFile;

void writeText(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Packs `definition` into dir/block.blk and gives its path.
std::string packed(const TempDir& dir, const std::string& definition) {
    writeText(dir / "def.txt", definition);
    const auto r = runCommand(TARNIQUE_CLI, {"pack", (dir / "def.txt").string(), (dir / "block.blk").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return (dir / "block.blk").string();
}

const char* const kFileDefinition =
    "title Test editor\n"
    "mode file\n"
    "entry 0 0-255 Lives\n"
    "entry 2 0-65535 Gold\n"
    "entry 4 float Speed\n"
    "patch 1 0x90\n"
    "patch 2 0x91\n";

TEST(TarniqueCli, ReadSetAndPatchAFile) {
    TempDir dir;
    const std::string block = packed(dir, kFileDefinition);
    const auto target = (dir / "save.bin").string();
    writeFile(target, {0x05, 0x00, 0x10, 0x27, 0x00, 0x00, 0x20, 0x40});  // 5, 10000, 2.5f

    auto r = runCommand(TARNIQUE_CLI, {"--block", block, "--file", target, "read"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "Lives\t5\t0-255\nGold\t10000\t0-65535\nSpeed\t2\t0-2147438647\n");

    // Typed whole into the box: cleaned to 99999, cut back to 9999, written once.
    r = runCommand(TARNIQUE_CLI, {"--block", block, "--file", target, "set", "--as-typed", "1", "9x99999"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "9999\n");
    EXPECT_EQ(readFile(target), (Bytes{0x05, 0x00, 0x0F, 0x27, 0x00, 0x00, 0x20, 0x40}));

    r = runCommand(TARNIQUE_CLI, {"--block", block, "--file", target, "patch"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "DONE\n");
    EXPECT_EQ(readFile(target), (Bytes{0x05, 0x90, 0x91, 0x27, 0x00, 0x00, 0x20, 0x40}));

    // A target that cannot be opened: empty values, and the patch fails.
    const auto missing = (dir / "missing.bin").string();
    r = runCommand(TARNIQUE_CLI, {"--block", block, "--file", missing, "read"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Lives\t\t0-255\nGold\t\t0-65535\nSpeed\t\t0-2147438647\n");
    r = runCommand(TARNIQUE_CLI, {"--block", block, "--file", missing, "patch"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    r = runCommand(TARNIQUE_CLI, {"--block", block, "--file", missing, "set", "0", "12"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "12\n");
    EXPECT_NE(r.err.find("cannot be opened"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(missing));

}

// Without --as-typed, set takes only a number of the row's type, as read
// prints one: anything else is a usage error that writes nothing. What read
// prints can be set back unchanged.
TEST(TarniqueCli, SetTakesANumberOfTheRowsTypeAndRefusesAnyOtherText) {
    TempDir dir;
    const std::string block = packed(dir, kFileDefinition);
    const auto target = (dir / "save.bin").string();
    const Bytes before{0x05, 0x00, 0x10, 0x27, 0x00, 0x00, 0x20, 0x40};  // 5, 10000, 2.5f
    writeFile(target, before);
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"--block", block, "--file", target});
        return runCommand(TARNIQUE_CLI, args);
    };

    struct Refused {
        std::string row;
        std::string text;
        std::string says;
    };
    const Refused refused[] = {
        {"1", "abc", "row 1 (Gold, 0-65535): 'abc' is not a number (digits 0 to 9 only)"},
        {"1", "-5", "row 1 (Gold, 0-65535): '-5' is not a number (digits 0 to 9 only)"},
        {"1", "+5", "row 1 (Gold, 0-65535): '+5' is not a number (digits 0 to 9 only)"},
        {"1", "1e3", "row 1 (Gold, 0-65535): '1e3' is not a number (digits 0 to 9 only)"},
        {"1", " 12", "row 1 (Gold, 0-65535): ' 12' is not a number (digits 0 to 9 only)"},
        {"1", "0x10", "row 1 (Gold, 0-65535): '0x10' is not a number (digits 0 to 9 only)"},
        {"2", "1.5", "row 2 (Speed, 0-2147438647): '1.5' is not a number (digits 0 to 9 only)"},
        {"1", "", "row 1 (Gold, 0-65535): an empty text is not a number (digits 0 to 9 only)"},
        {"0", "256", "row 0 (Lives, 0-255): 256 is above the largest number of the type 0-255"},
        {"1", "7\x1b[2J\n", "row 1 (Gold, 0-65535): '7\\x1b[2J\\n' is not a number (digits 0 to 9 only)"},
    };
    for (const Refused& c : refused) {
        const auto r = run({"set", c.row, c.text});
        EXPECT_EQ(r.exitCode, 2) << c.says;
        EXPECT_EQ(r.out, "");
        // One line saying why: the usage would bury it.
        EXPECT_EQ(r.err, "tarnique-cli: " + c.says + "; nothing was written (--as-typed cleans TEXT as the edit box does)\n");
        EXPECT_EQ(readFile(target), before) << c.says;
    }

    // Leading zeros are taken; the number is printed as read prints it.
    auto r = run({"set", "1", "000300"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "300\n");
    EXPECT_EQ(readFile(target), (Bytes{0x05, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x20, 0x40}));

    // What read prints, set back row by row, reads the same.
    writeFile(target, before);
    const auto shown = run({"read"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const auto lines = testsupport::tabLines(shown.out);
    ASSERT_EQ(lines.size(), 3u) << shown.out;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        const std::string& value = lines[row].at(1);
        r = run({"set", std::to_string(row), value});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, value + "\n");
    }
    EXPECT_EQ(run({"read"}).out, shown.out);

    // --as-typed, before or after ROW and TEXT, cleans the text as the edit box does.
    struct Typed {
        std::vector<std::string> args;
        std::string out;
        Bytes gold;
    };
    const Typed typed[] = {
        {{"set", "--as-typed", "1", "abc"}, "\n", {0x00, 0x00}},
        {{"set", "1", "-5", "--as-typed"}, "5\n", {0x05, 0x00}},
        {{"set", "1", "--as-typed", "1e3"}, "13\n", {0x0D, 0x00}},
        {{"set", "--as-typed", "1", "1.5"}, "15\n", {0x0F, 0x00}},
    };
    for (const Typed& c : typed) {
        r = run(c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        const Bytes now = readFile(target);
        EXPECT_EQ(Bytes(now.begin() + 2, now.begin() + 4), c.gold) << c.out;
    }
}

TEST(TarniqueCli, WritesPastTheEndOfAFileAreRefusedAndWriteNothing) {
    TempDir dir;
    const std::string block = packed(dir, "mode file\n"
                                          "entry 2 0-65535 Gold\n"
                                          "entry 4294967292 0-2147438647 Far\n"
                                          "patch 1 0x90\n"
                                          "patch 100 0x91\n");
    const auto target = (dir / "save.bin").string();
    const Bytes before = testsupport::patternedBytes(100);
    writeFile(target, before);
    struct Case {
        std::vector<std::string> command;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {{"set", "1", "12"}, "12\n",
         "tarnique-cli: the value at address 4294967292 (4 bytes) lies past the end of the file, which holds 100 "
         "bytes; a file is never lengthened, so nothing was written\n"},
        {{"patch"}, "",
         "tarnique-cli: patch item 2 at address 100 lies past the end of the file, which holds 100 bytes; a file is "
         "never lengthened, so nothing was written\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--block", block, "--file", target};
        args.insert(args.end(), c.command.begin(), c.command.end());
        const auto r = runCommand(TARNIQUE_CLI, args);
        EXPECT_EQ(r.exitCode, 1) << c.command[0];
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(readFile(target), before);
    }
    // Reading past the end still gives zeros.
    const auto r = runCommand(TARNIQUE_CLI, {"--block", block, "--file", target, "read"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "Gold\t" + std::to_string(before[2] | before[3] << 8) + "\t0-65535\nFar\t0\t0-2147438647\n");
}

TEST(TarniqueCli, SpecialFilesAreRefusedAndARefusedWriteWritesNothing) {
    TempDir dir;
    const std::string block = packed(dir, kFileDefinition);
    testsupport::makeFifo(dir / "pipe");
    for (const std::string& special : {(dir / "pipe").string(), std::string("/dev/full")}) {
        for (const std::vector<std::string>& command :
             std::vector<std::vector<std::string>>{{"read"}, {"set", "0", "12"}, {"patch"}}) {
            std::vector<std::string> args{"--block", block, "--file", special};
            args.insert(args.end(), command.begin(), command.end());
            const auto r = runCommand(TARNIQUE_CLI, args);
            EXPECT_EQ(r.exitCode, 1) << special << " " << command[0];
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("the target " + special + " cannot be used: it is a "), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(", not a regular file; nothing was read or written"), std::string::npos) << r.err;
        }
    }

    // The system refuses the program's writes at offset 2: the journal,
    // written before any patch byte, cannot be, so nothing is written.
    const auto target = (dir / "save.bin").string();
    writeFile(target, Bytes(8, 0));
    testsupport::WriteLimit limit(2);
    const auto r = runCommand(TARNIQUE_CLI, {"--block", block, "--file", target, "patch"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(target), Bytes(8, 0));
    EXPECT_FALSE(std::filesystem::exists(dir / "save.bin-journal"));
}

TEST(TarniqueCli, AnInterruptedChangeIsUndoneAndSaidOnStandardError) {
    TempDir dir;
    const std::string block = packed(dir, kFileDefinition);
    const auto target = (dir / "save.bin").string();
    for (const std::string command : {"read", "set", "patch"}) {
        writeFile(target, Bytes{7, 0, 0, 0, 0, 0, 0, 0});
        {
            // A write killed after it put 99 at the start of the file.
            datafile::Transaction change(dir.path().string(), "save.bin-journal");
            change.add("save.bin", 0, {}, {99});
            ASSERT_TRUE(change.begin().ok());
            ASSERT_TRUE(change.write(0).ok());
        }
        std::vector<std::string> args{"--block", block, "--file", target, command};
        if (command == "set") args.insert(args.end(), {"1", "300"});
        const auto r = runCommand(TARNIQUE_CLI, args);
        EXPECT_EQ(r.exitCode, 0) << command << ": " << r.err;
        EXPECT_EQ(r.err, "An interrupted change to save.bin was undone: 1 block put back.\n") << command;
        EXPECT_EQ(readFile(target)[0], 7) << command;
        if (command == "read") {
            EXPECT_EQ(r.out.substr(0, 8), "Lives\t7\t") << r.out;
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "save.bin-journal"));
    }
}

TEST(TarniqueCli, ReadSetAndPatchALiveProcess) {
    tarnique::testing::ChildProcess child;
    TempDir dir;
    const std::string a = std::to_string(child.address());
    const std::string block = packed(dir, "mode process\n"
                                          "entry " + a + " 0-255 First\n"
                                          "entry " + std::to_string(child.address() + 8) + " 0-2147438647 Wide\n"
                                          "patch " + std::to_string(child.address() + 4096) + " 0xAB\n");
    const std::string pid = std::to_string(child.pid());
    auto r = runCommand(TARNIQUE_CLI, {"--block", block, "--pid", pid, "read"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Pattern byte i is (i * 7 + 3) mod 256: 3, then 59 66 73 80 at offset 8.
    EXPECT_EQ(r.out, "First\t3\t0-255\nWide\t" + std::to_string(59 | 66 << 8 | 73 << 16 | 80 << 24) + "\t0-2147438647\n");

    r = runCommand(TARNIQUE_CLI, {"--block", block, "--pid", pid, "set", "1", "2147438648", "--as-typed"});
    EXPECT_EQ(r.out, "214743864\n");
    EXPECT_EQ(child.peek(child.address() + 8, 4), (Bytes{0x38, 0xBB, 0xCC, 0x0C}));  // 214743864

    r = runCommand(TARNIQUE_CLI, {"--block", block, "--pid", pid, "patch"});
    EXPECT_EQ(r.out, "DONE\n");
    EXPECT_EQ(child.peek(child.address() + 4096, 1), Bytes{0xAB});

    r = runCommand(TARNIQUE_CLI, {"--block", block, "processes"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find(pid + "\ttarnique_cli_tests\n"), std::string::npos);

    const std::uint32_t ended = child.pid();
    child.stop();
    r = runCommand(TARNIQUE_CLI, {"--block", block, "--pid", std::to_string(ended), "patch"});
    EXPECT_EQ(r.exitCode, 1);
}

// The bytes of a process's memory now, read apart from the code under test.
Bytes memoryOf(std::uint32_t pid, std::uint64_t address, std::size_t count) {
    Bytes bytes(count);
    std::ifstream mem("/proc/" + std::to_string(pid) + "/mem", std::ios::binary);
    mem.seekg(static_cast<std::streamoff>(address));
    mem.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    return bytes;
}

// Whether the memory comes to hold `bytes` within five seconds.
bool comesToHold(std::uint32_t pid, std::uint64_t address, const Bytes& bytes) {
    for (int k = 0; k < 1000; ++k) {
        if (memoryOf(pid, address, bytes.size()) == bytes) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Held rows are written back each time the game changes them, and only
// then; SIGINT and SIGTERM end the hold with the count of writes, exit 0.
TEST(TarniqueCliHold, KeepsRowsAtTheirValuesUntilInterrupted) {
    for (const int stopSignal : {SIGINT, SIGTERM}) {
        tarnique::testing::ScanChild child(1);
        child.put(8, 77, 1);
        TempDir dir;
        const std::string block = packed(dir, "mode process\n"
                                              "entry " + std::to_string(child.address()) + " 0-65535 Gold\n"
                                              "entry " + std::to_string(child.address() + 8) + " 0-255 Lives\n");
        // Row 0 at 4660, row 1 at the 77 it has.
        tarnique::testing::BackgroundCommand hold(
            TARNIQUE_CLI, {"--block", block, "--pid", std::to_string(child.pid()), "hold", "0", "04660", "1", "-",
                           "--every", "20"});
        ASSERT_TRUE(hold.waitForOutput("holding row 0 (Gold) at 4660, row 1 (Lives) at 77 in process " +
                                       std::to_string(child.pid()) + " every 20 ms until Ctrl+C\n"))
            << hold.err();
        EXPECT_TRUE(comesToHold(child.pid(), child.address(), Bytes{0x34, 0x12}));
        child.put(0, 5, 2);  // gold spent
        EXPECT_TRUE(comesToHold(child.pid(), child.address(), Bytes{0x34, 0x12}));
        child.put(8, 3, 1);  // a life lost
        EXPECT_TRUE(comesToHold(child.pid(), child.address() + 8, Bytes{77}));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // refreshes that need no write
        hold.signal(stopSignal);
        const auto r = hold.wait();
        EXPECT_EQ(r.exitCode, 0) << stopSignal << r.err;
        EXPECT_EQ(r.err, "");
        const auto lines = testsupport::splitLines(r.out);
        ASSERT_EQ(lines.size(), 2u) << r.out;
        EXPECT_EQ(lines[1].rfind("the hold ended after ", 0), 0u) << lines[1];
        EXPECT_NE(lines[1].find(" refreshes: 3 writes were needed"), std::string::npos) << lines[1];
    }
}

// The game's end ends the hold (exit 1, with the reason and the count);
// a value on a read-only page is let go at once, and nothing is written.
TEST(TarniqueCliHold, TheGameEndingOrAValueThatCannotBeWrittenEndsTheHold) {
    tarnique::testing::ChildProcess child;
    TempDir dir;
    const std::string block = packed(dir, "mode process\n"
                                          "entry " + std::to_string(child.address()) + " 0-255 Lives\n"
                                          "entry " + std::to_string(child.address() + 4096) + " 0-255 Constant\n");
    const std::string pid = std::to_string(child.pid());
    const Bytes constant = child.peek(child.address() + 4096, 1);
    auto r = runCommand(TARNIQUE_CLI, {"--block", block, "--pid", pid, "hold", "1", "200"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("tarnique-cli: row 1 (Constant): the value at address 0x"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("cannot be written (the game's memory there is read-only), so it is held no more\n"
                         "tarnique-cli: no row is held any more; 0 writes were needed\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(child.peek(child.address() + 4096, 1), constant);

    tarnique::testing::BackgroundCommand hold(TARNIQUE_CLI, {"--block", block, "--pid", pid, "hold", "0", "9", "--every", "20"});
    ASSERT_TRUE(hold.waitForOutput("holding row 0 (Lives) at 9")) << hold.err();
    EXPECT_TRUE(comesToHold(child.pid(), child.address(), Bytes{9}));
    child.stop();
    r = hold.wait();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "tarnique-cli: process " + pid +
                         " has ended (or its ID now belongs to another program): nothing is held any more; 1 write "
                         "was needed\n");
}

TEST(TarniqueCliHold, RefusalsSayWhyAndHoldNothing) {
    tarnique::testing::ChildProcess child;
    TempDir dir;
    const std::string pid = std::to_string(child.pid());
    const std::string fileBlock = packed(dir, kFileDefinition);
    const std::string target = (dir / "save.bin").string();
    writeFile(target, Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    const auto r0 = runCommand(TARNIQUE_CLI, {"--block", fileBlock, "--file", target, "hold", "0", "5"});
    EXPECT_EQ(r0.exitCode, 2);
    EXPECT_NE(r0.err.find("hold: a value is held only in a running game: a file does not change by itself"),
              std::string::npos)
        << r0.err;

    const std::string block = packed(dir, "mode process\nentry " + std::to_string(child.address()) + " 0-65535 Gold\n");
    const Bytes before = child.peek(child.address(), 2);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string errorPart;
    };
    const std::vector<Case> cases = {
        {{"hold"}, 2, "hold needs a ROW"},
        {{"hold", "1"}, 2, "row '1' does not exist; the rows are 0 to 0"},
        {{"hold", "0", "70000"}, 2, "row 0 (Gold, 0-65535): 70000 is above the largest number of the type 0-65535; "
                                    "nothing was written or held"},
        {{"hold", "0", "-5"}, 2, "'-5' is not a number"},
        {{"hold", "0", "5", "0"}, 2, "row 0 is named twice"},
        {{"hold", "0", "--every", "0"}, 2, "--every needs a number of milliseconds from 1 to 86400000"},
        {{"hold", "0", "--every"}, 2, "--every needs a number of milliseconds"},
        {{"hold", "0", "--often"}, 2, "unknown option '--often'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--block", block, "--pid", pid};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = runCommand(TARNIQUE_CLI, args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.errorPart;
        EXPECT_NE(r.err.find(c.errorPart), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(child.peek(child.address(), 2), before);
    child.stop();
    const auto r = runCommand(TARNIQUE_CLI, {"--block", block, "--pid", pid, "hold", "0"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no process " + pid + " is running"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("; nothing was held\n"), std::string::npos) << r.err;
}

TEST(TarniqueCli, TemplateBlockRefusesEveryCommandButTheProcessList) {
    TempDir dir;
    writeFile(dir / "t.bin", Bytes(8, 0));
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--file", (dir / "t.bin").string(), "read"},
             {"--file", (dir / "t.bin").string(), "set", "0", "1"},
             {"--file", (dir / "t.bin").string(), "patch"},
             {"--pid", "1", "read"}}) {
        const auto r = runCommand(TARNIQUE_CLI, args);
        EXPECT_EQ(r.exitCode, 1) << args.back();
        EXPECT_NE(r.err.find("unconfigured"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(readFile(dir / "t.bin"), Bytes(8, 0));

    // Listing the processes needs no block: it is the first step towards one.
    tarnique::testing::ChildProcess child;
    const auto listed = runCommand(TARNIQUE_CLI, {"processes"});
    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find(std::to_string(child.pid()) + "\ttarnique_cli_tests\n"), std::string::npos) << listed.out;
}

TEST(TarniqueCli, PackAndEmbedRefuseBadInput) {
    TempDir dir;
    writeText(dir / "bad.txt", "entry 1 0-255 ThisDescriptionIsTooLong\n");
    auto r = runCommand(TARNIQUE_CLI, {"pack", (dir / "bad.txt").string(), (dir / "out.blk").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("line 1: the description"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.blk"));

    const std::string block = packed(dir, kFileDefinition);
    writeFile(dir / "plain.bin", Bytes(9000, 0x90));
    r = runCommand(TARNIQUE_CLI, {"embed", block, "--program", (dir / "plain.bin").string(), "--out",
                                  (dir / "copy.bin").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("was not found"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "copy.bin"));

    writeFile(dir / "short.blk", Bytes(100, 0));
    r = runCommand(TARNIQUE_CLI, {"embed", (dir / "short.blk").string(), "--program", TARNIQUE_CLI, "--out",
                                  (dir / "copy.bin").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("a block has 7476"), std::string::npos) << r.err;

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"frobnicate"}, {"--file"}, {"--colour", "x", "read"}, {"pack", "only-one"},
             {"embed", block, "--program", TARNIQUE_CLI}, {"--file", "a", "--pid", "1", "read"},
             {"--block", block, "--pid", "1", "read"},  // a file block given a process
             {"--block", block, "--file", "x", "set", "3", "1"}}) {
        r = runCommand(TARNIQUE_CLI, args);
        EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
}

TEST(TarniqueCli, PackAndEmbedWriteTheirOutputWholeOrNotAtAll) {
    TempDir dir;
    writeText(dir / "def.txt", kFileDefinition);
    const Bytes oldBlock = testsupport::patternedBytes(100);
    writeFile(dir / "block.blk", oldBlock);
    {
        // The 7476-byte block passes the 4096 bytes the system lets it write.
        testsupport::WriteLimit limit(4096);
        const auto r = runCommand(TARNIQUE_CLI, {"pack", (dir / "def.txt").string(), (dir / "block.blk").string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("cannot write " + (dir / "block.blk").string() +
                             " (writing the new file failed after 4096 of 7476 bytes (File too large)); it was not "
                             "changed"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(readFile(dir / "block.blk"), oldBlock);

    // The program does not fit on a small disk; the earlier copy stays.
    const auto disk = testsupport::SmallDisk::mount(64 * 1024);
    if (!disk) GTEST_SKIP() << "mounting a small file system is not permitted here";
    const std::string block = packed(dir, kFileDefinition);
    writeFile(*disk / "editor", oldBlock);
    const auto r = runCommand(TARNIQUE_CLI, {"embed", block, "--program", TARNIQUE_CLI, "--out",
                                             (*disk / "editor").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(*disk / "editor"), oldBlock);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk->path()), std::filesystem::directory_iterator()),
              1);
}

TEST(TarniqueCli, PackedBlockEmbeddedIntoBothProgramsIsTheirOwn) {
    TempDir dir;
    const std::string block = packed(dir, kFileDefinition);
    const auto cliCopy = (dir / "tarnique-cli").string();
    auto r = runCommand(TARNIQUE_CLI, {"embed", block, "--program", TARNIQUE_CLI, "--out", cliCopy});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    writeFile(dir / "save.bin", {7, 0, 0, 0, 0, 0, 0, 0});
    r = runCommand(cliCopy, {"--file", (dir / "save.bin").string(), "set", "0", "12"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir / "save.bin")[0], 12);

#ifdef TARNIQUE_PROGRAM
    // The window program as delivered closes at once: no picture is taken.
    r = runCommand(TARNIQUE_PROGRAM, {"--screenshot", (dir / "template.png").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "template.png"));

    // Its configured copy opens its window; the CLI reads the copy's block too.
    const auto windowCopy = (dir / "tarnique").string();
    r = runCommand(TARNIQUE_CLI, {"embed", block, "--program", TARNIQUE_PROGRAM, "--out", windowCopy});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    r = runCommand(windowCopy, {"--screenshot", (dir / "configured.png").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "configured.png"));
    r = runCommand(TARNIQUE_CLI, {"--block", windowCopy, "--file", (dir / "save.bin").string(), "read"});
    EXPECT_EQ(r.out, "Lives\t12\t0-255\nGold\t0\t0-65535\nSpeed\t0\t0-2147438647\n");
#endif
}

// The address of a candidate line "ADDRESS<TAB>VALUE" of scan's output.
std::string hexOf(std::uint64_t address) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(address));
    return text;
}

TEST(TarniqueCliScan, ScanNextAddPackAndEmbedGiveACopyThatEditsTheFoundValue) {
    tarnique::testing::ScanChild child(16);
    child.put(0x100, 987654321, 4);
    child.put(0x204, 987654321, 4);
    TempDir dir;
    const std::string scanFile = (dir / "gold.tqs").string();
    const std::string pid = std::to_string(child.pid());
    const std::string a = hexOf(child.address() + 0x100);
    const std::string b = hexOf(child.address() + 0x204);

    auto r = runCommand(TARNIQUE_CLI, {"scan", "--scan", scanFile, "--pid", pid, "--type", "0-2147438647", "987654321"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = testsupport::splitLines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[0], "2 candidates");
    EXPECT_NE(lines[1].find("; candidates take 8 bytes (4.00 per candidate)"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2], a + "\t987654321");
    EXPECT_EQ(lines[3], b + "\t987654321");

    child.put(0x100, 1500, 4);
    r = runCommand(TARNIQUE_CLI, {"scan", "--scan", scanFile, "next", "changed"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    lines = testsupport::splitLines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], "1 candidate");
    EXPECT_EQ(lines[2], a + "\t1500");

    child.put(0x100, 1600, 4);
    r = runCommand(TARNIQUE_CLI, {"scan", "--scan", scanFile, "list"});
    EXPECT_EQ(r.out, "1 candidate in process " + pid + " (0-2147438647)\n" + a + "\t1600\n");

    const auto def = (dir / "game.def").string();
    r = runCommand(TARNIQUE_CLI, {"scan", "--scan", scanFile, "add", a, "Gold", "0-2147438647", "--def", def});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(testsupport::slurp(def), "mode process\nentry " + a + " 0-2147438647 Gold\n");

    r = runCommand(TARNIQUE_CLI, {"pack", def, (dir / "game.blk").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto copy = (dir / "gold-editor").string();
    r = runCommand(TARNIQUE_CLI, {"embed", (dir / "game.blk").string(), "--program", TARNIQUE_CLI, "--out", copy});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    r = runCommand(copy, {"--pid", pid, "read"});
    EXPECT_EQ(r.out, "Gold\t1600\t0-2147438647\n");
    r = runCommand(copy, {"--pid", pid, "set", "0", "99999"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = runCommand(TARNIQUE_CLI, {"scan", "--scan", scanFile, "list"});
    EXPECT_EQ(testsupport::splitLines(r.out).back(), a + "\t99999");
}

// The scan file is a cache that checks itself (a torn one is refused, see
// RefusalsSayWhyAndLeaveEveryFileAsItWas): it is put in place whole, by a
// rename, without waiting for the disk; an output of pack, a file of the
// user's, is synced. The system calls are seen through strace where the
// system has it.
TEST(TarniqueCliScan, TheScanFileIsReplacedWithoutSyncsAndOutputsWithThem) {
    TempDir dir;
    const std::string log = (dir / "calls").string();
    // LeakSanitizer cannot run under a tracer: a sanitizer build's traced
    // run checks everything but leaks (the untraced runs check those).
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string untracedLeaks =
        "ASAN_OPTIONS=" + std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
    const auto traced = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"-f", "-qq", "-e", "trace=fsync,fdatasync,sync_file_range,syncfs,sync", "-E",
                                   untracedLeaks, "-o", log, TARNIQUE_CLI});
        return runCommand("strace", args);
    };
    const auto syncs = [&] {
        std::size_t count = 0;
        for (const auto& line : testsupport::splitLines(testsupport::slurp(log)))
            if (line.find("sync") != std::string::npos) ++count;
        return count;
    };
    if (runCommand("strace", {"-o", log, "true"}).exitCode != 0) GTEST_SKIP() << "strace cannot run here";

    tarnique::testing::ScanChild child(4);
    child.put(0x10, 300, 2);
    const std::string scanFile = (dir / "s.tqs").string();
    auto r = traced({"scan", "--scan", scanFile, "--pid", std::to_string(child.pid()), "--type", "0-65535", "300"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(syncs(), 0u) << testsupport::slurp(log);
    const auto before = std::filesystem::status(scanFile).permissions();
    child.put(0x10, 301, 2);
    r = traced({"scan", "--scan", scanFile, "next", "changed"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(syncs(), 0u) << testsupport::slurp(log);
    EXPECT_EQ(std::filesystem::status(scanFile).permissions(), before);
    r = runCommand(TARNIQUE_CLI, {"scan", "--scan", scanFile, "list"});
    EXPECT_EQ(testsupport::splitLines(r.out).size(), 2u) << r.out << r.err;
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++files;
    EXPECT_EQ(files, 2u);  // the scan file and the log: no new file left beside them

    const auto def = (dir / "file.def").string();
    writeText(def, "mode file\nentry 0 0-255 Lives\n");
    r = traced({"pack", def, (dir / "file.blk").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GE(syncs(), 2u) << testsupport::slurp(log);  // the new file and its folder
}

TEST(TarniqueCliScan, RefusalsSayWhyAndLeaveEveryFileAsItWas) {
    tarnique::testing::ScanChild child(4);
    child.put(0x10, 300, 2);
    TempDir dir;
    const std::string scanFile = (dir / "s.tqs").string();
    const std::string pid = std::to_string(child.pid());
    const auto scan = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {"scan", "--scan", scanFile});
        return runCommand(TARNIQUE_CLI, args);
    };

    // A value the type cannot hold is refused before anything is read, in
    // one line.
    auto r = scan({"--pid", pid, "--type", "0-255", "300"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "tarnique-cli: 300 is above the largest number of the type 0-255\n");
    r = scan({"--pid", pid, "--type", "0-255", "-1"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "tarnique-cli: '-1' is not a number (digits 0 to 9 only)\n");
    EXPECT_FALSE(std::filesystem::exists(scanFile));

    ASSERT_EQ(scan({"--pid", pid, "--type", "0-65535", "300"}).exitCode, 0);
    const Bytes kept = readFile(scanFile);

    // Adding: not a candidate, a type that reads differently, a definition for files.
    const auto def = (dir / "file.def").string();
    writeText(def, "mode file\nentry 0 0-255 Lives\n");
    const std::string candidate = hexOf(child.address() + 0x10);
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{"add", hexOf(child.address() + 0x12), "Hp", "0-65535", "--def", def}, "is not one of the scan's"},
        {{"add", candidate, "Hp", "0-255", "--def", def}, "does not read the value as the scan did"},
        {{"add", candidate, "Hp", "0-32767", "--def", def}, "does not describe a process"},
        {{"add", candidate, "A description too long", "0-65535", "--def", def}, "at most 20 are allowed"},
    };
    for (const Case& c : cases) {
        r = scan(c.args);
        EXPECT_EQ(r.exitCode, 1) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(testsupport::slurp(def), "mode file\nentry 0 0-255 Lives\n");

    // The process ends: next and list say so and the scan file stays as it was.
    child.stop();
    for (const char* command : {"next", "list"}) {
        std::vector<std::string> args = {command};
        if (std::string(command) == "next") args.push_back("unchanged");
        r = scan(args);
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_NE(r.err.find("has ended since the scan began"), std::string::npos) << r.err;
        EXPECT_EQ(readFile(scanFile), kept);
    }
    r = scan({"--pid", pid, "--type", "0-65535", "300"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no process " + pid + " is running"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("was left as it was"), std::string::npos) << r.err;
    EXPECT_EQ(readFile(scanFile), kept);

    // Damaged and foreign scan files are refused.
    Bytes damaged = kept;
    damaged[30] ^= 0x40;
    writeFile(scanFile, damaged);
    r = scan({"list"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("the scan file is damaged (its checksum does not match)"), std::string::npos) << r.err;
    writeText(scanFile, "title Not a scan\n");
    r = scan({"next", "changed"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("it is not a Tarnique scan file"), std::string::npos) << r.err;
    EXPECT_EQ(testsupport::slurp(scanFile), "title Not a scan\n");
}

// A first scan whose process is killed part way through the pass, and not
// reaped (its ID still listed, its memory gone), is refused: exit 1, and the
// scan file as it was. Every byte of the child is 0, so that each is a
// candidate and the pass lasts long enough to be killed in; a pass that was
// done before the kill says nothing, and the next try kills sooner.
TEST(TarniqueCliScan, AProcessKilledDuringTheFirstScanLeavesTheScanFileAsItWas) {
    using tarnique::testing::ScanChild;
    constexpr std::size_t kPages = 16384;
    TempDir dir;
    const std::string scanFile = (dir / "s.tqs").string();
    for (const int killAfterMs : {150, 40, 10}) {
        ScanChild child(kPages);
        child.put(0, 0, 8, 8, kPages * ScanChild::kPageSize / 8);
        const std::string pid = std::to_string(child.pid());
        const auto scan = [&](std::vector<std::string> args) {
            args.insert(args.begin(), {"scan", "--scan", scanFile, "--pid", pid});
            return runCommand(TARNIQUE_CLI, args);
        };
        ASSERT_EQ(scan({"--type", "0-65535", "7"}).exitCode, 0);
        const Bytes kept = readFile(scanFile);

        std::thread killer([&child, killAfterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
            child.endUnreaped();
        });
        const auto r = scan({"--type", "0-255", "--unaligned", "0"});
        killer.join();
        if (r.exitCode == 0 && r.out.find("skipped") == std::string::npos) continue;

        EXPECT_EQ(r.exitCode, 1) << r.out;
        // Killed during the pass, or (on a slow start) before it.
        const bool said = r.err.find("process " + pid + " has ended since the scan began") != std::string::npos ||
                          r.err.find("no process " + pid + " is running") != std::string::npos;
        EXPECT_TRUE(said) << r.err;
        EXPECT_NE(r.err.find("the scan file " + scanFile + " was left as it was"), std::string::npos) << r.err;
        EXPECT_EQ(readFile(scanFile), kept);
        return;
    }
    GTEST_SKIP() << "each pass was done before its process was killed";
}

}  // namespace

// Texts from outside (a running program's file name, a block's
// descriptions) may hold escape sequences; they are shown, never sent to the
// terminal.
TEST(TarniqueCli, NamesAndDescriptionsArePrintedWithTheirControlsEscaped) {
    TempDir dir;
    const std::string name = "EV\x1b[2J.EXE";
    std::filesystem::copy_file("/bin/sleep", dir / name);
    std::filesystem::permissions(dir / name, std::filesystem::perms::owner_all);
    const std::string program = (dir / name).string();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl(program.c_str(), program.c_str(), "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const std::string block = packed(dir, "mode process\n"
                                          "entry 4096 0-255 Li\x1b]0;owned\x07ves\n");
    const auto listed = runCommand(TARNIQUE_CLI, {"--block", block, "processes"});
    const auto read = runCommand(TARNIQUE_CLI, {"--block", block, "--pid", std::to_string(pid), "read"});
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);

    EXPECT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find(std::to_string(pid) + "\tEV\\x1b[2J.EXE\n"), std::string::npos) << listed.out;
    EXPECT_EQ(listed.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out.rfind("Li\\x1b]0;owned\\x07ves\t", 0), 0u) << read.out;
    EXPECT_EQ(read.out.find_first_of("\x1b\x07"), std::string::npos);
}
