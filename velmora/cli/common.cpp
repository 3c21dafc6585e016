#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "cli/cli.hpp"
#include "model/record_changes.hpp"

namespace velmora::cli {

std::string usageText() {
    std::string text =
        "usage: velmora-cli [--game DIR] [--slot N] [--no-backup] COMMAND [ARGS...]\n"
        "\n"
        "Reads and edits the saved games of Championship Manager 2 in the game\n"
        "folder DIR. Slots are numbered from 1.\n"
        "\n"
        "Commands:\n";
    for (const Command& c : commandTable()) {
        text += "  velmora-cli ";
        text += c.synopsis;
        text += "\n      ";
        text += c.description;
        text += "\n";
    }
    text +=
        "\n"
        "Record numbers of players and teams count from 1 in arguments and in\n"
        "output, years are full years. `player set --list` and `team set --list`\n"
        "print every field `set` and `import` take, with its range and rule.\n"
        "\n"
        "Before a command writes to a slot, the slot's files are backed up into\n"
        "$VELMORA_BACKUP_DIR (default: $XDG_DATA_HOME/velmora/backups, that is\n"
        "~/.local/share/velmora/backups), unless the slot has a backup younger than\n"
        "10 minutes; the newest 10 backups of each slot are kept (the settings\n"
        "\"Backup Interval Minutes\" and \"Backups Kept\" change the two numbers).\n"
        "\n"
        "Options:\n"
        "  --game DIR   the CM2 game folder (default: the one the editor stores)\n"
        "  --slot N     the save slot, 1-based\n"
        "  --no-backup  write without backing the slot up first (for scripts that\n"
        "               keep their own backups)\n"
        "  --help       show this text\n"
        "\n"
        "Exits 0 on success, 1 when the command fails, 2 on wrong usage.\n";
    return text;
}

GameFolder requireGameFolder(const CommandContext& ctx) {
    const std::string folderText = ctx.options.game ? *ctx.options.game : storedSettings().GamePath;
    GameFolder folder;
    if (!checkFolder(folder, normaliseFolder(folderText)))
        throw CommandFailure("'" + folderText + "': Invalid path specified. " + std::string(kInvalidFolderDetail));
    return folder;
}

int requireSlot(const CommandContext& ctx, const GameFolder& folder) {
    if (!ctx.options.slot) throw UsageError("--slot N is required");
    const int slot = *ctx.options.slot;
    if (!slotSelectable(folder, slot))
        throw CommandFailure("slot " + std::to_string(slot) + " is not available (the folder has " +
                             std::to_string(std::min(folder.SlotCount, kSlotButtonCount)) + " usable slots)");
    return slot;
}

void loadSlotOrFail(const CommandContext& ctx, Session& session, int slot) {
    const bool loaded = session.loadSlot(slot);
    // An interrupted change undone is said even when the opening then fails.
    if (!session.RecoveryNotice.empty()) ctx.err << session.RecoveryNotice << '\n';
    if (loaded) return;
    if (!session.LoadError.empty())
        throw CommandFailure("cannot open slot " + std::to_string(slot) + ": " + session.LoadError);
    throw CommandFailure("cannot open slot " + std::to_string(slot) + ": Unable to open file. " +
                         std::string(kUnableToOpenDetail));
}

void holdForWriting(Session& session) {
    if (std::string problem = session.holdWriteLock(); !problem.empty())
        throw CommandFailure(problem + " Nothing was written.");
}

std::unique_ptr<SlotSession> openSlotSession(const CommandContext& ctx) {
    const GameFolder folder = requireGameFolder(ctx);
    const int slot = requireSlot(ctx, folder);
    auto opened = std::make_unique<SlotSession>(storedSettings(), folder.GamePath);
    opened->session.Backups = ctx.backups;
    loadSlotOrFail(ctx, opened->session, slot);
    return opened;
}

std::string backupCommandText(const std::string& command, const std::vector<std::string>& args) {
    constexpr std::size_t kWordsAfterCommand = 3;
    std::string text = command;
    for (std::size_t i = 0; i < args.size() && i < kWordsAfterCommand; ++i) {
        if (args[i].empty() || args[i][0] == '-' || args[i].find('=') != std::string::npos) break;
        text += " " + args[i];
    }
    return text;
}

RecordCommandArgs parseRecordCommand(const std::vector<std::string>& args, std::string_view what,
                                     std::string_view letter) {
    const std::string kind(what);
    if (args.empty()) throw UsageError(kind + " needs a " + kind + " number");
    RecordCommandArgs parsed;
    const std::size_t setAt = args[0] == "set" ? 0 : 1;
    if (args.size() == setAt + 2 && args[setAt] == "set" && args[setAt + 1] == "--list") {
        parsed.List = true;
        return parsed;
    }
    parsed.Setting = args.size() >= 2 && args[1] == "set";
    for (std::size_t i = parsed.Setting ? 2 : 1; i < args.size(); ++i) {
        if (parsed.Setting) {
            if (args[i].find('=') == std::string::npos || parseChange(args[i]).Field.empty())
                throw UsageError("'" + args[i] + "' is not Field=Value, Field+=N or Field-=N");
            parsed.Changes.push_back(args[i]);
        } else if (args[i] == "--json") parsed.Json = true;
        else if (args[i] == "--raw") parsed.Raw = true;
        else throw UsageError("unknown " + kind + " option '" + args[i] + "'");
    }
    if (parsed.Setting && parsed.Changes.empty())
        throw UsageError(kind + " " + std::string(letter) + " set needs at least one Field=Value");
    parsed.Number = parseRecordNumber(args[0], what);
    return parsed;
}

std::int32_t parseRecordNumber(std::string_view text, std::string_view what) {
    const auto number = parseNumber(text, 1000000);
    if (!number || *number < 1)
        throw UsageError("'" + std::string(text) + "' is not a " + std::string(what) + " number (1-based)");
    return static_cast<std::int32_t>(*number);
}

void requireRecordInRange(std::int32_t number, std::size_t count, std::string_view what) {
    if (number < 1 || static_cast<std::size_t>(number) > count)
        throw CommandFailure("there is no " + std::string(what) + " " + std::to_string(number) + " (the slot has " +
                             std::to_string(count) + ")");
}

bool optionValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string& value) {
    const std::string& arg = args[i];
    if (arg == name) {
        if (i + 1 >= args.size()) throw UsageError(name + " needs a value");
        value = args[++i];
        return true;
    }
    if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    return false;
}

std::chrono::duration<double> timeoutValue(const std::string& text) {
    constexpr double kMostSeconds = 1e6;
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || !(seconds > 0) || seconds > kMostSeconds)
        throw UsageError("--timeout needs a number of seconds greater than 0 (e.g. 10 or 0.5), not '" +
                         messageValue(text) + "'");
    return std::chrono::duration<double>(seconds);
}

}  // namespace velmora::cli
