/*
 * Runs the velmora command line as a separate process on a generated one-slot game folder and
 * checks its search and recruit commands by exit code, printed text and bytes on disk. Demo builds
 * the folder and keeps the same generated records in memory, so expected names and numbers come
 * from those records, not from literals. Each test makes its own Demo, passes arguments through
 * args(), and for recruit compares files() taken before and after. Records are indexed from 0 in
 * memory but numbered from 1 on the command line, hence the + 1 throughout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "model/demo_folder.hpp"
#include "model/game_folder.hpp"
#include "model/player_model.hpp"
#include "model/search_text.hpp"
#include "model/team_model.hpp"
#include "records/text_encoding.hpp"
#include "run_command.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;
using testsupport::readFile;
using testsupport::runCommand;
using testsupport::splitLines;
using testsupport::TempDir;

// A one-slot demo folder and what its generator put in it.
struct Demo {
    TempDir dir;
    // Kept apart from dir so that settings or backups written during a run never show up in
    // files().
    TempDir settings;
    DemoOptions options{1, 300, 30, 7};
    // Initialised from options, so it must stay declared after it. The expectations hold only
    // while these records match what writeDemoFolder writes for the same options.
    DemoSlot contents = buildDemoSlot(options, 1);

    Demo() {
        // A constructor cannot use gtest's ASSERT macros, so a failed write throws, which ends the
        // test as failed.
        if (!writeDemoFolder(dir.path(), options)) throw std::runtime_error("demo folder not written");
    }
    // The command line with settings from a missing file of the test's own
    // (so the defaults apply, whatever the user stored), on slot 1.
    [[nodiscard]] std::vector<std::string> args(std::vector<std::string> rest) const {
        // The order matters to env: the VAR=value pairs come first, then the program, then its own
        // arguments. That is why the tests run "env" with this list.
        std::vector<std::string> all = {"VELMORA_SETTINGS=" + (settings.path() / "settings.ini").string(),
                                        "VELMORA_BACKUP_DIR=" + (settings.path() / "backups").string(), VELMORA_CLI,
                                        "--game", dir.path().string(), "--slot", "1"};
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    }
    // Snapshot of the contents of the game folder, without file names; two snapshots are compared
    // to tell whether a command wrote anything.
    [[nodiscard]] std::vector<testsupport::Bytes> files() const {
        std::vector<testsupport::Bytes> all;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) all.push_back(readFile(entry.path()));
        return all;
    }
};

TEST(VelmoraCliSearch, ListsMatchesInFileOrderOrSaysNotFound) {
    const Demo demo;
    const TPlayerRecord& first = demo.contents.Players[0];
    auto r = runCommand("env", demo.args({"search", "players", first.Surname}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < demo.contents.Players.size(); ++i) {
        const TPlayerRecord& p = demo.contents.Players[i];
        // The match ignores ASCII case and looks anywhere in "first name surname", so other
        // players may be expected besides the first. The player at index 0 is listed as "1", a tab
        // and the formatted name.
        if (upperCaseAscii(p.FirstName + " " + p.Surname).find(upperCaseAscii(first.Surname)) != std::string::npos)
            expected.push_back(std::to_string(i + 1) + "\t" + cp1252ToUtf8(formatName(p.FirstName, p.Surname, 0)));
    }
    EXPECT_EQ(splitLines(r.out), expected);

    // Index 20 must appear as number 21. Other teams may match the same city, so only this line is
    // looked for.
    r = runCommand("env", demo.args({"search", "teams", demo.contents.Teams[20].City}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("21\t" + cp1252ToUtf8(demo.contents.Teams[20].FullName) + "\n"), std::string::npos) << r.out;

    r = runCommand("env", demo.args({"search", "teams", "zzqqzz"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "velmora-cli: Not Found.\n");

    // Usage errors exit with 2, unlike a search that finds nothing, which exits with 1. The three
    // cases have 1, 3 and 2 words, so the size printed on failure tells which one broke.
    for (const auto& wrong : {std::vector<std::string>{"search"}, {"search", "people", "x"}, {"search", "players"}}) {
        r = runCommand("env", demo.args(wrong));
        EXPECT_EQ(r.exitCode, 2) << wrong.size();
    }
    std::vector<std::string> otherSlot = demo.args({"search", "teams", "a"});
    *(std::find(otherSlot.begin(), otherSlot.end(), "--slot") + 1) = "2";  // the folder has one slot
    r = runCommand("env", otherSlot);
    EXPECT_EQ(r.exitCode, 1);
}

TEST(VelmoraCliRecruit, AsksPrintsEachLineAndChangesNothingWithoutYes) {
    const Demo demo;
    const TTransferEntry& offer = demo.contents.Transfers.at(0);
    // An index into Players; a player with an offer is chosen so that the "In Bid" question comes
    // up.
    const std::uint16_t p = offer.OfferedPlayer;
    const std::string player = std::to_string(p + 1);
    const std::string team = std::to_string(demo.contents.Teams.size());  // the last club
    const auto before = demo.files();

    // Without --yes the first question is answered "No" and the run stops there, after four lines.
    auto r = runCommand("env", demo.args({"recruit", player, team, "--any-player"}));
    EXPECT_EQ(r.exitCode, 1);
    const std::string surname = cp1252ToUtf8(demo.contents.Players[p].Surname);
    EXPECT_EQ(splitLines(r.out).at(0), surname + " In Bid");
    EXPECT_EQ(splitLines(r.out).at(3), "No");
    EXPECT_EQ(splitLines(r.out).size(), 4u);
    EXPECT_NE(r.err.find("--yes"), std::string::npos);
    EXPECT_EQ(demo.files(), before);

    r = runCommand("env", demo.args({"recruit", player, team, "--yes", "--manager-history", "on", "--any-player"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto out = splitLines(r.out);
    // Two questions of four lines each, then five processing lines: 4 + 4 + 5 = 13. A fatal check,
    // because the indexing and begin() + 8 below need those lines.
    ASSERT_EQ(out.size(), 13u) << r.out;
    EXPECT_EQ(out[0], surname + " In Bid");
    EXPECT_EQ(out[4], "Recruit " + surname);
    EXPECT_EQ(out[7], "Yes");
    const std::vector<std::string> processing(out.begin() + 8, out.end());
    EXPECT_EQ(processing, (std::vector<std::string>{"Loading Dictionary Database\tdone",
                                                    "Loading Player Transfer Records Database\tskipped",
                                                    "Updating Team Records Database\tdone",
                                                    "Updating Player Career Records Database\tdone",
                                                    "Updating Manager Career Records Database\tdone"}));
    EXPECT_NE(demo.files(), before);

    // A record that cannot be read: its line says so, nothing is written and
    // the command exits 1.
    std::filesystem::remove(slotFileName(normaliseFolder(demo.dir.path().string()), kPlayerHistoryFilePrefix, 1));
    // Taken after the removal, since the earlier snapshots still include the deleted file.
    const auto withoutHistory = demo.files();
    // With both questions switched off no --yes is needed, and the processing lines start at index
    // 0 instead of 8. The team line reads "skipped" because the failed career record holds back
    // the whole change.
    r = runCommand("env", demo.args({"recruit", "1", team, "--confirm", "off", "--warn-bidding", "off",
                                     "--player-history", "on", "--manager-history", "off", "--any-player"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(splitLines(r.out).at(2), "Updating Team Records Database\tskipped");
    EXPECT_EQ(splitLines(r.out).at(3), "Updating Player Career Records Database\tfailed");
    EXPECT_EQ(splitLines(r.out).at(4), "Updating Manager Career Records Database\tskipped");
    EXPECT_NE(r.err.find("not done"), std::string::npos) << r.err;
    EXPECT_EQ(demo.files(), withoutHistory);
}

// The editor recruits from the team's short list only: another player is
// refused with nothing written unless --any-player is given.
TEST(VelmoraCliRecruit, TakesOnlyAShortListedPlayerUnlessAnyPlayer) {
    const Demo demo;
    std::size_t t = 0;
    while (t < demo.contents.Teams.size() && shortListEntries(demo.contents.Teams[t]).empty()) ++t;
    // Stops here if no team has a short list, before Teams[t] is read past the end.
    ASSERT_LT(t, demo.contents.Teams.size());
    const auto listed = shortListEntries(demo.contents.Teams[t]);
    // Finds the lowest index not on the list: for a list of 0, 1 and 4 it would stop at 2.
    std::uint16_t other = 0;
    while (std::find(listed.begin(), listed.end(), other) != listed.end()) ++other;
    const std::string team = std::to_string(t + 1);
    const auto before = demo.files();

    // Even with --yes the player is refused, and the empty output shows that it happens before any
    // question is printed.
    auto r = runCommand("env", demo.args({"recruit", std::to_string(other + 1), team, "--yes"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("is not on the short list of team " + team), std::string::npos) << r.err;
    EXPECT_EQ(demo.files(), before);

    r = runCommand("env", demo.args({"recruit", std::to_string(listed[0] + 1), team, "--yes"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(demo.files(), before);
}

TEST(VelmoraCliRecruit, WrongUsageAndNumbersOutsideTheSlot) {
    const Demo demo;
    // In turn: no team, a player number below 1, a value --confirm does not accept, and an unknown
    // option.
    for (const auto& wrong : {std::vector<std::string>{"recruit", "1"},
                              {"recruit", "0", "6"},
                              {"recruit", "1", "6", "--confirm", "maybe"},
                              {"recruit", "1", "6", "--loud"}}) {
        const auto r = runCommand("env", demo.args(wrong));
        EXPECT_EQ(r.exitCode, 2) << wrong.back();
        EXPECT_EQ(r.out, "");
    }
    // Well formed, but one past the 300 players of the slot, so it exits with 1 rather than the 2
    // of a usage error.
    const auto r = runCommand("env", demo.args({"recruit", "301", "6", "--yes"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no player 301"), std::string::npos) << r.err;
}

}  // namespace
