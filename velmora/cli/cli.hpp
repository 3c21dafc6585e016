#pragma once
// velmora-cli: shared pieces of the commands. Each command is a function
// listed in the command table (command_table.cpp) with its synopsis; main
// parses the global options, picks the command by its first word and maps
// the outcome to the exit code:
//   0  the command did its work
//   1  it failed (CommandFailure; the message goes to standard error)
//   2  wrong usage (UsageError; the message and the usage text go to
//      standard error)
// All output is UTF-8; record texts are converted from Windows-1252.

#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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
};

struct CommandContext {
    GlobalOptions options;
    std::vector<std::string> args;  // the words after the command name
    std::ostream& out;
    std::ostream& err;
};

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

// The game folder named by --game, checked: a missing --game is wrong
// usage, a folder that is not a game folder a failure.
[[nodiscard]] GameFolder requireGameFolder(const CommandContext& ctx);

// The slot named by --slot, which must be selectable in `folder`.
[[nodiscard]] int requireSlot(const CommandContext& ctx, const GameFolder& folder);

// A whole number in decimal or with a 0x prefix in hexadecimal; nothing
// when the text is not one or exceeds `max`.
[[nodiscard]] std::optional<unsigned long long> parseNumber(std::string_view text, unsigned long long max);

// The commands of this file set.
int runSlots(CommandContext& ctx);
int runPositions(CommandContext& ctx);
int runDemo(CommandContext& ctx);

// --- commands on the records of one slot (search, recruit) ---------------

// A session on the slot named by --game and --slot, loaded as the editor
// loads it; a slot that cannot be loaded is a failure ("Unable to open
// file."). `settings` must outlive the session.
[[nodiscard]] std::unique_ptr<Session> openSlotSession(const CommandContext& ctx, TSettings& settings);

// A message text for the terminal: its '\r' line breaks become '\n'.
[[nodiscard]] std::string replaceLineBreaks(std::string_view text);

int runSearch(CommandContext& ctx);
int runRecruit(CommandContext& ctx);

}  // namespace velmora::cli
