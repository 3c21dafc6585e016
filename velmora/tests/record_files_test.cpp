/*
 * Builds player, team, name and transfer files byte by byte in a temporary folder, loads them, and
 * checks the progress reports, the records read and the bytes left on disk. A load walks a file
 * once and reports a locator for each player or team; the tests collect these through a Recorder
 * or a small lambda and hand them back to GameFiles to read, scan or write a record. A locator is
 * only a pair of file offsets, where the texts start and where the data block starts, so it works
 * while the matching file is open. The offsets expected here are worked out by hand from the
 * layout: a count, then for each record its texts, each behind a two-byte length, and a block of
 * fixed size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "records/record_files.hpp"
#include "records/record_writer.hpp"
#include "temp_dir.hpp"

namespace {

using namespace velmora;
using testsupport::readFile;
using testsupport::TempDir;

// One report of a load, with the payload turned into comparable values.
struct Report {
    int code = 0;
    std::int64_t value = 0;
    // The default of -1 tells a report without a number from one that carries 0, as the player
    // count of an empty file does.
    std::int64_t number = -1;  // plain-number payload
    TRecordLocator locator;    // locator payload
    // All four fields take part, so comparing two lists of reports checks the payloads as well as
    // the codes.
    friend bool operator==(const Report&, const Report&) = default;
};

// Keeps what a load reports, in order. A name or transfer entry goes into its own vector and also
// leaves a plain Report, so the reports keep one element for each call.
struct Recorder {
    std::vector<Report> reports;
    std::vector<TNameEntry> names;
    std::vector<TTransferEntry> transfers;

    ProgressCallback callback() {
        // The lambda holds a pointer to this Recorder, which therefore has to outlive the load and
        // stay where it is. Pointer payloads are copied during the call, so nothing kept here
        // depends on how long the loader's own objects live.
        return [this](const ProgressPayload& payload, std::int64_t value, ProgressCode code) {
            Report r{static_cast<int>(code), value, -1, {}};
            // get_if gives null for a payload of another kind, so at most one of these four lines
            // acts on a report.
            if (const auto* n = std::get_if<std::int64_t>(&payload)) r.number = *n;
            if (const auto* l = std::get_if<const TRecordLocator*>(&payload)) r.locator = **l;
            if (const auto* e = std::get_if<const TNameEntry*>(&payload)) names.push_back(**e);
            if (const auto* t = std::get_if<const TTransferEntry*>(&payload)) transfers.push_back(**t);
            reports.push_back(r);
        };
    }
    [[nodiscard]] std::vector<int> codes() const {
        std::vector<int> c;
        for (const auto& r : reports) c.push_back(r.code);
        return c;
    }
};

// Bytes rise by 7 and wrap at 256: seed 1 gives 1, 8, 15, and at index 37 the sum 260 becomes 4.
// As 7 is odd, a value comes back only after 256 bytes, so a block read from a slightly wrong
// offset does not match.
PlayerData patternedPlayerData(std::uint8_t seed) {
    PlayerData d{};
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(seed + i * 7);
    return d;
}

TeamData patternedTeamData(std::uint8_t seed) {
    TeamData d{};
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<std::uint8_t>(seed + i * 5);
    return d;
}

// Characters repeat after 26, so textOf(28, 'a') ends in z, a, b. A later first character runs on
// past z, which does no harm because the texts are only compared byte for byte.
std::string textOf(std::size_t length, char first) {
    std::string s(length, ' ');
    for (std::size_t i = 0; i < length; ++i) s[i] = static_cast<char>(first + static_cast<char>(i % 26));
    return s;
}

TTeamRecord team(std::string full, std::string name, std::string city, std::string stadium, std::uint8_t seed) {
    TTeamRecord t;
    t.FullName = std::move(full);
    t.TeamName = std::move(name);
    t.City = std::move(city);
    t.Stadium = std::move(stadium);
    t.Data = patternedTeamData(seed);
    return t;
}

struct Slot {
    // Must stay the first member: the two paths are built from it, and members are initialised in
    // the order they are declared.
    TempDir dir;
    std::filesystem::path players = dir / "PLDATA1.S16";
    std::filesystem::path teams = dir / "TMDATA1.S16";
};

TEST(RecordFiles, WalkSkipsFullLengthsAndTextsAreCutByTheRules) {
    Slot slot;
    const std::string long300 = textOf(300, 'a');
    const std::string long50 = textOf(50, 'A');
    const std::string long266 = textOf(266, 'k');
    // The lengths 300 and 266 do not fit in one byte. The walk must step over the full length
    // while the reading uses the length mod 256, so the two give different results for the same
    // text.
    std::vector<RecordImage> players = {
        {{long300, long50}, Bytes(kPlayerDataSize, 0x11)},
        {{"Ann", "Smith"}, Bytes(kPlayerDataSize, 0x22)},
    };
    ASSERT_TRUE(writeBytes(slot.players, recordFileBytes(2, CountWidth::U16, players)));
    ASSERT_TRUE(writeBytes(slot.teams,
                           recordFileBytes(1, CountWidth::U16,
                                           {teamImage(team("Full", "Name", long266, "Park", 1), "x", textOf(300, 'q'))})));

    GameFiles files;
    Recorder rec;
    ASSERT_TRUE(files.loadPlayersAndTeams(slot.players, slot.teams, rec.callback()));
    // Two players and a team make 12 reports: three at the start, two for each of the three
    // records, one after the players and two at the end. That puts the locators at indexes 3, 5
    // and 8.
    ASSERT_EQ(rec.reports.size(), 12u);
    // Record 1: 2 + 300 + 2 + 50 bytes of texts after the count.
    const TRecordLocator p1{2, 2 + 302 + 52};
    // In numbers, the first data block starts at 356, the second record at 696 and its block at
    // 708, after the 5 and 7 bytes of its two texts.
    const TRecordLocator p2{p1.DataStart + 340, p1.DataStart + 340 + 5 + 7};
    EXPECT_EQ(rec.reports[3].locator, p1);
    EXPECT_EQ(rec.reports[5].locator, p2);
    const TRecordLocator t1{2, 2 + 6 + 6 + 268 + 3 + 302 + 6};
    // The six team texts take 591 bytes with their length words, so the block starts at 593.
    EXPECT_EQ(rec.reports[8].locator, t1);

    // 300 mod 256 = 44 bytes read, cut to 40; the surname starts 302 bytes on.
    const PlayerNames n1 = files.readPlayerNames(p1);
    EXPECT_EQ(n1.FirstName, long300.substr(0, 40));
    EXPECT_EQ(n1.Surname, long50.substr(0, 40));
    // 266 mod 256 = 10 bytes: the city is the first ten; the stadium is found
    // after the full 300-byte unused text.
    const TeamNames tn = files.readTeamNames(t1);
    EXPECT_EQ(tn.FullName, "Full");
    EXPECT_EQ(tn.TeamName, "Name");
    EXPECT_EQ(tn.City, long266.substr(0, 10));
    EXPECT_EQ(tn.Stadium, "Park");

    TPlayerRecord p;
    ASSERT_TRUE(files.readPlayer(p2, p));
    EXPECT_EQ(p.FirstName, "Ann");
    EXPECT_EQ(p.Surname, "Smith");
    EXPECT_EQ(p.Data[0], 0x22);
    // Index 339 is the last byte of the 340-byte block, so the block was read to its end.
    EXPECT_EQ(p.Data[339], 0x22);
    TTeamRecord t;
    ASSERT_TRUE(files.readTeam(t1, t));
    // The whole record is compared, with the city already cut to ten bytes; the two unused texts
    // have no place in it.
    EXPECT_EQ(t, team("Full", "Name", long266.substr(0, 10), "Park", 1));
}

TEST(RecordFiles, TextsCutShortByTheFileEndAreEmptyButAMissingLengthWordRaises) {
    Slot slot;
    // One player whose surname claims 20 bytes but the file ends 5 bytes in.
    Bytes bytes = recordFileBytes(1, CountWidth::U16, {{{"Joe", textOf(20, 'a')}, {}}});
    // The file was 29 bytes: 2 for the count, 5 for the first name with its length and 22 for the
    // surname with its length. At 14 bytes the surname's length word, at 7 and 8, is whole and 5
    // of its 20 characters remain.
    bytes.resize(bytes.size() - 15);
    ASSERT_TRUE(writeBytes(slot.players, bytes));
    GameFiles files;
    ASSERT_TRUE(files.openPlayerFile(slot.players));
    // Reading names needs only the start of the texts, so the data offset can be 0.
    const PlayerNames names = files.readPlayerNames({2, 0});
    EXPECT_EQ(names.FirstName, "Joe");
    EXPECT_EQ(names.Surname, "");
    // One byte before the end there is no room for a two-byte length. Reading the names throws,
    // while readPlayer reports the same failure by returning false.
    EXPECT_THROW((void)files.readPlayerNames({static_cast<std::int32_t>(bytes.size()) - 1, 0}), RecordIoError);
    TPlayerRecord p;
    EXPECT_FALSE(files.readPlayer({static_cast<std::int32_t>(bytes.size()) - 1, 0}, p));
    EXPECT_THROW((void)files.readTeamNames({2, 0}), RecordIoError);  // no team file open
}

TEST(RecordFiles, NameViewsMatchTheReadNamesAcrossWindowRefills) {
    // Enough records of varying text lengths that many straddle the edge of
    // the read window, some with length words of 300 and a file cut inside
    // the last surname.
    Slot slot;
    std::vector<RecordImage> players;
    for (std::size_t i = 0; i < 600; ++i) {
        // Every seventh first name has 300 characters and the others 0 to 44; surnames have 0 to
        // 59. Empty texts and texts beyond the 40-character cut are therefore both included.
        const std::size_t firstLength = i % 7 == 0 ? 300 : i % 45;
        players.push_back({{textOf(firstLength, 'a'), textOf((i * 13) % 60, 'A')}, Bytes(kPlayerDataSize, 0x5A)});
    }
    players.push_back({{"Last", textOf(30, 'm')}, {}});
    Bytes bytes = recordFileBytes(static_cast<std::uint32_t>(players.size()), CountWidth::U16, players);
    // The last record has no data block, and its surname keeps 20 of its 30 characters. The walk
    // still indexes it, as the size check after the load shows.
    bytes.resize(bytes.size() - 10);
    ASSERT_TRUE(writeBytes(slot.players, bytes));
    ASSERT_TRUE(writeBytes(slot.teams, recordFileBytes(0, CountWidth::U16, {})));

    GameFiles files;
    std::vector<TRecordLocator> index;
    ASSERT_TRUE(files.loadPlayersAndTeams(slot.players, slot.teams,
                                          [&](const ProgressPayload& payload, std::int64_t, ProgressCode code) {
                                              if (code == ProgressCode::PlayerIndexed)
                                                  index.push_back(*std::get<const TRecordLocator*>(payload));
                                          }));
    ASSERT_EQ(index.size(), players.size());
    // In file order (as a search walks), then backwards (every read refills).
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t k = 0; k < index.size(); ++k) {
            const TRecordLocator& at = index[pass == 0 ? k : index.size() - 1 - k];
            const PlayerNameViews views = files.viewPlayerNames(at);
            // Both views are copied into strings before the next call on files, so the comparison
            // does not depend on how long a view stays valid.
            const std::string first(views.firstName());
            const std::string surname(views.surname());
            const PlayerNames names = files.readPlayerNames(at);
            ASSERT_EQ(first, names.FirstName) << k;
            ASSERT_EQ(surname, names.Surname) << k;
            // A scan through the window reads what a plain read does.
            TPlayerRecord scanned, read;
            // The two results are compared with each other and not with true, because the last
            // record has no data block to read. The records must be equal after a failure too.
            ASSERT_EQ(files.scanPlayer(at, scanned), files.readPlayer(at, read)) << k;
            ASSERT_EQ(scanned, read) << k;
        }
    }
    EXPECT_EQ(files.viewPlayerNames(index.back()).surname(), "");
    EXPECT_THROW((void)files.viewPlayerNames({static_cast<std::int32_t>(bytes.size()) - 1, 0}), RecordIoError);
}

TEST(RecordFiles, ProgressCodesComeInOrderWithTheirValues) {
    struct Case {
        const char* name;
        std::uint32_t players;
        std::vector<Report> expected;
    };
    const TRecordLocator p1{2, 2 + 3 + 3};
    const TRecordLocator t1{2, 2 + 6 * 2 + 1};
    // Codes 8 and 24 carry the counts of the two files, and 32776 carries their sum. The 32777
    // reports count on across both files, so the team is number 2 in the first case and number 1
    // in the second. Codes 9 and 25 count within their own file and carry the locator.
    const std::vector<Case> cases = {
        {"two players and a team",
         1,
         {{8, 1, -1, {}}, {24, 1, -1, {}}, {32776, 2, -1, {}}, {9, 1, -1, p1}, {32777, 1, -1, {}},
          {10, 1, 1, {}}, {25, 1, -1, t1}, {32777, 2, -1, {}}, {26, 1, 1, {}}, {32778, 2, 2, {}}}},
        {"a player file with count 0",
         0,
         {{8, 0, -1, {}}, {24, 1, -1, {}}, {32776, 1, -1, {}}, {10, 0, 0, {}}, {25, 1, -1, t1},
          {32777, 1, -1, {}}, {26, 1, 1, {}}, {32778, 1, 1, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slot slot;
        std::vector<RecordImage> players;
        for (std::uint32_t i = 0; i < c.players; ++i) players.push_back({{"A", "B"}, Bytes(kPlayerDataSize)});
        ASSERT_TRUE(writeBytes(slot.players, recordFileBytes(c.players, CountWidth::U16, players)));
        ASSERT_TRUE(writeBytes(slot.teams, recordFileBytes(1, CountWidth::U16,
                                                           {{{"F", "", "", "", "", ""}, Bytes(kTeamDataSize)}})));
        GameFiles files;
        Recorder rec;
        EXPECT_TRUE(files.loadPlayersAndTeams(slot.players, slot.teams, rec.callback()));
        // The full lists are compared, so an extra, missing or misplaced report fails as well as a
        // wrong value.
        EXPECT_EQ(rec.reports, c.expected);
        EXPECT_TRUE(files.playerFileOpen());
        EXPECT_TRUE(files.teamFileOpen());
    }
}

TEST(RecordFiles, MissingFilesFailAfterTheReportsOfWhatOpened) {
    Slot slot;
    ASSERT_TRUE(writeBytes(slot.players, recordFileBytes(0, CountWidth::U16, {})));
    GameFiles files;
    Recorder rec;
    EXPECT_FALSE(files.loadPlayersAndTeams(slot.players, slot.teams, rec.callback()));
    // Code 8 alone means that the player file was opened and reported before the team file was
    // found missing.
    EXPECT_EQ(rec.codes(), std::vector<int>{8});
    EXPECT_TRUE(files.playerFileOpen());  // stays open until closeGameFiles
    files.closeGameFiles();
    EXPECT_FALSE(files.playerFileOpen());

    Recorder none;
    EXPECT_FALSE(files.loadPlayersAndTeams(slot.dir / "PLDATA9.S16", slot.teams, none.callback()));
    EXPECT_FALSE(files.loadPlayersAndTeams("", slot.teams, none.callback()));
    // One Recorder served both calls, so neither the missing file nor the empty path produced a
    // report.
    EXPECT_TRUE(none.reports.empty());
    // A one-byte file has no whole count.
    ASSERT_TRUE(writeBytes(slot.teams, Bytes{1}));
    EXPECT_FALSE(files.openTeamFile(slot.teams).has_value());
}

TEST(RecordFiles, TruncatedPlayerFiles) {
    // Three records claimed; the file is cut at various places.
    const std::vector<RecordImage> players = {
        {{"One", "A"}, Bytes(kPlayerDataSize, 1)},
        {{"Two", "B"}, Bytes(kPlayerDataSize, 2)},
        {{"Three", "C"}, Bytes(kPlayerDataSize, 3)},
    };
    const Bytes whole = recordFileBytes(3, CountWidth::U16, players);
    // Holds for the first two records, 348 bytes each, whose names have the same lengths. The
    // third is 2 bytes longer, 350, which makes the whole file 1048 bytes with its count.
    const std::size_t recordSize = 2 + 3 + 2 + 1 + 340;
    struct Case {
        const char* name;
        std::size_t size;
        bool loads;
        std::int32_t indexed;
        bool lastReadable;
    };
    // The first cut, at 698, falls exactly between two records and counts as a normal end. The
    // second leaves 240 of the last block's 340 bytes. The third, at 706, leaves one byte of the
    // surname's length word, so the walk fails with two records already reported. In the last case
    // the count of 3 stops the walk before the added record.
    const std::vector<Case> cases = {
        {"ends after two whole records", 2 + 2 * recordSize, true, 2, true},
        // The walk seeks over data blocks without reading them, so a record
        // whose block is cut is still indexed; reading it fails later.
        {"ends inside the third data block", whole.size() - 100, true, 3, false},
        {"ends inside a length word", 2 + 2 * recordSize + 2 + 5 + 1, false, 2, false},
        {"holds more than it claims", whole.size(), true, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Slot slot;
        Bytes bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size));
        // Compared as a std::string because == on two char pointers compares addresses.
        if (std::string(c.name) == "holds more than it claims") {
            bytes = whole;
            appendRecord(bytes, {{"Four", "D"}, Bytes(kPlayerDataSize, 4)});
        }
        ASSERT_TRUE(writeBytes(slot.players, bytes));
        ASSERT_TRUE(writeBytes(slot.teams, recordFileBytes(0, CountWidth::U16, {})));
        GameFiles files;
        Recorder rec;
        std::vector<TRecordLocator> index;
        EXPECT_EQ(files.loadPlayersAndTeams(slot.players, slot.teams,
                                            [&](const ProgressPayload& payload, std::int64_t, ProgressCode code) {
                                                if (code == ProgressCode::PlayerIndexed)
                                                    index.push_back(*std::get<const TRecordLocator*>(payload));
                                            }),
                  c.loads);
        // Checked for failed loads too: locators reported before the failure stay with the caller.
        EXPECT_EQ(static_cast<std::int32_t>(index.size()), c.indexed);
        TPlayerRecord p;
        // After a failed load the player file is closed, so reading through the index makes sense
        // only when the load succeeded.
        if (c.loads && !index.empty()) {
            ASSERT_TRUE(files.readPlayer(index[0], p));
            EXPECT_EQ(p.FirstName, "One");
            EXPECT_EQ(files.readPlayer(index.back(), p), c.lastReadable);
        }
        if (!c.loads) {
            EXPECT_FALSE(files.playerFileOpen());  // a failed step closes its file
        }
    }
}

TEST(RecordFiles, WritesChangeExactlyTheDataBlock) {
    Slot slot;
    std::vector<TPlayerRecord> players;
    for (std::uint8_t i = 0; i < 3; ++i)
        players.push_back({"First" + std::to_string(i), "Sur" + std::to_string(i), patternedPlayerData(i)});
    const Bytes playerBytes = playerFileBytes(players);
    const Bytes teamBytes =
        teamFileBytes({team("Alpha FC", "Alpha", "Ayr", "A Park", 3), team("Beta", "B", "Bath", "B Ground", 9)});
    ASSERT_TRUE(writeBytes(slot.players, playerBytes));
    ASSERT_TRUE(writeBytes(slot.teams, teamBytes));

    GameFiles files;
    std::vector<TRecordLocator> playerIndex, teamIndex;
    ASSERT_TRUE(files.loadPlayersAndTeams(slot.players, slot.teams,
                                          [&](const ProgressPayload& payload, std::int64_t, ProgressCode code) {
                                              if (code == ProgressCode::PlayerIndexed)
                                                  playerIndex.push_back(*std::get<const TRecordLocator*>(payload));
                                              if (code == ProgressCode::TeamIndexed)
                                                  teamIndex.push_back(*std::get<const TRecordLocator*>(payload));
                                          }));
    ASSERT_EQ(playerIndex.size(), 3u);
    ASSERT_EQ(teamIndex.size(), 2u);

    TPlayerRecord p, scanned;
    ASSERT_TRUE(files.readPlayer(playerIndex[1], p));
    EXPECT_EQ(p, players[1]);
    ASSERT_TRUE(files.scanPlayer(playerIndex[1], scanned));  // the block is in the read window now
    EXPECT_EQ(scanned, players[1]);
    // Inverting changes each byte whatever its value, and so does the XOR with a nonzero number
    // below. The later check relies on this when it requires every byte of the block to differ.
    for (auto& b : p.Data) b = static_cast<std::uint8_t>(~b);
    p.FirstName = "Changed";  // texts are never written
    ASSERT_TRUE(files.writePlayer(playerIndex[1], p));

    TTeamRecord t;
    ASSERT_TRUE(files.readTeam(teamIndex[1], t));
    for (auto& b : t.Data) b = static_cast<std::uint8_t>(b ^ 0x5A);
    ASSERT_TRUE(files.writeTeam(teamIndex[1], t));

    // The sizes are compared first so that the indexing stays in range. ASSERT leaves the lambda
    // at the first wrong byte, which avoids a failure for each of hundreds of bytes.
    const auto expectOnlyBlockChanged = [](const Bytes& before, const Bytes& after, std::size_t start,
                                           std::size_t size) {
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            if (i >= start && i < start + size) ASSERT_NE(after[i], before[i]) << "byte " << i;
            else ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    };
    // The second player's block runs from 370 to 709: 2 for the count, 354 for the first record
    // and 14 for the texts Changed did not replace. The file is read separately while files still
    // has it open, so a write has to reach it before closeGameFiles.
    expectOnlyBlockChanged(playerBytes, readFile(slot.players), static_cast<std::size_t>(playerIndex[1].DataStart),
                           kPlayerDataSize);
    expectOnlyBlockChanged(teamBytes, readFile(slot.teams), static_cast<std::size_t>(teamIndex[1].DataStart),
                           kTeamDataSize);

    // The change is read back through the open files; after closing, writes fail.
    TPlayerRecord again;
    ASSERT_TRUE(files.readPlayer(playerIndex[1], again));
    EXPECT_EQ(again.Data, p.Data);
    EXPECT_EQ(again.FirstName, "First1");
    // A scan after the write reads the file, not the window filled before it.
    ASSERT_TRUE(files.scanPlayer(playerIndex[1], again));
    EXPECT_EQ(again.Data, p.Data);
    TTeamRecord teamAgain;
    ASSERT_TRUE(files.scanTeam(teamIndex[1], teamAgain));
    EXPECT_EQ(teamAgain.Data, t.Data);
    files.closeGameFiles();
    // With the files closed, reading and writing a record return false and do not throw.
    EXPECT_FALSE(files.writePlayer(playerIndex[1], p));
    EXPECT_FALSE(files.readTeam(teamIndex[1], t));
}

TEST(RecordFiles, OpenFilesDoNotLockOtherWriters) {
    Slot slot;
    ASSERT_TRUE(writeBytes(slot.players, playerFileBytes({{"A", "B", patternedPlayerData(1)}})));
    GameFiles files;
    ASSERT_TRUE(files.openPlayerFile(slot.players));
    // One step of the walk that a load otherwise runs to its end. Numbers start at 1, and after
    // the single claimed record the next step says AtEnd.
    const RecordStep step = files.nextPlayer();
    ASSERT_EQ(step.outcome, StepOutcome::Indexed);
    EXPECT_EQ(step.number, 1);
    EXPECT_EQ(files.nextPlayer().outcome, StepOutcome::AtEnd);
    // Another program rewrites the file while it is open here.
    Bytes other = readFile(slot.players);
    // The pattern with seed 1 puts 1 in this byte, so 0xEE can come only from the rewritten file
    // and not from anything kept since opening.
    other[static_cast<std::size_t>(step.locator.DataStart)] = 0xEE;
    ASSERT_TRUE(writeBytes(slot.players, other));
    TPlayerRecord p;
    ASSERT_TRUE(files.readPlayer(step.locator, p));
    EXPECT_EQ(p.Data[0], 0xEE);
}

TEST(RecordFiles, NameWalkReportsEveryEntry) {
    TempDir dir;
    const auto path = dir / "NMDATA1.S16";
    // The count takes four bytes here, not two, so the first entry starts at 4. Each name block is
    // 13 bytes long.
    ASSERT_TRUE(writeBytes(path, recordFileBytes(3, CountWidth::U32,
                                                 {nameImage("Smith", 0x01020304, 0x0506),
                                                  nameImage(textOf(300, 'a'), 7, 8), nameImage("", 0xFFFFFFFF, 1)})));
    GameFiles files;
    Recorder rec;
    ASSERT_TRUE(files.loadNames(path, rec.callback()));
    EXPECT_EQ(rec.codes(), (std::vector<int>{72, 73, 73, 73, 74}));
    EXPECT_EQ(rec.reports.front().value, 3);
    EXPECT_EQ(rec.reports.back().value, 3);
    EXPECT_EQ(rec.reports.back().number, 3);
    ASSERT_EQ(rec.names.size(), 3u);
    // The text and block offsets come to 4 and 11, then 24 and 326, then 339 and 341. The empty
    // name still takes its two-byte length, and the 300-character one is stepped over in full.
    EXPECT_EQ(rec.names[0], (TNameEntry{4, 4 + 7, 0x01020304, 0x0506}));
    EXPECT_EQ(rec.names[1], (TNameEntry{4 + 7 + 13, 4 + 7 + 13 + 302, 7, 8}));
    EXPECT_EQ(rec.names[2], (TNameEntry{4 + 7 + 13 + 302 + 13, 4 + 7 + 13 + 302 + 13 + 2, 0xFFFFFFFF, 1}));
    EXPECT_TRUE(files.nameFileOpen());
    files.closeNameFile();
    EXPECT_FALSE(files.nameFileOpen());

    // A name block cut by the file end fails the load.
    Bytes cut = readFile(path);
    // The third block starts at 341 and needs 13 bytes, but only 9 are left. Its entry is not
    // reported, yet the closing code 74 still comes.
    cut.resize(cut.size() - 4);
    ASSERT_TRUE(writeBytes(path, cut));
    Recorder failed;
    EXPECT_FALSE(files.loadNames(path, failed.callback()));
    EXPECT_EQ(failed.codes(), (std::vector<int>{72, 73, 73, 74}));
}

TEST(RecordFiles, TransferFiles) {
    TTransferEntry noBids;
    noBids.OfferedPlayer = 1234;
    TTransferEntry twoBids;
    twoBids.OfferedPlayer = 7;
    twoBids.BidCount = 2;
    twoBids.Bids[0] = {12, 250000, 1};
    // The largest values the fields can hold, which a signed or narrower read would change.
    twoBids.Bids[1] = {65535, 0xFFFFFFFF, 0xFF};

    TempDir dir;
    const auto path = dir / "TRDATA1.S16";
    struct Case {
        const char* name;
        std::vector<TTransferEntry> entries;
        std::vector<int> codes;
    };
    // Records are read many at a time: 150 of them span several reads.
    std::vector<TTransferEntry> many;
    std::vector<int> manyCodes = {104};
    for (int i = 0; i < 150; ++i) {
        // Fifty of the 150 records have bids. Giving each its own player number makes a record
        // that is skipped, repeated or out of order show up in the comparison.
        TTransferEntry e = i % 3 == 0 ? twoBids : noBids;
        e.OfferedPlayer = static_cast<std::uint16_t>(i);
        many.push_back(e);
        manyCodes.push_back(105);
    }
    manyCodes.push_back(106);
    const std::vector<Case> cases = {
        {"no transfers", {}, {104, 106}},
        {"a record without bids and one with two", {noBids, twoBids}, {104, 105, 105, 106}},
        {"150 records", many, manyCodes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeBytes(path, transferFileBytes(c.entries)));
        Recorder rec;
        EXPECT_TRUE(loadTransfers(path, rec.callback()));
        EXPECT_EQ(rec.codes(), c.codes);
        ASSERT_EQ(rec.transfers.size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(rec.transfers[i], c.entries[i]);
            // The opening report comes first, so entry i belongs to report i + 1, and the values
            // count from 1.
            EXPECT_EQ(rec.reports[i + 1].value, static_cast<std::int64_t>(i + 1));
        }
        EXPECT_EQ(rec.reports.back().value, static_cast<std::int64_t>(c.entries.size()));
    }

    // Bids beyond BidCount carry nothing, whatever their bytes hold.
    Bytes bytes = transferFileBytes({noBids});
    // Puts a stray byte in the first bid of a record whose BidCount is 0.
    bytes[static_cast<std::size_t>(kTransferRecordsOffset) + kTransferFirstBidOffset] = 0x44;
    ASSERT_TRUE(writeBytes(path, bytes));
    Recorder rec;
    ASSERT_TRUE(loadTransfers(path, rec.callback()));
    ASSERT_EQ(rec.transfers.size(), 1u);
    EXPECT_EQ(rec.transfers[0].Bids[0], TBid{});

    // A count larger than the records present: reads what is there and fails.
    bytes = transferFileBytes({noBids, twoBids});
    // 251 still fits in the count's lowest byte, so changing that one byte is enough. Even with
    // two entries the file built here holds 250 readable records, and the 100 bytes added next do
    // not complete another.
    bytes[static_cast<std::size_t>(kTransferCountOffset)] = 251;
    bytes.resize(bytes.size() + 100);  // too little for record 251
    ASSERT_TRUE(writeBytes(path, bytes));
    Recorder partial;
    EXPECT_FALSE(loadTransfers(path, partial.callback()));
    EXPECT_EQ(partial.codes().front(), 104);
    EXPECT_EQ(partial.reports.back().code, 106);
    // In the closing report the value is the claimed count and the number is how many records were
    // read; they differ only because the file ran out.
    EXPECT_EQ(partial.reports.back().value, 251);
    EXPECT_EQ(partial.reports.back().number, 250);

    Recorder missing;
    EXPECT_FALSE(loadTransfers(dir / "TRDATA2.S16", missing.callback()));
    EXPECT_FALSE(loadTransfers("", missing.callback()));
    // At 1000 bytes the file is too short to load, and like the missing file and the empty path it
    // is refused before the first report.
    ASSERT_TRUE(writeBytes(dir / "SHORT.S16", Bytes(1000)));
    EXPECT_FALSE(loadTransfers(dir / "SHORT.S16", missing.callback()));
    EXPECT_TRUE(missing.reports.empty());
}

}  // namespace
