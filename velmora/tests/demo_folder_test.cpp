/*
 * Generates demo game folders and checks that they are complete, consistent games, that equal
 * options give equal bytes, and that a refused or failed run leaves nothing behind. The central
 * helper, checkSlot, loads one slot through the same record layer that reads other games and
 * follows the references between its files: names, squads, clubs, short lists, transfers and
 * histories. It first gathers the locators and name entries from load callbacks, then reads the
 * teams, and only then the players, because each player is looked up in the squad of his club. The
 * remaining tests call writeDemoFolder with odd options or targets and look at the message and at
 * what is on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "model/demo_folder.hpp"
#include "model/game_folder.hpp"
#include "model/history_files.hpp"
#include "model/player_model.hpp"
#include "model/team_model.hpp"
#include "file_faults.hpp"
#include "records/record_files.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;
using testsupport::readFile;
using testsupport::TempDir;

// Reads a whole slot back through the record layer and checks that every
// reference between the files holds.
void checkSlot(const std::string& folder, int slot, const DemoOptions& options) {
    // A failed ASSERT below leaves only this function, so the calling test goes on with the next
    // slot; the trace tells which slot a failure belongs to.
    SCOPED_TRACE("slot " + std::to_string(slot));
    GameFiles files;
    std::vector<TRecordLocator> players, teams;
    std::vector<TNameEntry> names;
    ASSERT_TRUE(files.loadPlayersAndTeams(
        slotFileName(folder, kPlayerFilePrefix, slot), slotFileName(folder, kTeamFilePrefix, slot),
        [&](const ProgressPayload& payload, std::int64_t, ProgressCode code) {
            // The code is tested first because std::get throws when the payload holds another
            // alternative. The position in this vector becomes the player number that squads,
            // short lists and transfers are checked against, so the order of the callbacks
            // matters.
            if (code == ProgressCode::PlayerIndexed) players.push_back(*std::get<const TRecordLocator*>(payload));
            if (code == ProgressCode::TeamIndexed) teams.push_back(*std::get<const TRecordLocator*>(payload));
        }));
    ASSERT_EQ(players.size(), static_cast<std::size_t>(options.Players));
    ASSERT_EQ(teams.size(), static_cast<std::size_t>(options.Teams));
    ASSERT_TRUE(files.loadNames(slotFileName(folder, kNameFilePrefix, slot),
                                [&](const ProgressPayload& payload, std::int64_t, ProgressCode code) {
                                    if (code == ProgressCode::NameIndexed)
                                        names.push_back(*std::get<const TNameEntry*>(payload));
                                }));
    files.closeNameFile();

    // The dictionary text of a name number: the first entry whose NameId + 1
    // equals it, read straight from the file.
    const auto dictionary = readFile(slotFileName(folder, kNameFilePrefix, slot));
    // The entry with NameId 4 answers to name number 5. With RecordStart 100 and a length of 5
    // stored there, the text is bytes 102 to 106. A number without an entry gives nullopt, which
    // never equals a player's name, so a dangling reference fails the comparison.
    auto nameText = [&](std::uint32_t number) -> std::optional<std::string> {
        for (const TNameEntry& e : names)
            if (e.NameId + 1 == number) {
                const auto at = static_cast<std::size_t>(e.RecordStart);
                const auto length = le::read<std::uint16_t>(dictionary, at);
                return std::string(dictionary.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                   dictionary.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
            }
        return std::nullopt;
    };

    const int nations = demoNationCount(options.Teams);
    std::vector<TTeamRecord> teamRecords(teams.size());
    // Counts the teams that have a manager. It serves as the next ManagerNo to expect, so the
    // numbers must run 0, 1, 2 without gaps, and later as the number of records the manager
    // history file must hold.
    std::size_t managers = 0;
    for (std::size_t t = 0; t < teams.size(); ++t) {
        ASSERT_TRUE(files.readTeam(teams[t], teamRecords[t]));
        const TTeamRecord& team = teamRecords[t];
        EXPECT_FALSE(team.TeamName.empty());
        EXPECT_LE(get(team.Data, TeamField::SquadCount), kSquadMax);
        if (get(team.Data, TeamField::ManagerNo) != kNoManager) {
            EXPECT_EQ(get(team.Data, TeamField::ManagerNo), managers);  // numbered in team order
            ++managers;
        }
        const auto list = shortListEntries(team);
        // The list must stay shorter than its slots because the entry after the last one marks the
        // end: with three players, the fourth entry holds kNoPlayer at its offset 2 and a 1 at
        // offset 4.
        EXPECT_LT(list.size(), TeamField::ShortListSlots);
        const std::size_t end = TeamField::ShortList + TeamField::ShortListEntrySize * list.size();
        EXPECT_EQ(le::read<std::uint16_t>(team.Data, end + 2), kNoPlayer);
        EXPECT_EQ(team.Data[end + 4], 1);
        for (const auto p : list) {
            ASSERT_LT(p, players.size());
        }
        // The selection is drawn from the squad.
        const auto squad = squadEntries(team);
        for (std::size_t k = 0; k < TeamField::SelectionSlots; ++k) {
            const auto p = get(team.Data, selectionEntry(k));
            if (p != kNoPlayer) {
                EXPECT_NE(std::find(squad.begin(), squad.end(), p), squad.end());
            }
        }
    }

    std::size_t accented = 0;
    for (std::size_t p = 0; p < players.size(); ++p) {
        TPlayerRecord player;
        ASSERT_TRUE(files.readPlayer(players[p], player));
        const std::uint16_t club = get(player.Data, PlayerField::ClubTeam);
        // Team numbers below the nation count are national teams and the rest are clubs. A
        // player's club must therefore lie from that count up to the last team, and his nation
        // below it. These two checks stop the function on failure because the club is used as an
        // index next.
        ASSERT_GE(club, nations);
        ASSERT_LT(club, teams.size());
        const auto squad = squadEntries(teamRecords[club]);
        EXPECT_NE(std::find(squad.begin(), squad.end(), p), squad.end()) << "player " << p;
        EXPECT_LT(get(player.Data, PlayerField::NationTeam), nations);
        EXPECT_EQ(nameText(get(player.Data, PlayerField::FirstNameNo)), player.FirstName);
        EXPECT_EQ(nameText(get(player.Data, PlayerField::SurnameNo)), player.Surname);
        EXPECT_LE(player.FirstName.size(), kShortStringMax);
        EXPECT_LE(player.Surname.size(), kShortStringMax);
        // A byte with the high bit set counts as an accented letter; the bit survives the
        // promotion to int whether char is signed or not.
        if (std::any_of(player.Surname.begin(), player.Surname.end(), [](char c) { return c & 0x80; })) ++accented;
    }
    EXPECT_GT(accented, 0u);
    // Accented surnames must occur but stay a minority: of 700 players, at least 1 and at most
    // 232.
    EXPECT_LT(accented, players.size() / 3);

    // Bids come from clubs other than the player's own.
    std::vector<TTransferEntry> transfers;
    ASSERT_TRUE(loadTransfers(slotFileName(folder, kTransferFilePrefix, slot),
                              [&](const ProgressPayload& payload, std::int64_t, ProgressCode code) {
                                  if (code == ProgressCode::TransferRead)
                                      transfers.push_back(*std::get<const TTransferEntry*>(payload));
                              }));
    EXPECT_FALSE(transfers.empty());
    // Without this flag, a file of transfers that carry no bids would pass the loop below
    // unchecked.
    bool anyBid = false;
    for (const TTransferEntry& e : transfers) {
        ASSERT_LT(e.OfferedPlayer, players.size());
        for (std::size_t b = 0; b < e.BidCount; ++b) {
            anyBid = true;
            EXPECT_GE(e.Bids[b].BiddingTeam, nations);
            EXPECT_LT(e.Bids[b].BiddingTeam, teams.size());
        }
    }
    EXPECT_TRUE(anyBid);

    EXPECT_TRUE(readGameDate(folder, slot));
    // History files have no header or padding: their size is exactly one record per player, and
    // below one per manager.
    EXPECT_EQ(std::filesystem::file_size(slotFileName(folder, kPlayerHistoryFilePrefix, slot)),
              players.size() * kPlayerHistoryRecordSize);
    EXPECT_EQ(std::filesystem::file_size(slotFileName(folder, kManagerHistoryFilePrefix, slot)),
              managers * kManagerHistoryRecordSize);
    EXPECT_GT(managers, 0u);
    EXPECT_LT(managers, teams.size());  // some teams have no manager
}

TEST(DemoFolder, EverySlotIsAConsistentGame) {
    TempDir dir;
    // The values are slots, players, teams and seed, in that order.
    const DemoOptions options{3, 700, 45, 7};
    ASSERT_TRUE(writeDemoFolder(dir.path(), options));
    const std::string folder = normaliseFolder(dir.path().string());
    GameFolder state;
    ASSERT_TRUE(checkFolder(state, folder));
    EXPECT_EQ(state.SlotCount, 3);
    EXPECT_EQ(std::filesystem::file_size(dir / "CM2E16.EXE"), 0u);
    for (int slot = 1; slot <= 3; ++slot) {
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the caption of slot 2, held at index 1, begins with "Demo 2: ".
        EXPECT_EQ(state.Captions[static_cast<std::size_t>(slot - 1)].rfind("Demo " + std::to_string(slot) + ": ", 0), 0u);
        checkSlot(folder, slot, options);
    }
    // Slots hold different games on different dates.
    EXPECT_NE(readFile(dir / "PLDATA1.S16"), readFile(dir / "PLDATA2.S16"));
    EXPECT_NE(readGameDate(folder, 1), readGameDate(folder, 2));
}

TEST(DemoFolder, FullSquadsStillHoldEveryPlayer) {
    TempDir dir;
    // Each club holds 30 players, so the product leaves no free place in any squad; one player
    // without room would show up in checkSlot as missing from his club.
    const DemoOptions options{1, 30 * (8 - demoNationCount(8)), 8, 3};  // every squad full
    ASSERT_EQ(demoOptionsError(options), "");
    ASSERT_TRUE(writeDemoFolder(dir.path(), options));
    checkSlot(normaliseFolder(dir.path().string()), 1, options);
}

TEST(DemoFolder, TheSameSeedGivesTheSameBytes) {
    TempDir a, b, c;
    ASSERT_TRUE(writeDemoFolder(a.path(), {1, 300, 30, 42}));
    ASSERT_TRUE(writeDemoFolder(b.path(), {1, 300, 30, 42}));
    // Only the seed differs from the other two folders, so a difference in the player file can
    // come from nothing else.
    ASSERT_TRUE(writeDemoFolder(c.path(), {1, 300, 30, 43}));
    for (const char* f : {"GAMESS16.IDX", "PLDATA1.S16", "TMDATA1.S16", "NMDATA1.S16", "GNDATA1.S16", "TRDATA1.S16",
                          "PLHIST1.S16", "MGHIST1.S16"})
        EXPECT_EQ(readFile(a / f), readFile(b / f)) << f;
    EXPECT_NE(readFile(a / "PLDATA1.S16"), readFile(c / "PLDATA1.S16"));
}

TEST(DemoFolder, OptionsThatCannotMakeAGameAreRefused) {
    struct Case {
        DemoOptions Options;
        const char* Says;
    };
    // Each refused value sits outside a limit on slots, teams or players, except the last, where
    // the numbers are fine by themselves but the clubs lack room: 40 teams include 5 nations, and
    // 35 clubs of 30 hold 1050, one fewer than asked.
    const Case cases[] = {
        {{0, 400, 40, 1}, "slots"},
        {{10, 400, 40, 1}, "slots"},
        {{1, 400, 5, 1}, "teams"},
        {{1, 400, 5001, 1}, "teams"},
        {{1, 0, 40, 1}, "players"},
        {{1, 70000, 3000, 1}, "players"},
        {{1, 1051, 40, 1}, "do not fit"},  // 35 clubs hold 1050
    };
    for (const Case& c : cases) {
        const std::string error = demoOptionsError(c.Options);
        EXPECT_NE(error.find(c.Says), std::string::npos) << error;
        TempDir dir;
        EXPECT_FALSE(writeDemoFolder(dir / "game", c.Options));
        // Options must be judged before the folder is made, or a refusal would leave an empty one
        // behind.
        EXPECT_FALSE(std::filesystem::exists(dir / "game"));
    }
    EXPECT_EQ(demoOptionsError({1, 1050, 40, 1}), "");
}

TEST(DemoFolder, WritesOnlyIntoANewOrEmptyFolder) {
    TempDir dir;
    // A game folder: the demo must not replace a byte of it.
    std::filesystem::create_directory(dir / "game");
    const testsupport::Bytes program = testsupport::patternedBytes(3000);
    testsupport::writeFile(dir / "game" / "CM2E16.EXE", program);
    testsupport::writeFile(dir / "game" / "PLDATA1.S16", {1, 2});
    testsupport::writeFile(dir / "file", {9});
    struct Case {
        std::filesystem::path Folder;
        std::string Says;
    };
    const Case refused[] = {
        {dir / "game", (dir / "game").string() + " is not empty; a demo folder is written only into a new or empty "
                                                 "folder, so that no game's files are replaced; nothing was written"},
        {dir / "file", (dir / "file").string() + " is not a folder; nothing was written"},
    };
    for (const Case& c : refused) {
        const DemoResult r = writeDemoFolder(c.Folder, {1, 100, 10, 1});
        EXPECT_FALSE(r);
        EXPECT_EQ(r.Message, c.Says);
    }
    EXPECT_EQ(readFile(dir / "game" / "CM2E16.EXE"), program);
    EXPECT_EQ(readFile(dir / "game" / "PLDATA1.S16"), (testsupport::Bytes{1, 2}));
    // Counting the entries catches a file added beside the two that were there, which comparing
    // their bytes would miss.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "game"), {}), 2);

    std::filesystem::create_directory(dir / "empty");
    EXPECT_TRUE(writeDemoFolder(dir / "empty", {1, 100, 10, 1}));
    // Neither level of this path exists yet, so both have to be made.
    EXPECT_TRUE(writeDemoFolder(dir / "new" / "deeper", {1, 100, 10, 1}));
    GameFolder state;
    EXPECT_TRUE(checkFolder(state, normaliseFolder((dir / "new" / "deeper").string())));
}

// A disk that fills up part way: what the demo wrote is taken away again,
// and the message says so.
TEST(DemoFolder, OnAFullDiskItTakesBackWhatItWrote) {
    const testsupport::SmallDisk disk(256);
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
    // The first target has to be created on the disk, the second is the mounted root and already
    // exists. The order matters: a "game" folder left over from the first round would make the
    // root non-empty, and the second round would be refused with another message.
    for (const auto& folder : {disk / "game", disk.path()}) {
        const DemoResult r = writeDemoFolder(folder, {1, 400, 40, 1});
        EXPECT_FALSE(r);
        EXPECT_NE(r.Message.find("(No space left on device)"), std::string::npos) << r.Message;
        EXPECT_NE(r.Message.find("; the files written so far were removed"), std::string::npos) << r.Message;
        // The root itself is looked at both times, so in the first round the created "game" folder
        // must be gone too, not just its files.
        EXPECT_TRUE(std::filesystem::is_empty(disk.path())) << folder;
    }
}

TEST(DemoFolder, AFolderThatCannotBeMadeFails) {
    // The kernel does not let folders be created under /proc, even by root, so this fails whoever
    // runs the tests.
    const DemoResult r = writeDemoFolder("/proc/velmora-demo", {});
    EXPECT_FALSE(r);
    EXPECT_NE(r.Message.find("/proc/velmora-demo"), std::string::npos);
}

}  // namespace
