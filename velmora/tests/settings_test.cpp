/*
 * Checks how settings pass between a key/value store and a TSettings in memory. Loading fills the
 * struct from a main key and its setup key, falling back to defaults, and writes missing main
 * values at once; saving is split into the setup page's values, the run state and the scouting
 * list. Two byte blocks, the last positions and the setup flags, are compared at fixed offsets
 * because their layout is what gets stored. Most tests start with an in-memory store that can be
 * told to refuse writes or a key, and they count writes to show what a call left alone.
 */
#include "model/settings.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies a fixed-size block into a vector, so that it can be compared directly with the vectors
// the store holds.
Bytes bytesOf(std::span<const std::uint8_t> s) { return Bytes(s.begin(), s.end()); }

// The layouts are checked through raw offsets as well as through the accessors, because an error
// made the same way in reading and writing would cancel out in a round trip.
TEST(SettingsLayouts, DefaultsByteForByte) {
    const LastPositionData positions = defaultLastPositions();
    for (std::size_t r = 0; r < 8; ++r) {
        // Eight slots of 40 bytes make the 320-byte block; slot n starts at 40 * (n - 1), so r = 2
        // is slot 3 at byte 80.
        const std::size_t o = 40 * r;
        Bytes record(positions.begin() + static_cast<std::ptrdiff_t>(o),
                     positions.begin() + static_cast<std::ptrdiff_t>(o + 40));
        // A default record has three little-endian numbers of 1 at offsets 0, 4 and 8, and zeros
        // after them, the two tab bytes included.
        Bytes expected(40, 0);
        expected[0] = 1;
        expected[4] = 1;
        expected[8] = 1;
        EXPECT_EQ(record, expected) << "record " << r;
    }
    const SetupFlagsData flags = defaultSetupFlags();
    Bytes expectedFlags(34, 0);
    // By the rule for word k below, these byte pairs are words 2, 3, 5, 15 and 16; the 34 bytes
    // hold words 2 to 18.
    for (std::size_t byte : {0, 1, 2, 3, 6, 7, 26, 27, 28, 29}) expectedFlags[byte] = 0xFF;
    EXPECT_EQ(bytesOf(flags), expectedFlags);

    // Word k lies at byte 2(k - 2); any non-zero word is on.
    SetupFlagsData d{};
    d[32] = 0x01;  // word 18, high byte zero
    EXPECT_TRUE(setupFlag(d, SetupFlag::ConfirmUnsavedTeam));
    EXPECT_FALSE(setupFlag(d, SetupFlag::ConfirmUnsavedPlayer));
    // Switching a flag on fills both bytes of its word, here word 17 at 2 * (17 - 2) = 30,
    // whatever non-zero value reading would accept.
    setSetupFlag(d, SetupFlag::ConfirmUnsavedPlayer, true);
    EXPECT_EQ(d[30], 0xFF);
    EXPECT_EQ(d[31], 0xFF);
    setSetupFlag(d, SetupFlag::ConfirmUnsavedTeam, false);
    EXPECT_EQ(d[32], 0);
    EXPECT_EQ(setupOptions().size(), 8u);
    EXPECT_EQ(setupOptions()[7].Caption, "&8 Warn if a player is bidding");

    LastPositionData p = defaultLastPositions();
    // Slot 3 starts at byte 80, so the player number lies at 80, the team number at 84 and the two
    // tabs at 80 + 32 = 112 and 113.
    ASSERT_TRUE(setLastPosition(p, 3, LastPosition{120, -1, 2, 1}));
    EXPECT_EQ(p[80], 120);
    // -1 is stored as a signed 32-bit number, so the bytes 84 to 87 are 0xFF; the first and the
    // last are looked at.
    EXPECT_EQ(p[84], 0xFF);
    EXPECT_EQ(p[87], 0xFF);
    EXPECT_EQ(p[88], 1);  // the unused number keeps its value
    EXPECT_EQ(p[112], 2);
    EXPECT_EQ(p[113], 1);
    EXPECT_EQ(lastPosition(p, 3), (LastPosition{120, -1, 2, 1}));
    // Writing slot 3 leaves slot 1 at its default record, which reads back equal to a
    // default-constructed LastPosition.
    EXPECT_EQ(lastPosition(p, 1), LastPosition{});
    // Slots count from 1 to 8. Writing outside that range reports false, and reading outside it
    // gives the default record instead of touching bytes past the block.
    EXPECT_FALSE(setLastPosition(p, 9, LastPosition{}));
    EXPECT_FALSE(setLastPosition(p, 0, LastPosition{}));
    EXPECT_EQ(lastPosition(p, 9), LastPosition{});
}

