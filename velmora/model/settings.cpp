/*
 * Implements an in-memory settings store, the byte layouts of the last positions and setup flags,
 * and the loading and saving of settings through the SettingsStore interface. A load starts from
 * defaults, lays whatever the store holds over them, and writes back what the main key lacked. The
 * saves take the in-memory settings and write them out as whole values, so loadSettings has to run
 * before saveRunState or saveSetup if stored data is to survive. Loads and saves that report a
 * SettingsResult gather it through the same small helpers: the first failure supplies the message,
 * later steps still run, and the store is flushed once at the end if anything was written.
 */
#include "model/settings.hpp"

#include <algorithm>

namespace velmora {

// ---------------------------------------------------------------------------
// MemorySettingsStore

bool MemorySettingsStore::openKey(std::string_view key) {
    // A failing key returns before the map is touched, so hasKey stays false for a key that was
    // never there.
    if (failingKeys_.count(std::string(key)) != 0) return false;
    // Indexing creates an empty entry for a new key and leaves the values of an existing one
    // alone.
    keys_[std::string(key)];
    return true;
}

// Looks up without inserting, so a read never creates a key. The pointer goes into the map itself:
// writes to other names leave it valid, while a write to the same name changes the value it points
// at. Keys marked as failing are not checked here, so values stored before failKey can still be
// read.
const MemorySettingsStore::Value* MemorySettingsStore::find(std::string_view key, std::string_view name) const {
    auto k = keys_.find(std::string(key));
    if (k == keys_.end()) return nullptr;
    auto v = k->second.find(std::string(name));
    return v == k->second.end() ? nullptr : &v->second;
}

std::optional<std::int32_t> MemorySettingsStore::readInteger(std::string_view key, std::string_view name) {
    const Value* v = find(key, name);
    if (v == nullptr || v->Type != Value::Kind::Integer) return std::nullopt;
    return v->Integer;
}

std::optional<std::string> MemorySettingsStore::readString(std::string_view key, std::string_view name) {
    const Value* v = find(key, name);
    if (v == nullptr || v->Type != Value::Kind::String) return std::nullopt;
    return v->Text;
}

std::optional<std::vector<std::uint8_t>> MemorySettingsStore::readBinary(std::string_view key, std::string_view name) {
    const Value* v = find(key, name);
    if (v == nullptr || v->Type != Value::Kind::Binary) return std::nullopt;
    return v->Bytes;
}

// The three typed writes all end here. A refused write changes neither the map nor the count. An
// accepted one creates the key if openKey was not called, and replaces the whole value including
// its type, so writing a string over an integer makes later readInteger calls return nothing.
bool MemorySettingsStore::store(std::string_view key, std::string_view name, Value value) {
    if (failWrites_ || failingKeys_.count(std::string(key)) != 0) return false;
    keys_[std::string(key)][std::string(name)] = std::move(value);
    ++writes_;
    return true;
}

bool MemorySettingsStore::writeInteger(std::string_view key, std::string_view name, std::int32_t value) {
    Value v;
    v.Type = Value::Kind::Integer;
    v.Integer = value;
    return store(key, name, std::move(v));
}

bool MemorySettingsStore::writeString(std::string_view key, std::string_view name, std::string_view value) {
    Value v;
    v.Type = Value::Kind::String;
    v.Text = std::string(value);
    return store(key, name, std::move(v));
}

bool MemorySettingsStore::writeBinary(std::string_view key, std::string_view name, std::span<const std::uint8_t> value) {
    Value v;
    v.Type = Value::Kind::Binary;
    // The span only borrows the caller's bytes, so they are copied into the value.
    v.Bytes.assign(value.begin(), value.end());
    return store(key, name, std::move(v));
}

// Memory needs no saving step; the result only mirrors the failWrites switch, which lets a run
// exercise the failure branch of finish.
bool MemorySettingsStore::flush() { return !failWrites_; }

// ---------------------------------------------------------------------------
// Layouts

namespace {

using namespace std::string_view_literals;

// Rows follow the numbers in the captions, not the order of the words in the stored block. Both
// defaultSetupFlags and saveSetup walk this table, so a flag without a row gets no default and is
// not normalised on saving.
constexpr std::array<SetupOption, 8> kSetupOptions = {{
    {SetupFlag::ConfirmUnsavedPlayer, "ConfirmUnsavedPlayer", "&1 Confirm unsaved player data", false},
    {SetupFlag::ConfirmUnsavedTeam, "ConfirmUnsavedTeam", "&2 Confirm unsaved team data", false},
    {SetupFlag::RememberPlayer, "RememberPlayer", "&3 Remember last edited player", true},
    {SetupFlag::RememberTeam, "RememberTeam", "&4 Remember last edited team", true},
    {SetupFlag::ConfirmRecruitment, "ConfirmRecruitment", "&5 Confirm recruitment", true},
    {SetupFlag::UpdatePlayerHistory, "UpdatePlayerHistory", "&6 Update player career records", true},
    {SetupFlag::UpdateManagerHistory, "UpdateManagerHistory", "&7 Update manager career records", false},
    {SetupFlag::WarnIfBidding, "WarnIfBidding", "&8 Warn if a player is bidding", true},
}};

constexpr int kFirstFlagWord = 2;
constexpr std::size_t kRecentFoldersKept = 5;

// The non-empty lines of a stored list, at most `most` (the recent folders: five).
std::vector<std::string> splitLines(std::string_view text, std::size_t most = kRecentFoldersKept) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // For "a", an empty line and "b" the text is 4 long: the ends found are 1, 2 and 4, the empty
    // middle line is skipped, and start becomes 5, which stops the loop.
    while (start <= text.size() && lines.size() < most) {
        // The last line has no newline after it, so find gives npos and min turns that into the
        // end of the text.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
constexpr std::uint16_t kFlagOn = 0xFFFF;

// Moves a field's offset from the first record to the given one. Record 2, which belongs to slot
// 3, begins at byte 2 * 40 = 80, so its TeamNo lies at byte 84.
FieldAt<std::int32_t> recordField(std::size_t record, FieldAt<std::int32_t> f) {
    return at(record * kLastPositionRecordSize, f);
}
FieldAt<std::uint8_t> recordField(std::size_t record, FieldAt<std::uint8_t> f) {
    return at(record * kLastPositionRecordSize, f);
}

// Must be checked before slot - 1 is turned into an unsigned index: slot 0 would otherwise become
// a huge record number.
bool validSlot(int slot) { return slot >= 1 && slot <= static_cast<int>(kLastPositionRecords); }

// Copies a stored block over the layout from its start; a block longer than
// the layout is ignored.
template <std::size_t N>
void takeBlock(std::array<std::uint8_t, N>& layout, const std::vector<std::uint8_t>& stored) {
    if (stored.size() > N) return;
    // Bytes past the end of a shorter block keep what the layout held. A 20-byte flags block, for
    // example, replaces words 2 to 11 and leaves words 12 to 18 at their defaults.
    std::copy(stored.begin(), stored.end(), layout.begin());
}

// Ok is tested before it is cleared, so only the first failure sets the message and later ones
// cannot overwrite it.
void noteFailure(SettingsResult& result, std::string what) {
    if (result.Ok) result.Message = std::move(what);
    result.Ok = false;
}

// One failed write does not end the load or save, so a result can have Wrote true and Ok false
// together.
void noteWrite(SettingsResult& result, bool written, std::string_view name) {
    if (written) {
        result.Wrote = true;
    } else {
        noteFailure(result, "cannot write the setting \"" + std::string(name) + "\"");
    }
}

// Runs last in a load or save. Without a successful write there is nothing to make permanent, and
// the flush is skipped.
void finish(SettingsStore& store, SettingsResult& result) {
    if (result.Wrote && !store.flush()) noteFailure(result, "cannot save the settings");
}

}  // namespace

LastPositionData defaultLastPositions() {
    // The braces zero the whole block, which gives the tab pages and the bytes without a named
    // field their defaults.
    LastPositionData data{};
    for (std::size_t r = 0; r < kLastPositionRecords; ++r) {
        set(data, recordField(r, LastPositionField::PlayerNo), 1);
        set(data, recordField(r, LastPositionField::TeamNo), 1);
        set(data, recordField(r, LastPositionField::Unused8), 1);
    }
    return data;
}

LastPosition lastPosition(const LastPositionData& data, int slot) {
    // The empty braces use the member defaults of LastPosition: player 1, team 1, both tabs 0.
    if (!validSlot(slot)) return {};
    const auto r = static_cast<std::size_t>(slot - 1);
    return {get(data, recordField(r, LastPositionField::PlayerNo)), get(data, recordField(r, LastPositionField::TeamNo)),
            get(data, recordField(r, LastPositionField::PlayerTab)),
            get(data, recordField(r, LastPositionField::TeamTab))};
}

bool setLastPosition(LastPositionData& data, int slot, const LastPosition& position) {
    if (!validSlot(slot)) return false;
    const auto r = static_cast<std::size_t>(slot - 1);
    set(data, recordField(r, LastPositionField::PlayerNo), position.PlayerNo);
    set(data, recordField(r, LastPositionField::TeamNo), position.TeamNo);
    set(data, recordField(r, LastPositionField::PlayerTab), position.PlayerTab);
    set(data, recordField(r, LastPositionField::TeamTab), position.TeamTab);
    return true;
}

// The span refers to a constant table that lives as long as the program, so callers may keep it.
std::span<const SetupOption> setupOptions() { return kSetupOptions; }

FieldAt<std::uint16_t> setupFlagWord(SetupFlag flag) {
    // Flag numbers start at 2 and each word takes two bytes: WarnIfBidding (5) gives byte 6, and
    // ConfirmUnsavedTeam (18) gives byte 32, the last word of the 34-byte block.
    return FieldAt<std::uint16_t>{static_cast<std::size_t>(2 * (static_cast<int>(flag) - kFirstFlagWord))};
}

SetupFlagsData defaultSetupFlags() {
    SetupFlagsData data{};
    for (const auto& option : kSetupOptions) setSetupFlag(data, option.Flag, option.Default);
    return data;
}

bool setupFlag(const SetupFlagsData& data, SetupFlag flag) { return get(data, setupFlagWord(flag)) != 0; }

void setSetupFlag(SetupFlagsData& data, SetupFlag flag, bool on) {
    set(data, setupFlagWord(flag), on ? kFlagOn : std::uint16_t{0});
}

// ---------------------------------------------------------------------------
// Loading and saving

SettingsResult loadSettings(SettingsStore& store, TSettings& settings) {
    // Resetting first means a reload carries nothing over from earlier values, and it supplies the
    // defaults that are written below for missing values.
    settings = TSettings{};
    SettingsResult result;

    // The main key: version, last editor and slot, last positions.
    if (store.openKey(kMainKey)) {
        // The version is written on every load without being read, so a load whose main key is
        // writable also flushes the store.
        noteWrite(result, store.writeString(kMainKey, kVersionValue, kVersionText), kVersionValue);
        // A value of another type reads as missing too, so it is replaced in the store by the
        // default.
        if (auto page = store.readInteger(kMainKey, kDefaultPageValue)) {
            settings.DefaultPage = *page;
        } else {
            noteWrite(result, store.writeInteger(kMainKey, kDefaultPageValue, settings.DefaultPage), kDefaultPageValue);
        }
        if (auto game = store.readInteger(kMainKey, kDefaultGameValue)) {
            settings.DefaultGame = *game;
        } else {
            noteWrite(result, store.writeInteger(kMainKey, kDefaultGameValue, settings.DefaultGame), kDefaultGameValue);
        }
        // Language has no default to write: when absent it stays empty and the store is left as it
        // is.
        settings.Language = store.readInteger(kMainKey, kLanguageValue);
        if (auto block = store.readBinary(kMainKey, kLastPositionValue)) {
            // A block that is too long counts as present, so the defaults apply in memory while
            // the stored block is not rewritten here.
            takeBlock(settings.LastPosition, *block);
        } else {
            noteWrite(result, store.writeBinary(kMainKey, kLastPositionValue, settings.LastPosition),
                      kLastPositionValue);
        }
    } else {
        noteFailure(result, "cannot open the settings key \"" + std::string(kMainKey) + "\"");
    }

    // The setup key: read only; missing values keep their defaults.
    if (store.openKey(kSetupKey)) {
        if (auto path = store.readString(kSetupKey, kGamePathValue)) settings.GamePath = *path;
        if (auto format = store.readInteger(kSetupKey, kFormatNameValue)) settings.FormatName = *format;
        if (auto flags = store.readBinary(kSetupKey, kSetupFlagsValue)) takeBlock(settings.SetupFlags, *flags);
        if (auto recent = store.readString(kSetupKey, kRecentFoldersValue)) settings.RecentFolders = splitLines(*recent);
        if (auto kept = store.readInteger(kSetupKey, kBackupsKeptValue)) settings.BackupsKept = *kept;
        if (auto minutes = store.readInteger(kSetupKey, kBackupMinutesValue)) settings.BackupMinutes = *minutes;
    } else {
        noteFailure(result, "cannot open the settings key \"" + std::string(kSetupKey) + "\"");
    }

    // The limits apply to whatever was read, in memory only: a stored FormatName of 9 becomes 6
    // and a BackupsKept of 0 becomes 1, while the store keeps its numbers during the load.
    settings.FormatName = limitTo(settings.FormatName, 0, kFormatNameMax);
    settings.BackupsKept = limitTo(settings.BackupsKept, 1, kBackupsKeptMax);
    settings.BackupMinutes = limitTo(settings.BackupMinutes, 0, kBackupMinutesMax);
    finish(store, result);
    return result;
}

SettingsResult saveSetup(SettingsStore& store, const TSettings& settings) {
    SettingsResult result;
    if (!store.openKey(kSetupKey)) {
        noteFailure(result, "cannot open the settings key \"" + std::string(kSetupKey) + "\"");
        return result;
    }
    noteWrite(result, store.writeString(kSetupKey, kGamePathValue, settings.GamePath), kGamePathValue);
    noteWrite(result, store.writeInteger(kSetupKey, kFormatNameValue, settings.FormatName), kFormatNameValue);
    // Each option is stored as 0xFFFF (on) or 0 (off), whatever on-value it
    // was read with; the words that carry no option go back as they were.
    SetupFlagsData flags = settings.SetupFlags;
    // Works on a copy, since the settings are const: a word read as 1 counts as on and is written
    // as 0xFFFF.
    for (const auto& option : kSetupOptions) setSetupFlag(flags, option.Flag, setupFlag(flags, option.Flag));
    noteWrite(result, store.writeBinary(kSetupKey, kSetupFlagsValue, flags), kSetupFlagsValue);
    std::string recent;
    for (const std::string& folder : settings.RecentFolders) {
        // The newline is the separator of the stored list, so a folder containing one would come
        // back as two entries; it is left out instead.
        if (folder.empty() || folder.find('\n') != std::string::npos) continue;
        if (!recent.empty()) recent += '\n';
        recent += folder;
    }
    noteWrite(result, store.writeString(kSetupKey, kRecentFoldersValue, recent), kRecentFoldersValue);
    finish(store, result);
    return result;
}

SettingsResult saveRunState(SettingsStore& store, TSettings& settings, const RunPosition& position) {
    SettingsResult result;
    // A DefaultGame outside the eight records (only possible from a damaged
    // store when no slot was opened) has no record to update.
    setLastPosition(settings.LastPosition, settings.DefaultGame,
                    LastPosition{position.CurrentPlayerNo, position.CurrentTeamNo, position.PlayerTab,
                                 position.TeamTab});
    // The record in memory has been updated by now in either case. With player -1 and team 7 the
    // save goes on; with both at -1 it ends here with Ok true and Wrote false.
    if (position.CurrentPlayerNo <= 0 && position.CurrentTeamNo <= 0) return result;
    if (!store.openKey(kMainKey)) {
        noteFailure(result, "cannot open the settings key \"" + std::string(kMainKey) + "\"");
        return result;
    }
    noteWrite(result, store.writeInteger(kMainKey, kDefaultPageValue, settings.DefaultPage), kDefaultPageValue);
    noteWrite(result, store.writeInteger(kMainKey, kDefaultGameValue, settings.DefaultGame), kDefaultGameValue);
    // The block holds the records of all eight slots, so the other seven are written back as the
    // settings carry them.
    noteWrite(result, store.writeBinary(kMainKey, kLastPositionValue, settings.LastPosition), kLastPositionValue);
    finish(store, result);
    return result;
}

ScoutingSettings loadScoutingSettings(SettingsStore& store) {
    ScoutingSettings scouting;
    // A key that cannot be opened is not reported; the caller sees the same defaults as for an
    // empty key.
    if (!store.openKey(kScoutingKey)) return scouting;
    if (auto filter = store.readString(kScoutingKey, kScoutFilterValue)) scouting.Filter = *filter;
    // Passing npos lifts the limit of five that splitLines otherwise applies for the recent
    // folders.
    if (auto columns = store.readString(kScoutingKey, kScoutColumnsValue)) scouting.Columns = splitLines(*columns, std::string::npos);
    if (auto sort = store.readString(kScoutingKey, kScoutSortColumnValue)) scouting.SortColumn = *sort;
    // Only 1 means descending; another stored number, such as 2, reads as ascending.
    if (auto order = store.readInteger(kScoutingKey, kScoutSortOrderValue)) scouting.Descending = *order == 1;
    return scouting;
}

SettingsResult saveScoutingSettings(SettingsStore& store, const ScoutingSettings& scouting) {
    SettingsResult result;
    if (!store.openKey(kScoutingKey)) {
        noteFailure(result, "cannot open the settings key \"" + std::string(kScoutingKey) + "\"");
        return result;
    }
    std::string columns;
    for (const std::string& column : scouting.Columns) {
        // Same line format as the recent folders, so names that are empty or hold a newline are
        // dropped. An empty list is stored as an empty text, which splitLines turns back into an
        // empty list.
        if (column.empty() || column.find('\n') != std::string::npos) continue;
        if (!columns.empty()) columns += '\n';
        columns += column;
    }
    noteWrite(result, store.writeString(kScoutingKey, kScoutFilterValue, scouting.Filter), kScoutFilterValue);
    noteWrite(result, store.writeString(kScoutingKey, kScoutColumnsValue, columns), kScoutColumnsValue);
    noteWrite(result, store.writeString(kScoutingKey, kScoutSortColumnValue, scouting.SortColumn), kScoutSortColumnValue);
    noteWrite(result, store.writeInteger(kScoutingKey, kScoutSortOrderValue, scouting.Descending ? 1 : 0),
              kScoutSortOrderValue);
    finish(store, result);
    return result;
}

std::optional<std::string> readMessageFont(const MessageFontSource& source) {
    // Calling an empty std::function would throw, so a missing source is treated like one without
    // a font.
    if (!source) return std::nullopt;
    std::optional<std::string> face = source();
    if (!face) return std::nullopt;
    // The smallest of the three wins: a NUL at index 5 cuts the name to 5 characters, and a
    // 40-character name without a NUL, where find gives npos, is cut to 32. Including the size
    // keeps resize from padding a short name.
    face->resize(std::min({face->find('\0'), face->size(), kFontFaceMax}));
    // Tested after the cut, because a name that begins with a NUL only becomes empty there.
    if (face->empty()) return std::nullopt;
    return face;
}

}  // namespace velmora
