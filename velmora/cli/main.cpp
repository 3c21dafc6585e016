// velmora-cli: the saved-game editor of Championship Manager 2 from the
// command line. See cli.hpp for the command structure and exit codes.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "model/output_tree.hpp"
#include "records/record_files.hpp"

namespace {

using namespace velmora::cli;
using velmora::escapeControls;
using velmora::parseNumber;

int usageError(const std::string& message) {
    std::cerr << "velmora-cli: " << escapeControls(message) << " (try velmora-cli --help)\n";
    return 2;
}

int run(int argc, char** argv) {
    // Output goes through the streams only: unsynchronised, they buffer it
    // (an export writes tens of megabytes).
    std::ios::sync_with_stdio(false);
    CommandContext ctx{{}, {}, std::cout, std::cerr, {}};
    std::string commandName;
    try {
        const std::vector<std::string> words(argv + 1, argv + argc);
        bool optionsEnded = false;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& arg = words[i];
            std::string value;
            if (optionsEnded) {
                ctx.args.push_back(arg);
            } else if (arg == "--") {
                optionsEnded = true;
            } else if (arg == "--help" || arg == "-h") {
                std::cout << usageText();
                return 0;
            } else if (arg == "--no-backup") {
                ctx.options.noBackup = true;
            } else if (optionValue(words, i, "--game", value)) {
                ctx.options.game = value;
            } else if (optionValue(words, i, "--slot", value)) {
                const auto slot = parseNumber(value, 1000000);
                if (!slot || *slot < 1) throw UsageError("--slot needs a slot number from 1");
                ctx.options.slot = static_cast<int>(*slot);
            } else if (commandName.empty()) {
                if (arg.size() > 1 && arg[0] == '-') throw UsageError("unknown option '" + arg + "'");
                commandName = arg;
            } else {
                ctx.args.push_back(arg);
            }
        }
        if (commandName.empty() && !ctx.args.empty()) {
            commandName = ctx.args.front();
            ctx.args.erase(ctx.args.begin());
        }
        if (commandName.empty()) throw UsageError("no command given");
        const auto commands = commandTable();
        const auto command = std::find_if(commands.begin(), commands.end(),
                                          [&](const Command& c) { return c.name == commandName; });
        if (command == commands.end()) throw UsageError("unknown command '" + commandName + "'");
        // Where the slot's backups go is the environment's to say; the core
        // is handed the folder. Without one (no home folder) there are none.
        const std::filesystem::path backupRoot = velmora::backupRootFrom(
            std::getenv("VELMORA_BACKUP_DIR"), std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
        ctx.backups = {ctx.options.noBackup || backupRoot.empty() ? velmora::BackupWhen::Never
                                                                  : velmora::BackupWhen::UnlessRecent,
                       backupRoot, "velmora-cli", backupCommandText(commandName, ctx.args)};
        return command->run(ctx);
    } catch (const UsageError& e) {
        return usageError(e.what());
    } catch (const CommandFailure& e) {
        std::cout.flush();
        std::cerr << "velmora-cli: " << escapeControls(e.what()) << "\n";
        return 1;
    } catch (const velmora::RecordIoError& e) {
        std::cout.flush();
        std::cerr << "velmora-cli: cannot read the record file: " << escapeControls(e.what()) << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "velmora-cli: " << escapeControls(e.what()) << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Output that did not reach its place (a full disk) is a failure, never
    // a success.
    return terminal::finishOutput(std::cout, std::cerr, "velmora-cli", run(argc, argv));
}
