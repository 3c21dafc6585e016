// quillet-cli: the seven stats of a Fallout character file from the command
// line.
//   quillet-cli FILE                  prints the stats
//   quillet-cli FILE Name=Value ...   sets some stats and writes all seven

#include <array>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "core/stat_patch.hpp"

namespace {

constexpr const char* kUsage =
    "usage: quillet-cli FILE [Name=Value ...]\n"
    "\n"
    "Shows or sets the seven primary stats of the Fallout character file FILE\n"
    "(*.GCD).\n"
    "\n"
    "  quillet-cli FILE                 print the stats, one Name=Value a line,\n"
    "                                   Strength first and Luck last\n"
    "  quillet-cli FILE Name=Value ...  set the named stats and write all seven\n"
    "                                   (the others as read from the file)\n"
    "  --help                           show this text\n"
    "\n"
    "Names: Strength, Perception, Endurance, Charisma, Intelligence, Agility,\n"
    "Luck. A value is a whole number from 0 to 255. Every value is checked\n"
    "before the file is touched; only the seven stat bytes are ever written.\n"
    "\n"
    "FILE must be a regular file; a FIFO, a device or a folder is refused.\n"
    "\n"
    "Exits 0 on success, 1 when a value or name is wrong or the file cannot be\n"
    "read or written (nothing is then written), 2 on wrong usage.\n";

int usageError(const std::string& message) {
    std::cerr << "quillet-cli: " << message << "\n" << kUsage;
    return 2;
}

int failure(const std::string& message) {
    std::cerr << "quillet-cli: " << message << "\n";
    return 1;
}

std::string statNames() {
    std::string names;
    for (const auto& row : quillet::kStatTable) {
        if (!names.empty()) names += ", ";
        names += row.name;
    }
    return names;
}

// Says on standard error that an interrupted change was undone before the
// file was read.
void tellUndone(const quillet::FileOutcome& outcome) {
    if (!outcome.undone.empty()) std::cerr << outcome.undone << '\n';
}

struct Setting {
    std::string name;
    std::string value;
};

}  // namespace

int main(int argc, char** argv) {
    std::optional<std::string> file;
    std::vector<Setting> settings;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            std::cout << kUsage;
            return 0;
        }
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') return usageError("unknown option '" + arg + "'");
        if (!file) {
            file = arg;
            continue;
        }
        const auto equals = arg.find('=');
        if (equals == std::string::npos) return usageError("'" + arg + "' is not of the form Name=Value");
        settings.push_back({arg.substr(0, equals), arg.substr(equals + 1)});
    }
    if (!file) return usageError("no FILE given");

    // Every name and value is checked before the file is opened.
    quillet::StatChanges wanted{};
    for (const Setting& setting : settings) {
        const auto row = quillet::rowNamed(setting.name);
        if (!row) return failure("unknown stat '" + setting.name + "'; the stats are " + statNames() + ".\nNothing was written.");
        if (wanted[*row]) return usageError(setting.name + " is given more than once");
        const auto stat = quillet::parseStatText(setting.value);
        if (!stat) return failure(quillet::badStatMessage(*row, setting.value));
        wanted[*row] = stat;
    }

    // Printing only looks at the file, so a file that cannot be written can
    // still be shown; setting stats needs it open for writing too.
    const auto access = settings.empty() ? quillet::ReadAccess::ReadOnly : quillet::ReadAccess::ReadWrite;
    const quillet::FileOutcome read = quillet::readStats(*file, access);
    tellUndone(read);
    if (!read.ok()) return failure(quillet::loadFailureMessage(read, *file, access));

    if (settings.empty()) {
        for (std::size_t row = 0; row < quillet::kStatCount; ++row) {
            std::cout << quillet::kStatTable[row].name << '=' << quillet::statText(read.stats[row]) << '\n';
        }
        return 0;
    }

    // The stats not named keep what the file holds when they are written.
    const quillet::FileOutcome written = quillet::changeStats(*file, wanted);
    tellUndone(written);
    if (!written.ok()) return failure(quillet::saveFailureMessage(written, *file));
    std::cout << quillet::kHackedText << '\n';
    return 0;
}
