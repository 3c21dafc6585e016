// brevant-cli: the unit / gold maximiser from the command line.
//   brevant-cli [--units UNITS.db] SAVEFILE
//   brevant-cli import-units UNITS.csv UNITS.db

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/import_units.hpp"
#include "core/places.hpp"
#include "core/unit_table.hpp"
#include "core/walk.hpp"

namespace {

constexpr const char* kUsage =
    "usage: brevant-cli [--units UNITS.db] SAVEFILE\n"
    "       brevant-cli import-units UNITS.csv UNITS.db\n"
    "\n"
    "Raises the gold, troop numbers and unit statistics of the Warhammer: Dark\n"
    "Omen saved game SAVEFILE at the places listed by the unit table tblUnits.\n"
    "The whole table is checked before anything is written: a row that cannot\n"
    "be used, or a saved game too short for it, leaves the file unchanged.\n"
    "\n"
    "  --units UNITS.db  the SQLite file holding tblUnits (default:\n"
    "                    $XDG_DATA_HOME/Brevant/units.db, or\n"
    "                    ~/.local/share/Brevant/units.db; the table chosen in\n"
    "                    the window is never used here)\n"
    "  --help            show this text\n"
    "\n"
    "import-units builds tblUnits in UNITS.db from a CSV file whose heading line\n"
    "names HeroName, Hero, UnitNum, UnitStat and HeroStat; rows keep the file's\n"
    "order, and an earlier tblUnits in UNITS.db is replaced.\n"
    "\n"
    "SAVEFILE, UNITS.db and UNITS.csv must be regular files; a FIFO, a device\n"
    "or a folder is refused.\n"
    "\n"
    "Prints nothing when the saved game was changed and exits 0; prints the\n"
    "reason and exits 1 when it was not (nothing is then written); exits 2 on\n"
    "wrong usage.\n";

int usageError(const std::string& message) {
    std::cerr << "brevant-cli: " << message << "\n" << kUsage;
    return 2;
}

int failed(const brevant::Outcome& outcome) {
    std::cerr << outcome.message << "\n";
    return 1;
}

int importUnits(const std::vector<std::string>& args) {
    if (args.size() != 2) return usageError("import-units needs UNITS.csv and UNITS.db");
    std::size_t rows = 0;
    const brevant::Outcome outcome = brevant::importUnits(args[0], args[1], rows);
    if (!outcome.ok()) return failed(outcome);
    std::cout << brevant::kUnitTableName << " in " << args[1] << " now holds " << rows
              << (rows == 1 ? " row.\n" : " rows.\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "import-units") {
        std::vector<std::string> rest(args.begin() + 1, args.end());
        if (!rest.empty() && rest[0] == "--") rest.erase(rest.begin());
        for (const std::string& arg : rest) {
            if (arg == "--help" || arg == "-h") {
                std::cout << kUsage;
                return 0;
            }
        }
        return importUnits(rest);
    }

    std::string units;
    std::string saveFile;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!onlyFiles && (arg == "--help" || arg == "-h")) {
            std::cout << kUsage;
            return 0;
        }
        if (!onlyFiles && arg == "--units") {
            if (i + 1 >= args.size()) return usageError("--units needs the unit table's file");
            units = args[++i];
        } else if (!onlyFiles && arg.rfind("--units=", 0) == 0) {
            units = arg.substr(8);
        } else if (!onlyFiles && arg == "--") {
            onlyFiles = true;
        } else if (!onlyFiles && arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option '" + arg + "'");
        } else {
            if (!saveFile.empty()) return usageError("only one SAVEFILE may be given");
            saveFile = arg;
        }
    }
    if (saveFile.empty()) return usageError("no SAVEFILE given");
    // The default table, never the one last chosen in the window.
    if (units.empty()) units = brevant::defaultUnitTablePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")).string();

    brevant::UnitTable table;
    if (const brevant::Outcome opened = brevant::openUnitTable(table, units); !opened.ok()) return failed(opened);
    const brevant::Outcome outcome = brevant::maximiseSaveGame(table, saveFile);
    brevant::closeUnitTable(table);
    // An interrupted change undone is said whether or not the walk then succeeds.
    if (!outcome.undone.empty()) std::cerr << outcome.undone << "\n";
    return outcome.ok() ? 0 : failed(outcome);
}