// An empty store stands for the first start: loading has to create the main values itself and
// still report success.
TEST(SettingsLoad, FirstStartWritesTheMainKeyAtOnce) {
    MemorySettingsStore store;
    TSettings s;
    s.FormatName = 4;  // whatever was in memory is replaced
    const SettingsResult r = loadSettings(store, s);
    EXPECT_TRUE(r.Ok) << r.Message;

    const auto& main = store.keys().at("2.0:9798");
    EXPECT_EQ(main.size(), 4u);
    EXPECT_EQ(main.at("Version").Text, "02.00.04.B1");
    EXPECT_EQ(main.at("Default Page").Integer, 0);
    EXPECT_EQ(main.at("Default Game").Integer, 1);
    EXPECT_EQ(main.at("Last Position").Bytes, bytesOf(defaultLastPositions()));
    // The setup key exists but gets no values until the setup page saves.
    ASSERT_TRUE(store.hasKey("2.0:9798/Setup"));
    EXPECT_TRUE(store.keys().at("2.0:9798/Setup").empty());

    EXPECT_EQ(s.DefaultPage, 0);
    EXPECT_EQ(s.DefaultGame, 1);
    // The language has no default to write, so it stays empty and is absent from the four values
    // counted above.
    EXPECT_FALSE(s.Language.has_value());
    EXPECT_EQ(s.GamePath, ".");
    EXPECT_EQ(s.FormatName, 0);
    EXPECT_EQ(s.SetupFlags, defaultSetupFlags());
    EXPECT_TRUE(s.flag(SetupFlag::WarnIfBidding));
    EXPECT_FALSE(s.flag(SetupFlag::UpdateManagerHistory));

    // The next start writes only the version.
    const std::size_t before = store.writeCount();
    // The other three main values exist by now and are not written again, while the version is
    // written on each load: one more write in total.
    TSettings again;
    ASSERT_TRUE(loadSettings(store, again).Ok);
    EXPECT_EQ(store.writeCount(), before + 1);
}

