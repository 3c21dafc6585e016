#include <gtest/gtest.h>

#include <filesystem>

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

TEST(BrevantCli, UsesTheTableChosenInTheWindow) {
    TempDir dir;
    writeText(dir / "units.csv", kUnitsCsv);
    ASSERT_EQ(runCommand(BREVANT_CLI, {"import-units", (dir / "units.csv").string(), (dir / "chosen.db").string()})
                  .exitCode,
              0);
    std::filesystem::create_directories(dir / "config" / "Brevant");
    writeText(dir / "config" / "Brevant" / "Brevant.ini", "[General]\nUnitTable=" + (dir / "chosen.db").string() + "\n");
    const Bytes before = testsupport::patternedBytes(300);
    writeFile(dir / "darkomen.002", before);
    const auto r = runCommand("env", {"XDG_DATA_HOME=" + (dir / "nothing").string(),
                                      "XDG_CONFIG_HOME=" + (dir / "config").string(), BREVANT_CLI,
                                      (dir / "darkomen.002").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir / "darkomen.002"), maximised(before));
}

TEST(BrevantCli, FailuresExitOneWithAClearMessageAndChangeNothing) {
    TempDir dir;
    writeText(dir / "units.csv", kUnitsCsv);
    ASSERT_EQ(runCommand(BREVANT_CLI, {"import-units", (dir / "units.csv").string(), (dir / "units.db").string()})
                  .exitCode,
              0);
    const Bytes shortSave = testsupport::patternedBytes(238);
    writeFile(dir / "SHORT.SAV", shortSave);

    struct Case {
        std::vector<std::string> args;
        std::string words;
    };
    const std::string units = (dir / "units.db").string();
    for (const Case& c :
         {Case{{"--units", (dir / "none.db").string(), (dir / "SHORT.SAV").string()}, "does not exist"},
          Case{{"--units", units, (dir / "SHORT.SAV").string()}, "holds 238 bytes"},
          Case{{"--units", units, (dir / "MISSING.SAV").string()}, "cannot be opened"},
          Case{{"import-units", (dir / "none.csv").string(), (dir / "x.db").string()}, "cannot be read"}}) {
        const auto r = runCommand(BREVANT_CLI, c.args);
        EXPECT_EQ(r.exitCode, 1) << c.words;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.words), std::string::npos) << r.err;
    }
    EXPECT_EQ(readFile(dir / "SHORT.SAV"), shortSave);
    EXPECT_FALSE(std::filesystem::exists(dir / "MISSING.SAV"));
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
