#pragma once
// Velmora's settings: the game folder, the name format, the eight setup
// options and where the user last was (editor, slot, player, team and tab
// pages per slot). They live in a key-value store of the current user,
// reached through the small SettingsStore interface: the program uses the
// platform's settings (see platform/qsettings_store.hpp), tests use
// MemorySettingsStore.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/field_access.hpp"

namespace velmora {

// ---------------------------------------------------------------------------
// The store.

// Keys are paths of names separated by '/' below the program's own key
// ("Software/Velmora"); values are integers, texts or binary blocks.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    // Opens the key, creating it when missing; false when it cannot be opened.
    [[nodiscard]] virtual bool openKey(std::string_view key) = 0;

    // A value of the asked type; nothing when it is missing or of another type.
    [[nodiscard]] virtual std::optional<std::int32_t> readInteger(std::string_view key, std::string_view name) = 0;
    [[nodiscard]] virtual std::optional<std::string> readString(std::string_view key, std::string_view name) = 0;
    [[nodiscard]] virtual std::optional<std::vector<std::uint8_t>> readBinary(std::string_view key,
                                                                              std::string_view name) = 0;

    [[nodiscard]] virtual bool writeInteger(std::string_view key, std::string_view name, std::int32_t value) = 0;
    [[nodiscard]] virtual bool writeString(std::string_view key, std::string_view name, std::string_view value) = 0;
    [[nodiscard]] virtual bool writeBinary(std::string_view key, std::string_view name,
                                           std::span<const std::uint8_t> value) = 0;

    // Makes the writes so far permanent; false when that fails.
    [[nodiscard]] virtual bool flush() = 0;
};

// Another store, read as it is, with every write dropped: for runs that read
// the user's settings as a normal start does but must change nothing (the
// command line, a picture run of the window). No key is opened on the other
// store: a missing one reads as nothing, and the defaults stay.
class ReadOnlySettingsStore final : public SettingsStore {
public:
    explicit ReadOnlySettingsStore(SettingsStore& inner) : inner_(inner) {}

    bool openKey(std::string_view) override { return true; }
    std::optional<std::int32_t> readInteger(std::string_view key, std::string_view name) override {
        return inner_.readInteger(key, name);
    }
    std::optional<std::string> readString(std::string_view key, std::string_view name) override {
        return inner_.readString(key, name);
    }
    std::optional<std::vector<std::uint8_t>> readBinary(std::string_view key, std::string_view name) override {
        return inner_.readBinary(key, name);
    }
    bool writeInteger(std::string_view, std::string_view, std::int32_t) override { return true; }
    bool writeString(std::string_view, std::string_view, std::string_view) override { return true; }
    bool writeBinary(std::string_view, std::string_view, std::span<const std::uint8_t>) override { return true; }
    bool flush() override { return true; }

private:
    SettingsStore& inner_;
};

// A store held in memory, for tests and for runs that must not touch the
// user's settings. Keys can be made to fail opening, and writes to fail.
class MemorySettingsStore final : public SettingsStore {
public:
    struct Value {
        enum class Kind { Integer, String, Binary };
        Kind Type = Kind::Integer;
        std::int32_t Integer = 0;
        std::string Text;
        std::vector<std::uint8_t> Bytes;
        friend bool operator==(const Value&, const Value&) = default;
    };

    bool openKey(std::string_view key) override;
    std::optional<std::int32_t> readInteger(std::string_view key, std::string_view name) override;
    std::optional<std::string> readString(std::string_view key, std::string_view name) override;
    std::optional<std::vector<std::uint8_t>> readBinary(std::string_view key, std::string_view name) override;
    bool writeInteger(std::string_view key, std::string_view name, std::int32_t value) override;
    bool writeString(std::string_view key, std::string_view name, std::string_view value) override;
    bool writeBinary(std::string_view key, std::string_view name, std::span<const std::uint8_t> value) override;
    bool flush() override;

    // What is stored: key -> value name -> value.
    [[nodiscard]] const std::map<std::string, std::map<std::string, Value>>& keys() const { return keys_; }
    [[nodiscard]] bool hasKey(std::string_view key) const { return keys_.count(std::string(key)) != 0; }
    [[nodiscard]] const Value* find(std::string_view key, std::string_view name) const;
    // Number of successful writes so far.
    [[nodiscard]] std::size_t writeCount() const { return writes_; }

    void failKey(std::string_view key) { failingKeys_.insert(std::string(key)); }
    void failWrites(bool fail) { failWrites_ = fail; }

private:
    bool store(std::string_view key, std::string_view name, Value value);

    std::map<std::string, std::map<std::string, Value>> keys_;
    std::set<std::string> failingKeys_;
    bool failWrites_ = false;
    std::size_t writes_ = 0;
};

