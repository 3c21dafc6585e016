#pragma once
// velmora-cli: shared pieces of the commands. Each command is a function
// listed in the command table (command_table.cpp) with its synopsis; main
// parses the global options, picks the command by its first word and maps
// the outcome to the exit code:
//   0  the command did its work
//   1  it failed (CommandFailure; the message goes to standard error)
//   2  wrong usage (UsageError; one line with the message and "try
//      --help" goes to standard error)
// All output is UTF-8; record texts are converted from Windows-1252. Text
// output shows control characters escaped (see output_tree.hpp).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/backups.hpp"
#include "model/field_names.hpp"
#include "model/game_folder.hpp"
#include "model/session.hpp"
#include "model/settings.hpp"

namespace velmora::cli {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CommandFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Options that apply to every command; they may stand anywhere on the line.
struct GlobalOptions {
    std::optional<std::string> game;  // --game DIR
    std::optional<int> slot;          // --slot N, 1-based
    bool noBackup = false;            // --no-backup
};

struct CommandContext {
    GlobalOptions options;
    std::vector<std::string> args;  // the words after the command name
    std::ostream& out;
    std::ostream& err;
    // The slot's backups before a write: the store main found in the
    // environment, taken unless a recent one is there (never with
    // --no-backup), said to be for this command ("velmora-cli player 5 set").
    BackupPolicy backups;
};

// The command a backup is said to be taken for: the command's name and its
// first words up to an option or a Field=Value ("player 5 set").
[[nodiscard]] std::string backupCommandText(const std::string& command, const std::vector<std::string>& args);

struct Command {
    std::string_view name;
    std::string_view synopsis;     // e.g. "--game DIR slots"
    std::string_view description;  // one line
    int (*run)(CommandContext&);
};

// All commands, in the order the usage text lists them.
[[nodiscard]] std::span<const Command> commandTable();

// The whole usage text.
[[nodiscard]] std::string usageText();

// The settings as stored for the user (read only: the command line never
// changes them). The environment variable VELMORA_SETTINGS names another
// settings file to read instead (tests use it); without the platform's
// settings support the defaults are used.
[[nodiscard]] TSettings storedSettings();

// The game folder named by --game, or else the one stored in the settings,
// checked: a folder that is not a game folder is a failure.
[[nodiscard]] GameFolder requireGameFolder(const CommandContext& ctx);

// The slot named by --slot, which must be selectable in `folder`.
[[nodiscard]] int requireSlot(const CommandContext& ctx, const GameFolder& folder);

// A session on the slot named by --slot, loaded as the editor loads it
// (transfers too when the bidding warning is on).
struct SlotSession {
    TSettings settings;
    Session session;
    SlotSession(TSettings s, const std::string& gamePath) : settings(std::move(s)), session(settings, gamePath) {}
};
[[nodiscard]] std::unique_ptr<SlotSession> openSlotSession(const CommandContext& ctx);
// Loads `slot` into `session`, first undoing an interrupted change (said on
// ctx.err); a slot that cannot be opened fails the command with the reason.
void loadSlotOrFail(const CommandContext& ctx, Session& session, int slot);
// Takes the game folder's write lock for the rest of the command: the
// records a command changes are read, changed and written inside it. Fails
// the command when another program holds it past the wait.
void holdForWriting(Session& session);

// The arguments of `player P ...` and `team T ...`: the 1-based number and
// either the show options (--json, --raw) or, after `set`, the changes
// (Field=Value, Field+=N, Field-=N); or `set --list` (the number may then be left out). `what` is
// "player" or "team", `letter` the usage's "P" or "T".
struct RecordCommandArgs {
    std::int32_t Number = 0;
    bool Setting = false;
    bool List = false;
    bool Json = false;
    bool Raw = false;
    std::vector<std::string> Changes;
};
[[nodiscard]] RecordCommandArgs parseRecordCommand(const std::vector<std::string>& args, std::string_view what,
                                                   std::string_view letter);

// The seconds of --timeout: a number greater than 0 (10, 0.5), at most a
// million (else wrong usage).
[[nodiscard]] std::chrono::duration<double> timeoutValue(const std::string& text);

// A record number argument: a whole number from 1 (else wrong usage).
[[nodiscard]] std::int32_t parseRecordNumber(std::string_view text, std::string_view what);
// Fails unless `number` is 1..count.
void requireRecordInRange(std::int32_t number, std::size_t count, std::string_view what);

// Takes the value of the option `name` at args[i], given as "--name VALUE"
// (i moves past the value) or "--name=VALUE"; false when args[i] is not
// that option. A missing value is wrong usage.
bool optionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string& value);

// The commands of this file set.
int runSlots(CommandContext& ctx);
int runPositions(CommandContext& ctx);
int runDemo(CommandContext& ctx);
int runPlayer(CommandContext& ctx);
int runTeam(CommandContext& ctx);

// --- commands on the records of one slot (search, recruit) ---------------

// The same as openSlotSession(ctx) with settings of the caller's (the
// stored ones changed by options), which must outlive the session.
[[nodiscard]] std::unique_ptr<Session> openSlotSession(const CommandContext& ctx, TSettings& settings);

int runSearch(CommandContext& ctx);
int runRecruit(CommandContext& ctx);

// --- query, export and import over the whole slot -------------------------
int runQuery(CommandContext& ctx);
int runExport(CommandContext& ctx);
int runImport(CommandContext& ctx);

// --- one change to many records -------------------------------------------
int runBatch(CommandContext& ctx);

// --- the slot's backups ----------------------------------------------------
int runBackups(CommandContext& ctx);

}  // namespace velmora::cli
