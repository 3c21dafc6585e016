/*
 * Tests recruitPlayer, which moves a player from his club to another team, from the questions
 * asked beforehand to the exact bytes left in seven slot files. World builds the slot in memory,
 * and a test alters its vectors and settings before openSlot writes the files, opens the session
 * and takes a byte snapshot. After recruit has run, the records are read back through the session,
 * and the files are compared with that snapshot to catch writes outside the expected blocks.
 * EventLog turns the observer calls into text so that their order can be compared, and FaultAt
 * builds on it to start a write fault at a chosen step. The biddingTeamsText and nameCodeOf
 * helpers have tests of their own.
 */
#include "model/recruitment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fault_injection.hpp"
#include "model/player_model.hpp"
#include "model/team_model.hpp"
#include "slot_fixture.hpp"

namespace velmora {
namespace {

using testing_slot::player;
using testing_slot::SlotFixture;
using testing_slot::team;
using testsupport::readFile;

// Teams 0-4 are not clubs; 5 is the recruit's club, 6 the recruiting team,
// 7 a club with a full squad, 8-10 bidders.
constexpr std::uint16_t kOld = 5;
constexpr std::uint16_t kNew = 6;
constexpr std::uint16_t kFull = 7;
constexpr std::uint16_t kRecruit = 0;
// Name numbers are one higher than the id stored in the dictionary entry, so number 11 is found
// under id 10 and 22 under id 21.
constexpr std::uint32_t kFirstNameNo = 11;
constexpr std::uint32_t kSurnameNo = 22;
// Valid player numbers are 0 to 39. One test uses 40 as the first number that has no record.
constexpr std::size_t kPlayers = 40;

// Writes the entries and then the count. Slots past the count keep their old bytes, so a squad is
// only as long as SquadCount says, whatever follows it.
void setSquad(TTeamRecord& t, const std::vector<std::uint16_t>& squad) {
    for (std::size_t k = 0; k < squad.size(); ++k) set(t.Data, squadEntry(k), squad[k]);
    set(t.Data, TeamField::SquadCount, static_cast<std::uint16_t>(squad.size()));
}

// Writes one short list entry: the player number at offset 0, a word at offset 2 and a single byte
// at offset 4. A player number of kNoPlayer ends the list, and the tests write that end entry
// themselves.
void setShortListEntry(TTeamRecord& t, std::size_t k, std::uint16_t playerNo, std::uint16_t word, std::uint8_t byte) {
    const std::size_t at = TeamField::ShortList + k * TeamField::ShortListEntrySize;
    le::write<std::uint16_t>(std::span<std::uint8_t>(t.Data), at, playerNo);
    le::write<std::uint16_t>(std::span<std::uint8_t>(t.Data), at + 2, word);
    t.Data[at + 4] = byte;
}

// Copies all the slots of the short list, not only those before the end entry, so a comparison
// also covers the leftovers behind the end.
std::vector<std::uint8_t> shortListBytes(const TTeamRecord& t) {
    const auto from = t.Data.begin() + TeamField::ShortList;
    return {from, from + TeamField::ShortListSlots * TeamField::ShortListEntrySize};
}

// Records every event in order, as text.
class EventLog : public RecruitObserver {
public:
    std::vector<std::string> events;
    void pageShown(const std::array<bool, kRecruitLineCount>& enabled) override {
        std::string e = "page ";
        for (const bool b : enabled) e += b ? '1' : '0';
        events.push_back(e);
    }
    void line(RecruitLine l, LineEvent event) override {
        // Indexed by the numeric value of LineEvent, so the order of these words must follow the
        // order of that enum.
        static constexpr const char* kNames[] = {"running", "ok", "red", "off"};
        // Lines are logged from 1, one more than the enum value, so the third line starting reads
        // "3 running".
        events.push_back(std::to_string(static_cast<int>(l) + 1) + " " + kNames[static_cast<int>(event)]);
    }
    void dictionaryProgress(ProgressCode code, std::int64_t value) override {
        // NameIndexed reports are dropped, so the expected event lists hold only the other
        // progress codes with their values.
        if (code != ProgressCode::NameIndexed) events.push_back("bar " + std::to_string(static_cast<int>(code)) + " " + std::to_string(value));
    }
    void done() override { events.push_back("done"); }
};

// A small slot with a recruit, his club, the recruiting team and the files
// recruitment touches.
class World {
public:
    World() {
        // The two bytes differ so that a test can tell which one was stored: the manager history
        // lines are expected to hold 0x34, the low byte.
        date.DateWord0 = 0x1234;
        date.Weekday = 1;
        date.Day = 3;
        date.Month = 8;
        date.Year = 97;
        // Turns up again as the first field of the new player history lines.
        date.DateByte6 = 0x56;

        players.resize(kPlayers);
        for (std::size_t i = 0; i < kPlayers; ++i) {
            players[i] = player("First" + std::to_string(i), "Last" + std::to_string(i));
            // Fills the data with a pattern that depends on both player and offset, wrapping at
            // 256. A stray write or a block copied from the wrong player then shows up as a
            // difference, which it might not among zeros. Fields that matter to a test are set
            // afterwards, over the pattern.
            for (std::size_t b = 0; b < kPlayerDataSize; ++b)
                players[i].Data[b] = static_cast<std::uint8_t>(i * 31 + b * 7);
            set(players[i].Data, PlayerField::ClubTeam, kOld);
        }
        TPlayerRecord& p = players[kRecruit];
        p.FirstName = "Paul";
        p.Surname = "Keane";
        set(p.Data, PlayerField::FirstNameNo, kFirstNameNo);
        set(p.Data, PlayerField::SurnameNo, kSurnameNo);
        // These figures are picked so that two of the sums with the regional line below overflow:
        // 200 + 100 does not fit in a byte, nor 60000 + 6000 in 16 bits.
        writeStatLine(p.Data, PlayerField::DomesticStats, {30, 200, 4, 60000, 2, 3, 1});
        writeStatLine(p.Data, PlayerField::RegionalStats, {6, 100, 1, 6000, 1, 0, 1});
        set(p.Data, PlayerField::DisciplinePoints, 17);
        set(players[1].Data, PlayerField::FirstNameNo, kFirstNameNo);
        set(players[1].Data, PlayerField::SurnameNo, kSurnameNo);

        // Creates teams 0 to 10. Number 999, used by the bidders test, therefore has no record.
        for (std::uint16_t i = 0; i < 11; ++i) {
            teams.push_back(team("Team " + std::to_string(i), "City " + std::to_string(i)));
            // The same idea as for the players: patterned bytes make a change visible anywhere in
            // the block. Manager numbers are then set for each team, 1 for the old club, 0 for the
            // new team and none for the rest.
            for (std::size_t b = 0; b < kTeamDataSize; ++b)
                teams[i].Data[b] = static_cast<std::uint8_t>(i * 17 + b * 3);
            set(teams[i].Data, TeamField::ManagerNo, i == kOld ? 1 : i == kNew ? 0 : kNoManager);
        }
        teams[kNew].FullName = "New United";
        teams[8].FullName = "Eight FC";
        teams[9].FullName = "Nine FC";
        teams[10].FullName = "Ten FC";
        // The old club: the recruit second in the squad and twice in the selection.
        setSquad(teams[kOld], {1, kRecruit, 2, 3});
        // Clears the whole selection first. Otherwise pattern bytes could by chance read as the
        // recruit's number and confuse the check that only his first entry is cleared.
        for (std::size_t k = 0; k < TeamField::SelectionSlots; ++k) set(teams[kOld].Data, selectionEntry(k), kNoPlayer);
        set(teams[kOld].Data, selectionEntry(0), 2);
        set(teams[kOld].Data, selectionEntry(1), kRecruit);
        set(teams[kOld].Data, selectionEntry(4), kRecruit);
        // The new team: short list {7, recruit, 8, end}, then leftovers.
        setSquad(teams[kNew], {4, 5});
        // The words and bytes of the entries all differ, so the tests can see that an entry moves
        // as a whole and not just by its player number.
        setShortListEntry(teams[kNew], 0, 7, 0x0A0B, 0x0C);
        setShortListEntry(teams[kNew], 1, kRecruit, 0x1111, 0x11);
        setShortListEntry(teams[kNew], 2, 8, 0x0D0E, 0x0F);
        setShortListEntry(teams[kNew], 3, kNoPlayer, kNoPlayer, 1);
        setShortListEntry(teams[kNew], 4, 9, 0x2222, 0x22);
        // Thirty players, numbers 10 to 39, fill this squad. The recruit heads its short list,
        // which lets a test show that the list stays as it is when he cannot be added.
        std::vector<std::uint16_t> thirty;
        for (std::uint16_t k = 0; k < 30; ++k) thirty.push_back(static_cast<std::uint16_t>(10 + k));
        setSquad(teams[kFull], thirty);
        setShortListEntry(teams[kFull], 0, kRecruit, 1, 1);
        setShortListEntry(teams[kFull], 1, kNoPlayer, kNoPlayer, 1);

        // In each entry the third value is the id and the fourth the code. Id 10 occurs twice,
        // with codes 111 and 999, so a lookup that took the last match instead of the first would
        // be noticed.
        names = {{0, 0, 5, 500}, {0, 0, kFirstNameNo - 1, 111}, {0, 0, kSurnameNo - 1, 222},
                 {0, 0, kFirstNameNo - 1, 999}};
        TTransferEntry offer;
        offer.OfferedPlayer = kRecruit;
        offer.BidCount = 3;
        offer.Bids[0].BiddingTeam = 8;
        offer.Bids[1].BiddingTeam = 9;
        offer.Bids[2].BiddingTeam = 10;
        transfers = {offer};
        settings().setFlag(SetupFlag::UpdateManagerHistory, true);
    }

