#include <gtest/gtest.h>

#include <filesystem>

#include "common/transaction.hpp"
#include "fault_injection.hpp"
#include "run_command.hpp"
#include "temp_dir.hpp"

namespace {

using testsupport::Bytes;
using testsupport::readFile;
using testsupport::runCommand;
using testsupport::TempDir;
using testsupport::writeFile;

void writeText(const std::filesystem::path& path, const std::string& text) {
    writeFile(path, Bytes(text.begin(), text.end()));
}

constexpr const char* kUnitsCsv =
    "HeroName,Hero,UnitNum,UnitStat,HeroStat\n"
    "100,,,,\n"
    "\"Grudgebringers, cavalry\",0,200,210,230\n";

Bytes maximised(Bytes bytes) {
    for (std::size_t i = 100; i < 102; ++i) bytes[i] = 0xFF;
    for (std::size_t i = 200; i < 202; ++i) bytes[i] = 0x20;
    for (std::size_t i = 210; i < 219; ++i) bytes[i] = 0x0A;
    for (std::size_t i = 230; i < 239; ++i) bytes[i] = 0x0A;
    return bytes;
}

// Builds dir/NAME through the command line from the CSV file above.
void importUnitTable(const TempDir& dir, const std::string& name) {
    writeText(dir / "units.csv", kUnitsCsv);
    const auto r = runCommand(BREVANT_CLI, {"import-units", (dir / "units.csv").string(), (dir / name).string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

TEST(BrevantCli, ImportsTheTableThenMaximisesSilently) {
    TempDir dir;
    writeText(dir / "units.csv", kUnitsCsv);
    auto r = runCommand(BREVANT_CLI, {"import-units", (dir / "units.csv").string(), (dir / "units.db").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "tblUnits in " + (dir / "units.db").string() + " now holds 2 rows.\n");

    const Bytes before = testsupport::patternedBytes(300);
    writeFile(dir / "DARKOMEN.SAV", before);
    r = runCommand(BREVANT_CLI, {"--units", (dir / "units.db").string(), (dir / "DARKOMEN.SAV").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), maximised(before));
}

TEST(BrevantCli, UsesTheDefaultTableInTheUserDataFolder) {
    TempDir dir;
    writeText(dir / "units.csv", kUnitsCsv);
    const std::string env = "XDG_DATA_HOME=" + (dir / "data").string();
    const std::string config = "XDG_CONFIG_HOME=" + (dir / "config").string();
    const std::string cli = BREVANT_CLI;
    auto r = runCommand("env", {env, config, cli, "import-units", (dir / "units.csv").string(),
                                (dir / "data" / "Brevant" / "units.db").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Bytes before = testsupport::patternedBytes(300);
    writeFile(dir / "darkomen.001", before);
    r = runCommand("env", {env, config, cli, (dir / "darkomen.001").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir / "darkomen.001"), maximised(before));
}

TEST(BrevantCli, NeverUsesTheTableChosenInTheWindow) {
    TempDir dir;
    importUnitTable(dir, "chosen.db");
    std::filesystem::create_directories(dir / "config" / "Brevant");
    writeText(dir / "config" / "Brevant" / "Brevant.ini", "[General]\nUnitTable=" + (dir / "chosen.db").string() + "\n");
    const Bytes before = testsupport::patternedBytes(300);
    writeFile(dir / "darkomen.002", before);
    const auto r = runCommand("env", {"XDG_DATA_HOME=" + (dir / "nothing").string(),
                                      "XDG_CONFIG_HOME=" + (dir / "config").string(), BREVANT_CLI,
                                      (dir / "darkomen.002").string()});
    // The default table is looked for, and there is none.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("The unit table file " + (dir / "nothing" / "Brevant" / "units.db").string() +
                         " does not exist"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(readFile(dir / "darkomen.002"), before);
}

TEST(BrevantCli, FailuresExitOneWithAClearMessageAndChangeNothing) {
    TempDir dir;
    importUnitTable(dir, "units.db");
    const Bytes shortSave = testsupport::patternedBytes(238);
    writeFile(dir / "SHORT.SAV", shortSave);
    testsupport::makeFifo(dir / "pipe");

    struct Case {
        std::vector<std::string> args;
        std::string words;
    };
    const std::string units = (dir / "units.db").string();
    for (const Case& c :
         {Case{{"--units", (dir / "none.db").string(), (dir / "SHORT.SAV").string()}, "does not exist"},
          Case{{"--units", units, (dir / "SHORT.SAV").string()}, "holds 238 bytes"},
          Case{{"--units", units, (dir / "MISSING.SAV").string()}, "cannot be opened"},
          Case{{"import-units", (dir / "none.csv").string(), (dir / "x.db").string()}, "cannot be read"},
          // FIFOs are refused at once, never waited on.
          Case{{"--units", (dir / "pipe").string(), (dir / "SHORT.SAV").string()},
               "cannot be used: it is a FIFO (named pipe), not a regular file"},
          Case{{"--units", units, (dir / "pipe").string()},
               "cannot be opened for reading and writing (it is a FIFO (named pipe), not a regular file)"},
          Case{{"import-units", (dir / "pipe").string(), (dir / "x.db").string()},
               "cannot be read (it is a FIFO (named pipe), not a regular file)"}}) {
        const auto r = runCommand(BREVANT_CLI, c.args);
        EXPECT_EQ(r.exitCode, 1) << c.words;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    }
    EXPECT_EQ(readFile(dir / "SHORT.SAV"), shortSave);
    EXPECT_FALSE(std::filesystem::exists(dir / "MISSING.SAV"));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.db"));
}

TEST(BrevantCli, AWalkTheSystemStopsPartWayExitsOneAndWritesNothing) {
    TempDir dir;
    importUnitTable(dir, "units.db");
    const Bytes before = testsupport::patternedBytes(300);
    writeFile(dir / "DARKOMEN.SAV", before);
    {
        // Gold (100) and troops (200) lie before offset 205, the statistics
        // at 210 after it: whatever was written is put back. The limit holds
        // for the files the output is caught in too, so only the start of
        // the message arrives; the core's tests check its words.
        testsupport::WriteLimit limit(205);
        const auto r = runCommand(BREVANT_CLI, {"--units", (dir / "units.db").string(), (dir / "DARKOMEN.SAV").string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.rfind("Writing the saved game ", 0), 0u) << r.err;
    }
    EXPECT_EQ(readFile(dir / "DARKOMEN.SAV"), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "DARKOMEN.SAV-journal"));
}

TEST(BrevantCli, AnInterruptedWalkUndoneFirstIsSaidOnStandardError) {
    TempDir dir;
    importUnitTable(dir, "units.db");
    const Bytes before = testsupport::patternedBytes(300);
    writeFile(dir / "DARKOMEN.SAV", before);
    {
        // A walk killed after its gold was written.
        datafile::Transaction change(dir.path().string(), "DARKOMEN.SAV-journal");
        change.add("DARKOMEN.SAV", 100, {}, {0xFF, 0xFF});
        ASSERT_TRUE(change.begin().ok());
        ASSERT_TRUE(change.write(0).ok());
    }
    auto r = runCommand(BREVANT_CLI, {"--units", (dir / "units.db").string(), (dir / "DARKOMEN.SAV").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "An interrupted change to DARKOMEN.SAV was undone: 1 block put back.\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "DARKOMEN.SAV-journal"));
    // Said once.
    r = runCommand(BREVANT_CLI, {"--units", (dir / "units.db").string(), (dir / "DARKOMEN.SAV").string()});
    EXPECT_EQ(r.err, "");
}

TEST(BrevantCli, WrongUsageExitsTwoAndHelpExitsZero) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"--units"}, {"--units", "u.db"}, {"--colour", "S.SAV"}, {"A.SAV", "B.SAV"},
          {"import-units", "u.csv"}, {"import-units", "u.csv", "u.db", "extra"}}) {
        const auto r = runCommand(BREVANT_CLI, args);
        EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
    const auto help = runCommand(BREVANT_CLI, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("import-units"), std::string::npos);
    EXPECT_NE(help.out.find("--units"), std::string::npos);
}

}  // namespace
