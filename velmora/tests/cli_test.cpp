#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_command.hpp"
#include "temp_dir.hpp"

namespace {

using testsupport::Bytes;
using testsupport::runCommand;
using testsupport::TempDir;
using testsupport::writeFile;

Bytes caption(const std::string& text) {
    Bytes record(80, 0);
    std::copy(text.begin(), text.end(), record.begin());
    return record;
}

TEST(VelmoraCli, SlotsListsEachUsableSlotInUtf8) {
    TempDir dir;
    for (const char* f : {"CM2E16.EXE", "PLDATA1.S16", "TMDATA1.S16", "pldata2.s16"}) writeFile(dir / f, Bytes{0});
    Bytes idx = caption("Cup \xA3" "5M run");
    const Bytes second = caption("Second");
    idx.insert(idx.end(), second.begin(), second.end());
    writeFile(dir / "GAMESS16.IDX", idx);
    writeFile(dir / "GNDATA1.S16", Bytes{0, 0, 1, 3, 8, 97, 0, 0});

    const auto r = runCommand(VELMORA_CLI, {"--game", dir.path().string(), "slots"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "1\tCup \xC2\xA3" "5M run\tSunday, 3 August 1997\n2\tSecond\t\n");
    EXPECT_EQ(r.err, "");
}

TEST(VelmoraCli, PositionsDecodesAndEncodes) {
    auto r = runCommand(VELMORA_CLI, {"positions", "0x20A20"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "Defender/Attacking Midfielder (Left)\nGoalkeeper\t0\nSweeper\t0\nDefender\t1\nAnchor\t0\n"
              "Midfielder\t1\nSupport\t1\nAttacker\t0\nLeftSide\t1\nRightSide\t0\nCentralSide\t0\n");
    r = runCommand(VELMORA_CLI, {"positions", "8320"});  // 0x2080 in decimal
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Defensive Midfielder/Forward");

    r = runCommand(VELMORA_CLI, {"positions", "--encode", "Attacker,Left,Central"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "0x0A0800\nSupport,LeftSide,CentralSide\n");
}

TEST(VelmoraCli, FailuresExitOneWithAMessage) {
    TempDir dir;
    const auto r = runCommand(VELMORA_CLI, {"--game", dir.path().string(), "slots"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Invalid path specified."), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("usage:"), std::string::npos);
}

TEST(VelmoraCli, WrongUsageExitsTwoAndHelpExitsZero) {
    const std::vector<std::vector<std::string>> wrong = {
        {},
        {"slots"},                           // no --game
        {"--game"},                          // no value
        {"--slot", "0", "positions", "2"},   // slots count from 1
        {"frobnicate"},
        {"--colour", "positions", "2"},
        {"positions"},
        {"positions", "0x1000000"},          // more than 24 bits
        {"positions", "12z"},
        {"positions", "--encode", "Defender,Winger"},
        {"--game", "/tmp", "slots", "extra"},
    };
    for (const auto& args : wrong) {
        const auto r = runCommand(VELMORA_CLI, args);
        EXPECT_EQ(r.exitCode, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.err.find("usage: velmora-cli"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
    const auto help = runCommand(VELMORA_CLI, {"positions", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--game DIR slots"), std::string::npos);
    EXPECT_EQ(help.err, "");
}

}  // namespace
