// The commands of velmora-cli. A new command is one line here plus its run
// function.

#include "cli/cli.hpp"

namespace velmora::cli {

namespace {

constexpr Command kCommands[] = {
    {"slots", "--game DIR slots", "list the slots: number, caption and game date, tab-separated", runSlots},
    {"positions", "positions MASK | positions --encode FLAGS",
     "decode a position mask (decimal or 0x-hex), or encode comma-separated flags", runPositions},
    {"player", "--game DIR --slot N player P [--json] [--raw] | player P set Field=Value [Field+=N ...] | player set --list",
     "show player P (1-based) as the editor shows him (--raw: as stored), or change and save him", runPlayer},
    {"team", "--game DIR --slot N team T [--json] [--raw] | team T set Field=Value [Field+=N ...] | team set --list",
     "show team T (1-based) as the editor shows it (--raw: as stored), or change and save it", runTeam},
    {"demo", "demo DIR [--slots K] [--players N] [--teams M] [--seed S]",
     "write a synthetic game folder (defaults: 2 slots, 400 players, 40 teams, seed 1)", runDemo},
    {"search", "--game DIR --slot N search players|teams TEXT",
     "find players (teams) whose names hold one of the comma-separated words of TEXT; prints number<TAB>name",
     runSearch},
    {"recruit",
     "--game DIR --slot N recruit PLAYER TEAM [--yes] [--player-history on|off] [--manager-history on|off] "
     "[--warn-bidding on|off] [--confirm on|off] [--any-player]",
     "move PLAYER from TEAM's short list into its squad as the team editor's Recruit does; questions are answered "
     "No unless --yes; --any-player takes a player who is not on the short list",
     runRecruit},
    {"query", "--game DIR --slot N query SQL [--format table|tsv|csv|json] [--timeout SECONDS]",
     "run one read-only SQL statement over the slot's tables players, teams, squads and transfers; --timeout "
     "stops it (exit 1) once it has run for SECONDS",
     runQuery},
    {"export", "--game DIR --slot N export players|teams --format csv|json [--out FILE]",
     "write a whole table with the columns of query", runExport},
    {"import", "--game DIR --slot N import players|teams FILE.json",
     "apply a list of {\"Number\": N, \"Field\": value, ...} changes with the rules of set; all or nothing",
     runImport},
    {"batch",
     "--game DIR --slot N batch players|teams WHERE Field=Value [Field+=N ...] [--dry-run] [--skip-refused] "
     "[--timeout SECONDS]",
     "apply the changes with the rules of set to every player (team) for which the WHERE expression of query holds; "
     "prints number<TAB>field<TAB>before<TAB>after; all or nothing: a record that refuses them refuses the batch "
     "unless --skip-refused; --dry-run writes nothing; --timeout stops the selection as it stops a query",
     runBatch},
    {"backups", "--game DIR --slot N backups | backups restore ID",
     "list the slot's backups newest first (ID<TAB>date and time<TAB>what it was taken for), or put backup ID back",
     runBackups},
};

}  // namespace

std::span<const Command> commandTable() { return kCommands; }

}  // namespace velmora::cli