// ---------------------------------------------------------------------------
// Keys, value names and fixed values.

inline constexpr std::string_view kSettingsRoot = "Software/Velmora";  // below the current user
inline constexpr std::string_view kMainKey = "2.0:9798";
inline constexpr std::string_view kSetupKey = "2.0:9798/Setup";

inline constexpr std::string_view kVersionValue = "Version";
inline constexpr std::string_view kDefaultPageValue = "Default Page";
inline constexpr std::string_view kDefaultGameValue = "Default Game";
inline constexpr std::string_view kLanguageValue = "Language";
inline constexpr std::string_view kLastPositionValue = "Last Position";
inline constexpr std::string_view kGamePathValue = "CM2 Path Name";
inline constexpr std::string_view kFormatNameValue = "Format Name";
inline constexpr std::string_view kSetupFlagsValue = "Setup Flags";
// The folders last saved on the setup page, newest first, one per line.
inline constexpr std::string_view kRecentFoldersValue = "Recent Folders";
// Backups of a slot (model/backups.hpp): how many are kept per slot, and how
// many minutes a command line's backup stands for the writes after it.
// Read from the setup key; nothing writes them, so a user sets them there.
inline constexpr std::string_view kBackupsKeptValue = "Backups Kept";
inline constexpr std::string_view kBackupMinutesValue = "Backup Interval Minutes";

inline constexpr std::string_view kVersionText = "02.00.04.B1";
inline constexpr std::string_view kDefaultGamePath = ".";
inline constexpr std::int32_t kFormatNameMax = 6;
inline constexpr std::int32_t kBackupsKeptDefault = 10;
inline constexpr std::int32_t kBackupsKeptMax = 1000;
inline constexpr std::int32_t kBackupMinutesDefault = 10;
inline constexpr std::int32_t kBackupMinutesMax = 7 * 24 * 60;  // a week

// ---------------------------------------------------------------------------
// "Last Position": eight 40-byte records, record s - 1 for slot s.

inline constexpr std::size_t kLastPositionRecordSize = 40;
inline constexpr std::size_t kLastPositionRecords = 8;
inline constexpr std::size_t kLastPositionSize = kLastPositionRecordSize * kLastPositionRecords;  // 320
using LastPositionData = std::array<std::uint8_t, kLastPositionSize>;

// Offsets inside one record.
namespace LastPositionField {
inline constexpr FieldAt<std::int32_t> PlayerNo{0};
inline constexpr FieldAt<std::int32_t> TeamNo{4};
inline constexpr FieldAt<std::int32_t> Unused8{8};  // 1 in the defaults
inline constexpr FieldAt<std::uint8_t> PlayerTab{32};
inline constexpr FieldAt<std::uint8_t> TeamTab{33};
}  // namespace LastPositionField

struct LastPosition {
    std::int32_t PlayerNo = 1;
    std::int32_t TeamNo = 1;
    std::uint8_t PlayerTab = 0;
    std::uint8_t TeamTab = 0;
    friend bool operator==(const LastPosition&, const LastPosition&) = default;
};

// Every record: PlayerNo 1, TeamNo 1, the number at 8 = 1, the rest 0.
[[nodiscard]] LastPositionData defaultLastPositions();
// The record of slot 1..8; a slot outside gives the default record.
[[nodiscard]] LastPosition lastPosition(const LastPositionData& data, int slot);
// Sets the four fields of slot 1..8 (other bytes kept); false for a slot outside.
bool setLastPosition(LastPositionData& data, int slot, const LastPosition& position);

// ---------------------------------------------------------------------------
// "Setup Flags": seventeen 16-bit words; word k (2..18) at byte 2(k - 2).

inline constexpr std::size_t kSetupFlagsSize = 34;
using SetupFlagsData = std::array<std::uint8_t, kSetupFlagsSize>;

enum class SetupFlag : int {
    ConfirmRecruitment = 2,
    UpdatePlayerHistory = 3,
    UpdateManagerHistory = 4,
    WarnIfBidding = 5,
    RememberPlayer = 15,
    RememberTeam = 16,
    ConfirmUnsavedPlayer = 17,
    ConfirmUnsavedTeam = 18,
};

struct SetupOption {
    SetupFlag Flag;
    std::string_view Name;     // the option's name, as in JSON and the command line
    std::string_view Caption;  // the setup page's caption
    bool Default;
};
// The eight options in the order of their setup page numbers (&1 .. &8).
[[nodiscard]] std::span<const SetupOption> setupOptions();

[[nodiscard]] FieldAt<std::uint16_t> setupFlagWord(SetupFlag flag);
[[nodiscard]] SetupFlagsData defaultSetupFlags();
// On when the word is non-zero.
[[nodiscard]] bool setupFlag(const SetupFlagsData& data, SetupFlag flag);
// Writes 0xFFFF for on, 0 for off.
void setSetupFlag(SetupFlagsData& data, SetupFlag flag, bool on);