// Each case stores a full set of values, then checks which of them reach the struct: the format
// number is clamped to 0..6, and a block is taken by its length alone.
TEST(SettingsLoad, StoredValuesAndTheirLimits) {
    struct Case {
        const char* name;
        std::int32_t formatStored;
        std::size_t lastPositionSize;
        std::size_t setupFlagsSize;
        std::int32_t formatShown;
        bool lastPositionTaken;  // the stored block's first byte (0x42) shows
        bool setupFlagsTaken;
    };
    const Case cases[] = {
        {"whole blocks", 3, 320, 34, 3, true, true},
        {"format above 6", 9, 320, 34, 6, true, true},
        {"negative format", -1, 320, 34, 0, true, true},
        {"short blocks replace from the start", 6, 40, 2, 6, true, true},
        {"long blocks are ignored", 2, 321, 35, 2, false, false},
        {"empty blocks", 2, 0, 0, 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        ASSERT_TRUE(store.writeInteger("2.0:9798", "Default Page", 1));
        ASSERT_TRUE(store.writeInteger("2.0:9798", "Default Game", 3));
        ASSERT_TRUE(store.writeInteger("2.0:9798", "Language", 44));
        // The filler 0x42 differs from the default first byte 0x01, so one byte tells whether the
        // stored block or the default is in use.
        ASSERT_TRUE(store.writeBinary("2.0:9798", "Last Position", Bytes(c.lastPositionSize, 0x42)));
        ASSERT_TRUE(store.writeString("2.0:9798/Setup", "CM2 Path Name", "/games/cm2/"));
        ASSERT_TRUE(store.writeInteger("2.0:9798/Setup", "Format Name", c.formatStored));
        ASSERT_TRUE(store.writeBinary("2.0:9798/Setup", "Setup Flags", Bytes(c.setupFlagsSize, 0x00)));
        const std::size_t writesBefore = store.writeCount();

        TSettings s;
        ASSERT_TRUE(loadSettings(store, s).Ok);
        EXPECT_EQ(store.writeCount(), writesBefore + 1);  // the version only
        EXPECT_EQ(s.DefaultPage, 1);
        EXPECT_EQ(s.DefaultGame, 3);
        EXPECT_EQ(s.Language, 44);
        EXPECT_EQ(s.GamePath, "/games/cm2/");
        EXPECT_EQ(s.FormatName, c.formatShown);
        EXPECT_EQ(s.LastPosition[0], c.lastPositionTaken ? 0x42 : 0x01);
        // A short block overwrites just its own length. With 40 bytes stored, slot 1 is replaced
        // and byte 40, the start of slot 2, still has its default 1; with none stored, byte 0 is
        // the default.
        if (c.lastPositionSize < 320) {
            EXPECT_EQ(s.LastPosition[c.lastPositionSize == 0 ? 0 : 40], 0x01);  // beyond the block: defaults
        }
        // The stored flags are zeros and this flag is on by default, so it reads off exactly when
        // the block was taken. It lies in the first word, which even the 2-byte block covers.
        EXPECT_EQ(s.flag(SetupFlag::ConfirmRecruitment), !c.setupFlagsTaken);
        // This flag lies beyond the first word, so the 2-byte block leaves it on; only the whole
        // 34-byte block clears it.
        EXPECT_TRUE(s.flag(SetupFlag::RememberTeam) || c.setupFlagsSize == 34);
    }
}

// Nothing is converted between types: the text "3" does not become game 3 but gives way to the
// default 1.
TEST(SettingsLoad, ValuesOfAnotherTypeAreTakenAsMissing) {
    MemorySettingsStore store;
    ASSERT_TRUE(store.writeString("2.0:9798", "Default Game", "3"));
    ASSERT_TRUE(store.writeInteger("2.0:9798", "Last Position", 7));
    ASSERT_TRUE(store.writeBinary("2.0:9798/Setup", "CM2 Path Name", Bytes{'x'}));
    TSettings s;
    ASSERT_TRUE(loadSettings(store, s).Ok);
    EXPECT_EQ(s.DefaultGame, 1);
    EXPECT_EQ(s.GamePath, ".");
    // The main key's wrongly typed values are also replaced in the store, so the next load finds
    // the right types.
    EXPECT_EQ(store.find("2.0:9798", "Default Game")->Integer, 1);
    EXPECT_EQ(store.find("2.0:9798", "Last Position")->Bytes, bytesOf(defaultLastPositions()));
}

TEST(SettingsLoad, AKeyThatCannotBeOpenedKeepsTheDefaults) {
    MemorySettingsStore store;
    ASSERT_TRUE(store.writeInteger("2.0:9798", "Default Game", 5));
    ASSERT_TRUE(store.writeInteger("2.0:9798/Setup", "Format Name", 2));
    // The values are planted before the key is made to fail, so that a stored 5 exists which must
    // not show up in the struct.
    store.failKey("2.0:9798");
    const std::size_t writesBefore = store.writeCount();
    TSettings s;
    const SettingsResult r = loadSettings(store, s);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Message.find("2.0:9798"), std::string::npos);
    // Even the version, otherwise written on each load, is left out when the main key does not
    // open.
    EXPECT_EQ(store.writeCount(), writesBefore);
    EXPECT_EQ(s.DefaultGame, 1);
    EXPECT_EQ(s.FormatName, 2);  // the setup key still opens

    // The second kind of failure: the key opens but refuses the write, and the message names the
    // value that could not be written.
    MemorySettingsStore failing;
    failing.failWrites(true);
    TSettings t;
    const SettingsResult w = loadSettings(failing, t);
    EXPECT_FALSE(w.Ok);
    EXPECT_NE(w.Message.find("Version"), std::string::npos);
}