    TSettings& settings() { return slot.settings; }

    // Writes the folder as set up (after a test's changes) and opens it.
    void openSlot() {
        // Everything is written before the slot is opened, and the snapshot comes last. Later
        // changes to the vectors no longer reach the files, which is why tests alter them before
        // this call.
        slot.writeSlot(players, teams, date);
        slot.writeNames(names);
        slot.writeTransfers(transfers);
        slot.writeHistory(kPlayerHistoryFilePrefix, kPlayers, kPlayerHistoryRecordSize);
        slot.writeHistory(kManagerHistoryFilePrefix, 2, kManagerHistoryRecordSize);
        slot.open();
        snapshot();
    }

    // Takes the files as they are now as the "before" of changedRanges.
    void snapshot() {
        before.clear();
        // Keeps the order of kAllFiles, so that before[f] and kAllFiles[f] are the same file. A
        // file that does not exist is kept as an empty byte string.
        for (const auto prefix : kAllFiles) {
            const auto path = slot.file(prefix);
            before.push_back(std::filesystem::exists(path) ? readFile(path) : testsupport::Bytes{});
        }
    }

    // Runs a recruitment that gives the same answer to every question. The questions and log
    // entries add up over several calls on one World, so a test that looks at a later call alone
    // has to clear them first.
    RecruitOutcome recruit(std::uint16_t p, std::uint16_t t, bool answer = true) {
        return recruitPlayer(*slot.session, p, t,
                             [&](const RecruitQuestion& q) {
                                 questions.push_back(q);
                                 return answer;
                             },
                             log);
    }

