// Names and captions of a saved game may hold any byte. In text output the
// command line shows every control character escaped, so that no text can
// drive the terminal or forge lines; JSON keeps its own escapes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/demo_folder.hpp"
#include "model/player_model.hpp"
#include "records/record_writer.hpp"
#include "run_command.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;
using testsupport::runCommand;
using testsupport::splitLines;
using testsupport::TempDir;

// Windows-1252 texts with control bytes, and how text output shows them.
const std::string kFirstName = "Evil\x1b[31m";
const std::string kFirstNameShown = "Evil\\x1b[31m";
const std::string kSurname = "Line\nTwo\tTab\rCR\\x\x7f\x81" "End";
const std::string kSurnameShown = "Line\\nTwo\\tTab\\rCR\\\\x\\x7f\\x81End";
const std::string kClubName = "Club\x1b]0;title\x07";
const std::string kClubNameShown = "Club\\x1b]0;title\\x07";
const std::string kOtherClubName = "Other\tClub\r";
const std::string kOtherClubNameShown = "Other\\tClub\\r";
const std::string kCaption = "Cup\x1b[2J\r\n\x9d";  // 0x9D: a C1 control after conversion
const std::string kCaptionShown = "Cup\\x1b[2J\\r\\n\\x9d";

// A one-slot demo folder whose player 1, his club, the next club and slot
// 1's caption carry the texts above.
class VelmoraCliTerminalText : public ::testing::Test {
protected:
    void SetUp() override {
        const DemoOptions options{1, 200, 20, 5};
        ASSERT_TRUE(writeDemoFolder(dir_.path(), options));
        DemoSlot slot = buildDemoSlot(options, 1);
        slot.Players[0].FirstName = kFirstName;
        slot.Players[0].Surname = kSurname;
        club_ = get(slot.Players[0].Data, PlayerField::ClubTeam);
        slot.Teams[club_].FullName = kClubName;
        slot.Teams[club_].TeamName = kClubName;
        slot.Teams[club_ + 1u].FullName = kOtherClubName;
        ASSERT_TRUE(writeBytes(dir_ / "PLDATA1.S16", playerFileBytes(slot.Players)));
        ASSERT_TRUE(writeBytes(dir_ / "TMDATA1.S16", teamFileBytes(slot.Teams)));
        Bytes captions(kCaptionRecordSize, 0);
        std::copy(kCaption.begin(), kCaption.end(), captions.begin());
        ASSERT_TRUE(writeBytes(dir_ / "GAMESS16.IDX", captions));
    }

    testsupport::CommandResult cli(std::vector<std::string> args) const {
        args.insert(args.begin(), {"60", "env", "VELMORA_SETTINGS=" + (dir_ / "settings.ini").string(),
                                   "VELMORA_BACKUP_DIR=" + backups_.path().string(), VELMORA_CLI, "--game",
                                   dir_.path().string()});
        return runCommand("timeout", args);
    }
    testsupport::CommandResult onSlot(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--slot", "1"});
        return cli(args);
    }

    TempDir dir_;
    TempDir backups_;  // the slot's backups, outside the game folder
    std::uint16_t club_ = 0;
};

// Text output holds no control character but the line feeds and tabs that
// lay it out: no C0 control, no DEL, no C1 control in UTF-8 (C2 80..C2 9F).
void expectNoControls(const std::string& out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\t') << "byte " << int(c) << " at " << i;
        EXPECT_NE(c, 0x7F) << "at " << i;
        if (c == 0xC2 && i + 1 < out.size()) {
            const auto next = static_cast<unsigned char>(out[i + 1]);
            EXPECT_FALSE(next >= 0x80 && next <= 0x9F) << "C1 control at " << i;
        }
    }
}

TEST_F(VelmoraCliTerminalText, EveryTextOutputShowsControlsEscaped) {
    const auto slots = cli({"slots"});
    ASSERT_EQ(slots.exitCode, 0) << slots.err;
    expectNoControls(slots.out);
    EXPECT_EQ(splitLines(slots.out).at(0).substr(0, 2 + kCaptionShown.size() + 1), "1\t" + kCaptionShown + "\t");

    const auto player = onSlot({"player", "1"});
    ASSERT_EQ(player.exitCode, 0) << player.err;
    expectNoControls(player.out);
    // No forged field or line: one tab per line, two where a team's name
    // stands beside its number.
    for (const std::string& line : splitLines(player.out)) {
        const bool team = line.rfind("NationTeam\t", 0) == 0 || line.rfind("ClubTeam\t", 0) == 0 ||
                          line.rfind("LoanTeam\t", 0) == 0;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), team ? 2 : 1) << line;
    }
    EXPECT_NE(player.out.find("\nFirstName\t" + kFirstNameShown + "\n"), std::string::npos) << player.out;
    EXPECT_NE(player.out.find("\nSurname\t" + kSurnameShown + "\n"), std::string::npos);
    EXPECT_NE(player.out.find("\nClub\t" + kClubNameShown + "\n"), std::string::npos);
    EXPECT_NE(player.out.find("\nClubTeam\t" + std::to_string(club_ + 1) + "\t" + kClubNameShown + "\n"),
              std::string::npos);

    const auto team = onSlot({"team", std::to_string(club_ + 1)});
    ASSERT_EQ(team.exitCode, 0) << team.err;
    expectNoControls(team.out);
    EXPECT_NE(team.out.find("\nFullName\t" + kClubNameShown + "\n"), std::string::npos) << team.out;
    EXPECT_NE(team.out.find("].Name\t" + kFirstNameShown + " " + kSurnameShown + "\n"), std::string::npos);

    const auto search = onSlot({"search", "players", "Two"});
    ASSERT_EQ(search.exitCode, 0) << search.err;
    EXPECT_EQ(search.out, "1\t" + kFirstNameShown + " " + kSurnameShown + "\n");

    const auto saved = onSlot({"player", "1", "set", "Morale=10"});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    expectNoControls(saved.out);
    EXPECT_EQ(splitLines(saved.out).at(0), "saved player 1 (" + kFirstNameShown + " " + kSurnameShown + ")");
}

TEST_F(VelmoraCliTerminalText, QuestionsKeepTheirOwnLineBreaksOnly) {
    const std::string otherClub = std::to_string(club_ + 2);
    const auto r = onSlot({"recruit", "1", otherClub, "--warn-bidding", "off", "--any-player"});
    EXPECT_EQ(r.exitCode, 1);
    expectNoControls(r.out);
    EXPECT_EQ(splitLines(r.out), (std::vector<std::string>{
                                "Recruit " + kSurnameShown,
                                "Several database files also will be updated to recruit " + kFirstNameShown + " " +
                                    kSurnameShown + " into " + kOtherClubNameShown + ".",
                                "Proceed anyway?",
                                "No",
                            }));
}

TEST_F(VelmoraCliTerminalText, JsonKeepsItsOwnEscapes) {
    const auto r = onSlot({"player", "1", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"FirstName\": \"Evil\\u001b[31m\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"Surname\": \"Line\\nTwo\\tTab\\rCR\\\\x\x7f\xC2\x81" "End\""), std::string::npos);
}

}  // namespace