// The backup numbers are read from the setup key within their ranges; a
// missing one keeps its default and nothing is written for it.
TEST(SettingsLoad, BackupNumbersWithinTheirRanges) {
    // The cases show a range of 1 to 1000 for the backups kept and 0 to 10080 for the minutes,
    // with 10 as the default of both. A stored 0 is therefore valid for the minutes but is raised
    // to 1 for the count.
    const struct {
        const char* name;
        std::optional<std::int32_t> kept;
        std::optional<std::int32_t> minutes;
        std::int32_t keptShown;
        std::int32_t minutesShown;
    } cases[] = {
        {"missing", std::nullopt, std::nullopt, 10, 10},
        {"stored", 25, 0, 25, 0},
        {"below the ranges", 0, -5, 1, 0},
        {"above the ranges", 5000, 100000, 1000, 10080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        if (c.kept) {
            ASSERT_TRUE(store.writeInteger("2.0:9798/Setup", "Backups Kept", *c.kept));
        }
        if (c.minutes) {
            ASSERT_TRUE(store.writeInteger("2.0:9798/Setup", "Backup Interval Minutes", *c.minutes));
        }
        TSettings s;
        ASSERT_TRUE(loadSettings(store, s).Ok);
        EXPECT_EQ(s.BackupsKept, c.keptShown);
        EXPECT_EQ(s.BackupMinutes, c.minutesShown);
        // A default used in memory must not appear in the store, so each value exists there
        // exactly when the case planted it.
        EXPECT_EQ(store.find("2.0:9798/Setup", "Backups Kept") != nullptr, c.kept.has_value());
        EXPECT_EQ(store.find("2.0:9798/Setup", "Backup Interval Minutes") != nullptr, c.minutes.has_value());
    }
}

// Saving rewrites the words that carry an option as 0xFFFF or 0 and passes the others through, so
// bytes without a meaning here survive a load and save.
TEST(SettingsSave, SetupWritesItsThreeValues) {
    MemorySettingsStore store;
    TSettings s;
    ASSERT_TRUE(loadSettings(store, s).Ok);
    s.GamePath = "/games/cm2/";
    s.FormatName = 5;
    s.SetupFlags[10] = 0x34;  // word 7 carries no option and is kept as it was
    s.SetupFlags[2] = 0x01;   // word 3 read as on with another on-value
    s.SetupFlags[3] = 0x00;
    s.setFlag(SetupFlag::ConfirmUnsavedTeam, true);
    s.setFlag(SetupFlag::WarnIfBidding, false);
    const SettingsResult r = saveSetup(store, s);
    EXPECT_TRUE(r.Ok);
    EXPECT_TRUE(r.Wrote);
    EXPECT_EQ(store.find("2.0:9798/Setup", "CM2 Path Name")->Text, "/games/cm2/");
    EXPECT_EQ(store.find("2.0:9798/Setup", "Format Name")->Integer, 5);
    const Bytes flags = store.find("2.0:9798/Setup", "Setup Flags")->Bytes;
    ASSERT_EQ(flags.size(), 34u);
    EXPECT_EQ(flags[10], 0x34);
    EXPECT_EQ(flags[32], 0xFF);
    EXPECT_EQ(flags[6], 0x00);
    EXPECT_EQ(flags[2], 0xFF);  // an option that is on is written as 0xFFFF
    EXPECT_EQ(flags[3], 0xFF);

    TSettings reread;
    ASSERT_TRUE(loadSettings(store, reread).Ok);
    // Compared with the stored block and not with the bytes set by hand above, since word 3 was
    // changed from 0x0001 to 0xFFFF on the way out.
    EXPECT_EQ(bytesOf(reread.SetupFlags), flags);
    EXPECT_TRUE(reread.flag(SetupFlag::UpdatePlayerHistory));
    EXPECT_EQ(reread.GamePath, s.GamePath);

    store.failWrites(true);
    EXPECT_FALSE(saveSetup(store, s).Ok);
}

// A position counts as shown when its player or its team number is not -1. With both at -1 the
// call still succeeds but reports that it wrote nothing.
TEST(SettingsSave, RunStateIsWrittenOnlyAfterARecordWasShown) {
    struct Case {
        const char* name;
        RunPosition position;
        bool written;
    };
    const Case cases[] = {
        {"nothing shown", {-1, -1, 0, 0}, false},
        {"player shown", {120, -1, 2, 0}, true},
        {"team only", {-1, 7, 0, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemorySettingsStore store;
        TSettings s;
        ASSERT_TRUE(loadSettings(store, s).Ok);
        // DefaultGame also selects the record that saveRunState updates, so the checks below look
        // at slot 3.
        s.DefaultGame = 3;
        s.DefaultPage = 1;
        const std::size_t writesBefore = store.writeCount();
        const SettingsResult r = saveRunState(store, s, c.position);
        EXPECT_TRUE(r.Ok);
        EXPECT_EQ(r.Wrote, c.written);
        // The record of slot 3 is updated in memory either way.
        EXPECT_EQ(lastPosition(s.LastPosition, 3),
                  (LastPosition{c.position.CurrentPlayerNo, c.position.CurrentTeamNo, c.position.PlayerTab,
                                c.position.TeamTab}));
        EXPECT_EQ(lastPosition(s.LastPosition, 2), LastPosition{});
        if (!c.written) {
            // The count is compared because the main key already holds values from loading;
            // looking for their presence would not show a stray write.
            EXPECT_EQ(store.writeCount(), writesBefore);
            continue;
        }
        EXPECT_EQ(store.find("2.0:9798", "Default Game")->Integer, 3);
        EXPECT_EQ(store.find("2.0:9798", "Default Page")->Integer, 1);
        const Bytes block = store.find("2.0:9798", "Last Position")->Bytes;
        ASSERT_EQ(block.size(), 320u);
        // The stored block is read at raw offsets, 80 being the start of slot 3, to show that the
        // updated record reached the store and not just the struct.
        EXPECT_EQ(le::read<std::int32_t>(block, 80), c.position.CurrentPlayerNo);
        EXPECT_EQ(le::read<std::int32_t>(block, 84), c.position.CurrentTeamNo);
        EXPECT_EQ(block[112], c.position.PlayerTab);
    }

    MemorySettingsStore store;
    TSettings s;
    s.DefaultGame = 99;  // damaged store: no record to update, nothing out of bounds
    const LastPositionData before = s.LastPosition;
    EXPECT_TRUE(saveRunState(store, s, RunPosition{5, 5, 0, 0}).Ok);
    EXPECT_EQ(s.LastPosition, before);

    store.failWrites(true);
    // A valid slot and a shown player again, so the call gets as far as writing and has to report
    // the refusal.
    s.DefaultGame = 1;
    EXPECT_FALSE(saveRunState(store, s, RunPosition{5, 5, 0, 0}).Ok);
}

// The columns are a list and the filter is free text, so the round trip has to keep order, quotes
// and line breaks exactly.
TEST(SettingsScouting, FilterColumnsAndSortRoundTripAndFailuresAreSaid) {
    MemorySettingsStore store;
    EXPECT_EQ(loadScoutingSettings(store), ScoutingSettings{});  // nothing stored: the defaults
    // More columns than the five recent folders a list keeps, and a filter
    // with quotes and a line break.
    const ScoutingSettings scouting{"Club = 'A''s'\nAND Age < 21",
                                    {"Name", "Age", "Club", "Nation", "Ability", "Potential", "Skills_Pace"},
                                    "Potential",
                                    true};
    const SettingsResult saved = saveScoutingSettings(store, scouting);
    EXPECT_TRUE(saved.Ok);
    EXPECT_TRUE(saved.Wrote);
    EXPECT_EQ(loadScoutingSettings(store), scouting);

    MemorySettingsStore failing;
    failing.failWrites(true);
    const SettingsResult refused = saveScoutingSettings(failing, scouting);
    EXPECT_FALSE(refused.Ok);
    EXPECT_NE(refused.Message.find("Filter"), std::string::npos);
    MemorySettingsStore closed;
    // A key that does not open fails the save and makes loading fall back to the defaults, as with
    // a store that holds nothing.
    closed.failKey(kScoutingKey);
    EXPECT_FALSE(saveScoutingSettings(closed, scouting).Ok);
    EXPECT_EQ(loadScoutingSettings(closed), ScoutingSettings{});
}

// A face name ends at its first zero byte and is cut to 32 characters; if nothing is left, there
// is no system face.
TEST(MessageFont, TheSystemFaceWinsWhenThereIsOne) {
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes inside the strings; a plain literal would end at the first
    // one, and the garbage case would test nothing.
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"\0Tahoma"s, std::nullopt},
        {"Tahoma", "Tahoma"},
        {"Segoe UI\0garbage"s, "Segoe UI"},
        {std::string(40, 'F'), std::string(32, 'F')},
    };
    for (const auto& [face, expected] : cases)
        EXPECT_EQ(readMessageFont([face] { return face; }), expected) << face.value_or("(none)");
    // A source that holds no function to call must give the same answer as one that finds no face.
    EXPECT_EQ(readMessageFont(MessageFontSource{}), std::nullopt);
}

}  // namespace
}  // namespace velmora