    // Reads from the files through the session's index, not from the players vector, which still
    // holds the state before recruitment.
    TPlayerRecord readPlayerBack(std::uint16_t p) {
        TPlayerRecord r;
        EXPECT_TRUE(slot.session->Files.readPlayer(slot.session->PlayerIndex[p], r));
        return r;
    }
    TTeamRecord readTeamBack(std::uint16_t t) {
        TTeamRecord r;
        EXPECT_TRUE(slot.session->Files.readTeam(slot.session->TeamIndex[t], r));
        return r;
    }

    // The byte ranges of `file` (index into kAllFiles) that differ from before.
    std::vector<std::pair<std::size_t, std::size_t>> changedRanges(std::size_t file) {
        const auto now = readFile(slot.file(kAllFiles[file]));
        EXPECT_EQ(now.size(), before[file].size());
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (std::size_t i = 0; i < std::min(now.size(), before[file].size()); ++i) {
            if (now[i] == before[file][i]) continue;
            // The last range ends just before i, so the changed byte extends it. After a gap of
            // even one equal byte a new range begins.
            if (!ranges.empty() && ranges.back().second == i) ranges.back().second = i + 1;
            else ranges.emplace_back(i, i + 1);
        }
        return ranges;
    }
    // True when every changed byte of the file lies in one of `allowed`.
    bool changesOnlyWithin(std::size_t file, const std::vector<std::pair<std::size_t, std::size_t>>& allowed) {
        // Checks byte by byte, because one changed range may run across two neighbouring allowed
        // blocks without fitting in either. It stops at the first byte outside them and names its
        // position.
        for (const auto& [from, to] : changedRanges(file)) {
            for (std::size_t i = from; i < to; ++i) {
                const bool inside = std::any_of(allowed.begin(), allowed.end(),
                                                [&](const auto& a) { return i >= a.first && i < a.second; });
                if (!inside) {
                    ADD_FAILURE() << kAllFiles[file] << " changed at " << i;
                    return false;
                }
            }
        }
        return true;
    }
    // Covers the data block alone, so a change to the player's stored name would count as a change
    // outside it.
    std::pair<std::size_t, std::size_t> playerBlock(std::uint16_t p) {
        const auto at = static_cast<std::size_t>(slot.session->PlayerIndex[p].DataStart);
        return {at, at + kPlayerDataSize};
    }
    std::pair<std::size_t, std::size_t> teamBlock(std::uint16_t t) {
        const auto at = static_cast<std::size_t>(slot.session->TeamIndex[t].DataStart);
        return {at, at + kTeamDataSize};
    }
    // For files of fixed size records without a header: record n starts at n * size, and the end
    // is exclusive.
    static std::pair<std::size_t, std::size_t> record(std::size_t n, std::size_t size) { return {n * size, (n + 1) * size}; }

    static constexpr std::array<std::string_view, 7> kAllFiles = {
        kPlayerFilePrefix,   kTeamFilePrefix,          kNameFilePrefix,           kGeneralFilePrefix,
        kTransferFilePrefix, kPlayerHistoryFilePrefix, kManagerHistoryFilePrefix};
    // These values index kAllFiles and before, so their order must match the array above.
    enum FileNo { PL, TM, NM, GN, TR, PH, MH };