// ---------------------------------------------------------------------------
// The settings in memory.

struct TSettings {
    std::int32_t DefaultPage = 0;  // 0: the player editor was shown last, 1: the team editor
    std::int32_t DefaultGame = 1;  // the slot opened last
    std::optional<std::int32_t> Language;  // read when present, not used
    LastPositionData LastPosition = defaultLastPositions();
    // The game folder as stored. Start-up appends the separator when it is
    // missing and checks the folder before using it.
    std::string GamePath{kDefaultGamePath};
    std::int32_t FormatName = 0;
    SetupFlagsData SetupFlags = defaultSetupFlags();
    // The folders last saved on the setup page, newest first (at most five).
    std::vector<std::string> RecentFolders;
    // Backups kept per slot (1..1000), and the minutes within which a
    // command line takes no new backup of a slot that has one (0..10080).
    std::int32_t BackupsKept = kBackupsKeptDefault;
    std::int32_t BackupMinutes = kBackupMinutesDefault;

    [[nodiscard]] bool flag(SetupFlag f) const { return setupFlag(SetupFlags, f); }
    void setFlag(SetupFlag f, bool on) { setSetupFlag(SetupFlags, f, on); }
};

// What the program shows when it ends: the current numbers (-1 when none
// was shown) and the tab pages of the two editors.
struct RunPosition {
    std::int32_t CurrentPlayerNo = -1;
    std::int32_t CurrentTeamNo = -1;
    std::uint8_t PlayerTab = 0;
    std::uint8_t TeamTab = 0;
};

// How a load or save went. Ok is false when a key could not be opened or a
// write failed; Message then names what failed.
struct SettingsResult {
    bool Ok = true;
    bool Wrote = false;  // something was written
    std::string Message;
};

// Reads both keys, writes "Version" and the missing defaults of the main
// key, and limits FormatName to 0..6 and the backup numbers to their ranges. Values that are missing, of another
// type, or binary blocks longer than their layout keep their defaults; a
// shorter block replaces the layout from its start.
[[nodiscard]] SettingsResult loadSettings(SettingsStore& store, TSettings& settings);

// Writes the game folder, the name format, the setup flags (the words
// that carry no option as they were) and the recent folders.
[[nodiscard]] SettingsResult saveSetup(SettingsStore& store, const TSettings& settings);

// Puts the run position into the LastPosition record of DefaultGame and,
// when a player or team was shown, writes "Default Page", "Default Game"
// and "Last Position". Nothing is written otherwise.
[[nodiscard]] SettingsResult saveRunState(SettingsStore& store, TSettings& settings, const RunPosition& position);

// ---------------------------------------------------------------------------
// The scouting page: its filter, columns and sort, in a key of their own.

inline constexpr std::string_view kScoutingKey = "2.0:9798/Scouting";
inline constexpr std::string_view kScoutFilterValue = "Filter";
inline constexpr std::string_view kScoutColumnsValue = "Columns";        // names, one per line
inline constexpr std::string_view kScoutSortColumnValue = "Sort Column";  // a name; empty: file order
inline constexpr std::string_view kScoutSortOrderValue = "Sort Order";    // 0 ascending, 1 descending

struct ScoutingSettings {
    std::string Filter;                // a WHERE expression over the players
    std::vector<std::string> Columns;  // shown, in order; empty: the page's defaults
    std::string SortColumn;
    bool Descending = false;
    friend bool operator==(const ScoutingSettings&, const ScoutingSettings&) = default;
};

// Reads the scouting key; missing values (or a key that cannot be opened)
// leave the defaults. Nothing is written.
[[nodiscard]] ScoutingSettings loadScoutingSettings(SettingsStore& store);
// Writes all four values.
[[nodiscard]] SettingsResult saveScoutingSettings(SettingsStore& store, const ScoutingSettings& scouting);

// ---------------------------------------------------------------------------
// The window's font: the face of the system's message font where the system
// has one, else the design font. Fonts are the window's; the core only
// decides which name wins.

inline constexpr std::string_view kDesignFontName = "MS Sans Serif";
inline constexpr int kDesignFontPixels = 13;
inline constexpr std::size_t kFontFaceMax = 32;

// Asks the platform for the face name of its message font; nothing when it
// has none.
using MessageFontSource = std::function<std::optional<std::string>()>;

// `readMessageFont`: the face name the window's font takes, up to a NUL and
// at most 32 characters; nothing when the source gives none or an empty
// name (the design font stays).
[[nodiscard]] std::optional<std::string> readMessageFont(const MessageFontSource& source);

}  // namespace velmora