    SlotFixture slot;
    TGameDate date;
    std::vector<TPlayerRecord> players;
    std::vector<TTeamRecord> teams;
    std::vector<TNameEntry> names;
    std::vector<TTransferEntry> transfers;
    std::vector<testsupport::Bytes> before;
    std::vector<RecruitQuestion> questions;
    EventLog log;
};

using Files = std::vector<World::FileNo>;

TEST(Recruitment, MovesThePlayerAndWritesEveryRecordItNames) {
    World w;
    w.openSlot();
    // Every question is answered with yes here, so both are asked and the recruitment runs to the
    // end.
    const RecruitOutcome out = w.recruit(kRecruit, kNew);
    ASSERT_TRUE(out.Ran);

    // The two questions, in order.
    ASSERT_EQ(w.questions.size(), 2u);
    EXPECT_EQ(w.questions[0].Type, RecruitQuestion::Kind::BiddingWarning);
    EXPECT_EQ(w.questions[0].Title, "Keane In Bid");
    EXPECT_EQ(w.questions[0].Text,
              "Paul Keane is still under negotiation with Eight FC, Nine FC, and Ten FC.\rContinue recruitment?");
    EXPECT_EQ(w.questions[1].Type, RecruitQuestion::Kind::Confirmation);
    EXPECT_EQ(w.questions[1].Title, "Recruit Keane");
    EXPECT_EQ(w.questions[1].Text,
              "Several database files also will be updated to recruit Paul Keane into New United.\rProceed anyway?");

    // The processing lines in order; the dictionary's bar on line 1.
    const std::vector<std::string> expected = {"page 10111", "1 running", "bar 72 4", "bar 74 4", "1 ok",
                                               "3 running",  "3 ok",      "4 running", "4 ok",     "5 running",
                                               "5 ok",       "done"};
    EXPECT_EQ(w.log.events, expected);
    EXPECT_EQ(out.state(RecruitLine::Transfers), LineState::Disabled);
    EXPECT_TRUE(w.slot.session->NamesLoaded);
    // All four entries are loaded, the one with the repeated id included.
    EXPECT_EQ(w.slot.session->NameIndex.size(), 4u);

    // The old club: out of the squad (the last slot keeps its old value),
    // only the first selection entry cleared.
    const TTeamRecord oldClub = w.readTeamBack(kOld);
    EXPECT_EQ(squadEntries(oldClub), (std::vector<std::uint16_t>{1, 2, 3}));
    // Reads past the new count of 3 on purpose. Moving 2 and 3 forward over the recruit leaves the
    // old 3 in the fourth slot.
    EXPECT_EQ(get(oldClub.Data, squadEntry(3)), 3);
    EXPECT_EQ(get(oldClub.Data, selectionEntry(0)), 2);
    EXPECT_EQ(get(oldClub.Data, selectionEntry(1)), kNoPlayer);
    EXPECT_EQ(get(oldClub.Data, selectionEntry(4)), kRecruit);

    // The new team: in the squad; short list {7, 8, end}, the rest kept.
    const TTeamRecord newTeam = w.readTeamBack(kNew);
    EXPECT_EQ(squadEntries(newTeam), (std::vector<std::uint16_t>{4, 5, kRecruit}));
    // Starts from the record as it was, so the slots behind the new end entry are expected
    // unchanged: the old end entry in slot 3 and the leftover for player 9 in slot 4.
    TTeamRecord expectedList = w.teams[kNew];
    setShortListEntry(expectedList, 0, 7, 0x0A0B, 0x0C);
    setShortListEntry(expectedList, 1, 8, 0x0D0E, 0x0F);
    setShortListEntry(expectedList, 2, kNoPlayer, kNoPlayer, 1);
    EXPECT_EQ(shortListBytes(newTeam), shortListBytes(expectedList));

    // The player: new club and a five-year contract from the game date.
    const TPlayerRecord p = w.readPlayerBack(kRecruit);
    const PlayerData& was = w.players[kRecruit].Data;
    EXPECT_EQ(get(p.Data, PlayerField::ClubTeam), kNew);
    EXPECT_EQ(get(p.Data, PlayerField::Happiness), 100);
    EXPECT_EQ(get(p.Data, PlayerField::AskingPrice), 0);
    EXPECT_EQ(get(p.Data, PlayerField::TransferStatus), 5);
    EXPECT_EQ(readContract(p.Data, PlayerField::PreviousContract), readContract(was, PlayerField::Contract));
    // The expected contract is built from the old one, so a field that is not reset below must
    // keep its value.
    TContract c = readContract(was, PlayerField::Contract);
    c.ContractWord2 = 0;
    c.StartDay = 3, c.StartMonth = 8, c.StartYear = 97;
    // The year counts from 1900 and may pass 99: 97 + 5 = 102, not 2.
    c.ExpiryDay = 3, c.ExpiryMonth = 8, c.ExpiryYear = 102;  // 3 August 2002
    c.Clauses[0] = 0;
    c.Clauses[3] = 0;
    c.NoContract = 0;
    c.ContractStatus = 0;
    EXPECT_EQ(readContract(p.Data, PlayerField::Contract), c);
    EXPECT_NE(c.Clauses[1], 0);  // the fixture's other clauses were set, and stay

    // The player's history: two new lines in front, e0..e27 after them.
    const auto ph = readFile(w.slot.file(kPlayerHistoryFilePrefix));
    // The recruit is player 0, so his record begins at byte 0. Lines are 20 bytes long, and the
    // new club's line comes before the one that closes the old club.
    EXPECT_EQ(decodePlayerHistoryLine(&ph[0]), (PlayerHistoryLine{0x56, kNew, 1}));
    // Sums in their widths: 200 + 100 goals wrap to 44, 60000 + 6000 to 464.
    EXPECT_EQ(decodePlayerHistoryLine(&ph[20]), (PlayerHistoryLine{0x56, kOld, 0, 36, 44, 5, 464, 3, 3, 2, 17}));
    // Bytes 40 to 599 now hold what was at 0 to 559: 28 lines of 20 bytes, moved back by the two
    // new ones.
    EXPECT_TRUE(std::equal(ph.begin() + 40, ph.begin() + 600, w.before[World::PH].begin()));

    // The managers: kind 12 for the new team's, kind 11 for the old club's.
    const auto mh = readFile(w.slot.file(kManagerHistoryFilePrefix));
    // Record 0 belongs to the new team's manager, and record 1, from byte 23500, to the old
    // club's. Each line names its own team first and the other team last. The codes 111 and 222
    // come from the dictionary, through name numbers 11 and 22.
    EXPECT_EQ(decodeManagerHistoryLine(&mh[0]), (ManagerHistoryLine{kNew, 12, 0x34, 3, 8, 97, 111, 222, kOld}));
    EXPECT_EQ(decodeManagerHistoryLine(&mh[23500]), (ManagerHistoryLine{kOld, 11, 0x34, 3, 8, 97, 111, 222, kNew}));
    // One new line of 47 bytes in front moves the rest of the first manager's record back by as
    // much.
    EXPECT_TRUE(std::equal(mh.begin() + 47, mh.begin() + 23500, w.before[World::MH].begin()));

    // Nothing else changed anywhere.
    EXPECT_TRUE(w.changesOnlyWithin(World::PL, {w.playerBlock(kRecruit)}));
    EXPECT_TRUE(w.changesOnlyWithin(World::TM, {w.teamBlock(kOld), w.teamBlock(kNew)}));
    EXPECT_TRUE(w.changesOnlyWithin(World::PH, {World::record(kRecruit, kPlayerHistoryRecordSize)}));
    EXPECT_TRUE(w.changesOnlyWithin(
        World::MH, {World::record(0, kManagerHistoryRecordSize), World::record(1, kManagerHistoryRecordSize)}));
    for (const auto f : {World::NM, World::GN, World::TR}) EXPECT_TRUE(w.changedRanges(f).empty()) << f;

    // The team editor shows the team as stored now.
    EXPECT_TRUE(out.TeamShown);
    // The session counts its current team from 1, while the tests' team numbers start at 0.
    EXPECT_EQ(w.slot.session->CurrentTeamNo, kNew + 1);
    EXPECT_EQ(squadEntries(w.slot.session->CurrentTeam).size(), 3u);

    // A second recruitment does not load the dictionary again.
    w.log.events.clear();
    w.settings().setFlag(SetupFlag::WarnIfBidding, false);
    w.settings().setFlag(SetupFlag::ConfirmRecruitment, false);
    // Player 1 has the same name numbers as the recruit, so the managers' step can find his codes
    // in the dictionary kept from the first run.
    const RecruitOutcome again = w.recruit(1, kNew);
    EXPECT_EQ(w.log.events.front(), "page 00111");
    EXPECT_EQ(again.state(RecruitLine::ManagerHistory), LineState::Succeeded);
}

TEST(Recruitment, ALeapDayContractEndsOnARealDate) {
    World w;
    w.date.Day = 29;
    w.date.Month = 2;
    w.date.Year = 96;
    w.openSlot();
    ASSERT_TRUE(w.recruit(kRecruit, kNew).Ran);
    const TContract c = readContract(w.readPlayerBack(kRecruit).Data, PlayerField::Contract);
    EXPECT_EQ(std::vector<int>({c.StartDay, c.StartMonth, c.StartYear}), std::vector<int>({29, 2, 96}));
    // Five years after 29 February 1996 is 2001, which has no 29 February, so the contract ends on
    // the 28th.
    EXPECT_EQ(std::vector<int>({c.ExpiryDay, c.ExpiryMonth, c.ExpiryYear}), std::vector<int>({28, 2, 101}));
}

TEST(Recruitment, QuestionsAskedAndANoChangesNothing) {
    using K = RecruitQuestion::Kind;
    // Each case answers no. With both questions due, only the first is asked, because a no to the
    // bidding warning ends it before the confirmation.
    const struct {
        bool warn, confirm, inTransfers;
        std::vector<K> asked;
    } cases[] = {
        {true, true, true, {K::BiddingWarning}},
        {true, true, false, {K::Confirmation}},
        {false, true, true, {K::Confirmation}},  // no warning when it is off
        {true, false, true, {K::BiddingWarning}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.warn) + std::to_string(c.confirm) + std::to_string(c.inTransfers));
        World w;
        w.settings().setFlag(SetupFlag::WarnIfBidding, c.warn);
        w.settings().setFlag(SetupFlag::ConfirmRecruitment, c.confirm);
        // Player 39 keeps an offer in the file, but not for the recruit, so no warning is due for
        // him.
        w.transfers[0].OfferedPlayer = c.inTransfers ? kRecruit : 39;
        w.openSlot();
        const RecruitOutcome out = w.recruit(kRecruit, kNew, false);
        std::vector<K> asked;
        for (const auto& q : w.questions) asked.push_back(q.Type);
        EXPECT_EQ(asked, c.asked);
        EXPECT_FALSE(out.Ran);
        // Not even the processing page is shown after a no; the questions come before the first
        // event.
        EXPECT_TRUE(w.log.events.empty());
        for (std::size_t f = 0; f < World::kAllFiles.size(); ++f) EXPECT_TRUE(w.changedRanges(f).empty()) << f;
    }
    // Neither question on: no question, the recruitment runs.
    World w;
    w.settings().setFlag(SetupFlag::WarnIfBidding, false);
    w.settings().setFlag(SetupFlag::ConfirmRecruitment, false);
    w.openSlot();
    // The answer is still set to no. That the recruitment runs shows that it was never asked for.
    EXPECT_TRUE(w.recruit(kRecruit, kNew, false).Ran);
    EXPECT_TRUE(w.questions.empty());
}

TEST(Recruitment, BiddersAreListedAsASentence) {
    World w;
    w.teams[9].FullName = "";
    w.openSlot();
    // Two names are joined by "and"; three or more take commas, with one before "and" as well.
    // Bids are listed in order, and a team that bids twice is named twice. Skipped teams leave no
    // stray comma: 8, 9, 10 reads as a list of two.
    const struct {
        std::vector<std::uint16_t> bidders;
        const char* text;
    } cases[] = {
        {{8}, "Eight FC"},
        {{8, 10}, "Eight FC and Ten FC"},
        {{8, 10, kNew}, "Eight FC, Ten FC, and New United"},
        {{8, 10, kNew, 8}, "Eight FC, Ten FC, New United, and Eight FC"},
        {{8, 9, 10}, "Eight FC and Ten FC"},    // an empty name adds nothing
        {{8, 999, 10}, "Eight FC and Ten FC"},  // nor does a team that cannot be read
        {{9}, ""},
    };
    for (const auto& c : cases) {
        TTransferEntry e;
        e.BidCount = static_cast<std::uint8_t>(c.bidders.size());
        for (std::size_t k = 0; k < c.bidders.size(); ++k) e.Bids[k].BiddingTeam = c.bidders[k];
        EXPECT_EQ(biddingTeamsText(*w.slot.session, e), c.text);
    }
}

TEST(Recruitment, ARecordThatCannotBeReadStopsItWithNothingWritten) {
    using LS = LineState;
    // Checks that no file at all has changed, for the cases where a missing record is found before
    // the first write.
    const Files all = {World::PL, World::TM, World::NM, World::GN, World::TR, World::PH, World::MH};
    // The states are listed in line order: dictionary, transfers, teams, player history, manager
    // history. In the cases that stop, only the step whose record is missing is Failed. The other
    // steps stay Disabled, even those listed earlier, because the records are all read before one
    // is written.
    const struct {
        const char* name;
        std::function<void(World&)> before;  // before the folder is written
        std::function<void(World&)> after;   // after it was opened
        std::uint16_t player;
        std::array<LineState, kRecruitLineCount> lines;
        Files untouched;
    } cases[] = {
        {"a name missing from the dictionary", [](World& w) { w.names.erase(w.names.begin() + 2); }, nullptr,
         kRecruit, {LS::Succeeded, LS::Disabled, LS::Disabled, LS::Disabled, LS::Failed}, all},
        {"player history record beyond the end of its file", nullptr,
         [](World& w) {
             std::filesystem::resize_file(w.slot.file(kPlayerHistoryFilePrefix), kPlayerHistoryRecordSize - 1);
         },
         kRecruit, {LS::Succeeded, LS::Disabled, LS::Disabled, LS::Failed, LS::Disabled}, all},
        {"manager record beyond the end of its file",
         [](World& w) { set(w.teams[kNew].Data, TeamField::ManagerNo, 2); }, nullptr, kRecruit,
         {LS::Succeeded, LS::Disabled, LS::Disabled, LS::Disabled, LS::Failed}, all},
        {"a player that cannot be read", nullptr, nullptr, static_cast<std::uint16_t>(kPlayers),
         {LS::Succeeded, LS::Disabled, LS::Failed, LS::Disabled, LS::Disabled}, all},
        {"an old club that cannot be read",
         [](World& w) { set(w.players[kRecruit].Data, PlayerField::ClubTeam, 0xFFFF); }, nullptr, kRecruit,
         {LS::Succeeded, LS::Disabled, LS::Failed, LS::Disabled, LS::Disabled}, all},
        {"the new team's record cut short by a truncated team file", nullptr,
         [](World& w) { std::filesystem::resize_file(w.slot.file(kTeamFilePrefix), w.teamBlock(kNew).first + 10); },
         kRecruit, {LS::Succeeded, LS::Disabled, LS::Failed, LS::Disabled, LS::Disabled}, all},
        // Only a dictionary that cannot be loaded lets the other steps go on,
        // without the managers' histories.
        {"no dictionary file", nullptr, [](World& w) { std::filesystem::remove(w.slot.file(kNameFilePrefix)); },
         kRecruit, {LS::Failed, LS::Disabled, LS::Succeeded, LS::Succeeded, LS::Disabled}, {World::MH}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.settings().setFlag(SetupFlag::WarnIfBidding, false);
        w.settings().setFlag(SetupFlag::ConfirmRecruitment, false);
        if (c.before) c.before(w);
        w.openSlot();
        // Damage done after opening is part of the starting state, so the snapshot is taken again.
        // Otherwise the truncation itself would count as a change.
        if (c.after) {
            c.after(w);
            w.snapshot();
        }
        const RecruitOutcome out = w.recruit(c.player, kNew);
        EXPECT_TRUE(out.Ran);
        EXPECT_EQ(out.Lines, c.lines);
        EXPECT_FALSE(out.RolledBack);
        EXPECT_EQ(w.log.events.back(), "done");
        for (const auto f : c.untouched) {
            // The last case removes the dictionary file, and a file that is gone cannot be read
            // for a comparison.
            if (std::filesystem::exists(w.slot.file(World::kAllFiles[f]))) {
                EXPECT_TRUE(w.changedRanges(f).empty()) << f;
            }
        }
    }
}

// Runs `action` when the observer sees `event` ("5 running" ...).
class FaultAt : public EventLog {
public:
    FaultAt(std::string event, std::function<void()> action) : event_(std::move(event)), action_(std::move(action)) {}
    void line(RecruitLine l, LineEvent e) override {
        EventLog::line(l, e);
        // The base class has just added this event, so the last entry is the current one. The
        // action is taken out of action_ before it is called, so it runs once even if the same
        // event comes again.
        if (events.back() == event_ && action_) std::exchange(action_, nullptr)();
    }

private:
    std::string event_;
    std::function<void()> action_;
};

TEST(Recruitment, AWriteThatFailsPartWayPutsBackEveryRecordWrittenBeforeIt) {
    using LS = LineState;
    // How the slot is left: nothing written at all, every record written put
    // back, or a record that could not be put back, which the next opening
    // of the slot puts back from the journal.
    enum class Left { NothingWritten, PutBack, UndoneOnOpening };
    const struct {
        const char* name;
        // When the fault starts ("3 running" ...), and what it does; it lasts
        // until the recruitment ends.
        const char* at;
        // Returns an object that holds the fault in place for as long as it lives.
        // shared_ptr<void> hides its type but still runs the right destructor.
        std::function<std::shared_ptr<void>(World&)> fault;
        std::array<LineState, kRecruitLineCount> lines;
        Left left;
    } cases[] = {
        {"the journal cannot be written before the first write", "3 running",
         [](World& w) {
             // The old club's block ends below this limit and could still be written. That it
             // stays unchanged shows that the journal has to be in place before the first record
             // is touched.
             return std::make_shared<testsupport::WriteLimit>(w.teamBlock(kNew).first + 100);
         },
         {LS::Succeeded, LS::Disabled, LS::Failed, LS::Disabled, LS::Disabled}, Left::NothingWritten},
        {"the second manager's record is written part way", "5 running",
         [](World&) { return std::make_shared<testsupport::WriteLimit>(kManagerHistoryRecordSize + 10); },
         {LS::Succeeded, LS::Disabled, LS::Failed, LS::Failed, LS::Failed}, Left::PutBack},
        {"a write fails and so does putting the records back", "5 running",
         [](World&) { return std::make_shared<testsupport::WriteLimit>(1); },
         {LS::Succeeded, LS::Disabled, LS::Failed, LS::Failed, LS::Failed}, Left::UndoneOnOpening},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        w.settings().setFlag(SetupFlag::WarnIfBidding, false);
        w.settings().setFlag(SetupFlag::ConfirmRecruitment, false);
        w.openSlot();
        // Every record that is written back lies below the limits used.
        ASSERT_LT(std::filesystem::file_size(w.slot.file(kTeamFilePrefix)), kManagerHistoryRecordSize);
        ASSERT_LT(w.teamBlock(kOld).second, w.teamBlock(kNew).first);

        std::shared_ptr<void> fault;
        FaultAt observer(c.at, [&] { fault = c.fault(w); });
        // Both settings are off, so no question comes up and the callback can be null.
        const RecruitOutcome out = recruitPlayer(*w.slot.session, kRecruit, kNew, nullptr, observer);
        // Lifts the limit before the checks, since opening the slot again has to write the old
        // records back.
        fault.reset();

        EXPECT_TRUE(out.Ran);
        // RolledBack says that putting back was attempted, not that it worked. It is true in the
        // last case as well, where NotRestored tells the difference.
        EXPECT_EQ(out.RolledBack, c.left != Left::NothingWritten);
        EXPECT_FALSE(out.Problem.empty());
        EXPECT_EQ(out.Lines, c.lines);
        EXPECT_EQ(out.NotRestored.empty(), c.left != Left::UndoneOnOpening);
        EXPECT_EQ(observer.events.back(), "done");
        if (c.left == Left::UndoneOnOpening) {
            ASSERT_TRUE(std::filesystem::exists(w.slot.dir / slotJournalName(1)));
            w.slot.open();
            // rfind with position 0 finds the text only at the very start, so this tests for a
            // prefix; the rest of the notice is left open.
            EXPECT_EQ(w.slot.session->RecoveryNotice.rfind("An interrupted change to slot 1 was undone: ", 0), 0u)
                << w.slot.session->RecoveryNotice;
        }
        // The player is in exactly one squad, his old club's.
        EXPECT_EQ(get(w.readPlayerBack(kRecruit).Data, PlayerField::ClubTeam), kOld);
        EXPECT_EQ(squadEntries(w.readTeamBack(kOld)), (std::vector<std::uint16_t>{1, kRecruit, 2, 3}));
        EXPECT_EQ(squadEntries(w.readTeamBack(kNew)), (std::vector<std::uint16_t>{4, 5}));
        // The snapshot dates from before the fault, so all seven files must match their first
        // state byte for byte, whichever way they got back to it.
        for (std::size_t f = 0; f < World::kAllFiles.size(); ++f) EXPECT_TRUE(w.changedRanges(f).empty()) << f;
        // By now the journal is gone in every case, also after the opening that used it, so a
        // later opening has nothing left to undo.
        EXPECT_FALSE(std::filesystem::exists(w.slot.dir / slotJournalName(1)));
    }
}

TEST(Recruitment, FullSquadsTeamsThatAreNoClubsAndTeamsWithoutAManager) {
    World w;
    w.settings().setFlag(SetupFlag::WarnIfBidding, false);
    w.settings().setFlag(SetupFlag::ConfirmRecruitment, false);
    set(w.players[1].Data, PlayerField::ClubTeam, 3);  // a player of a team that is no club
    set(w.teams[kOld].Data, TeamField::ManagerNo, kNoManager);
    w.openSlot();

    // The full squad stays as it was, short list included; the player still
    // moves. Neither team has a manager: both entries skipped, step done.
    const TTeamRecord fullBefore = w.readTeamBack(kFull);
    // The old club lost its manager above, and the full team never had one.
    RecruitOutcome out = w.recruit(kRecruit, kFull);
    EXPECT_EQ(out.state(RecruitLine::Teams), LineState::Succeeded);
    EXPECT_EQ(w.readTeamBack(kFull), fullBefore);
    EXPECT_EQ(get(w.readPlayerBack(kRecruit).Data, PlayerField::ClubTeam), kFull);
    EXPECT_EQ(out.state(RecruitLine::ManagerHistory), LineState::Succeeded);
    EXPECT_TRUE(w.changedRanges(World::MH).empty());

    // From team 3: only the new squad changes; the old team's manager entry
    // is skipped (it has none) and the new team's is written.
    const TTeamRecord three = w.readTeamBack(3);
    out = w.recruit(1, kNew);
    EXPECT_EQ(out.state(RecruitLine::ManagerHistory), LineState::Succeeded);
    EXPECT_EQ(w.readTeamBack(3), three);
    EXPECT_EQ(squadEntries(w.readTeamBack(kNew)), (std::vector<std::uint16_t>{4, 5, 1}));
    const auto mh = readFile(w.slot.file(kManagerHistoryFilePrefix));
    // Team 3 is still named as the other team, although it is no club and its own record stays
    // unchanged.
    EXPECT_EQ(decodeManagerHistoryLine(&mh[0]), (ManagerHistoryLine{kNew, 12, 0x34, 3, 8, 97, 111, 222, 3}));
    EXPECT_TRUE(w.changesOnlyWithin(World::MH, {World::record(0, kManagerHistoryRecordSize)}));
}

TEST(NameCodes, FirstEntryWhoseIdPlusOneIsTheNumber) {
    TSettings settings;
    // The index is filled by hand below, so this test needs no slot files.
    Session session(settings, "/nowhere");
    // The third value is the id and the fourth the code. Id 4 appears twice to show that the first
    // match counts.
    session.NameIndex = {{0, 0, 4, 40}, {0, 0, 0xFFFFFFFF, 77}, {0, 0, 4, 41}, {0, 0, 9, 0xFFFF}};
    EXPECT_EQ(nameCodeOf(session, 5), -1);  // not loaded
    session.NamesLoaded = true;
    EXPECT_EQ(nameCodeOf(session, 5), 40);
    // A code of 0xFFFF is a valid result and comes back as 65535, so it must not be confused with
    // -1, which means not found.
    EXPECT_EQ(nameCodeOf(session, 10), 0xFFFF);
    // Id 0xFFFFFFFF plus one is 0 in 32 bits. Number 0 must still find nothing, and code 77 must
    // not be returned.
    EXPECT_EQ(nameCodeOf(session, 0), -1);  // no id wraps round to it
    EXPECT_EQ(nameCodeOf(session, 4), -1);
}

}  // namespace
}  // namespace velmora
