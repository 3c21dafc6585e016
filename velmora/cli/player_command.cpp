// velmora-cli --game DIR --slot N player P [--json] [--raw]
// velmora-cli --game DIR --slot N player P set Field=Value|Field+=N|Field-=N ...
// velmora-cli player set --list
//
// Shows player P (1-based) as the player editor shows him: the record after
// the limits applied when a player is shown (--raw: as stored), in the
// schema of record_columns.hpp. "set" loads him the same way, applies each
// change under the editor's rules (record_changes.hpp) and saves his data
// block, then prints what changed; a refused change fails before anything
// is written.

#include "cli/cli.hpp"
#include "model/output_tree.hpp"
#include "cli/record_changes.hpp"
#include "model/record_columns.hpp"
#include "model/player_model.hpp"

namespace velmora::cli {

int runPlayer(CommandContext& ctx) {
    const RecordCommandArgs parsed = parseRecordCommand(ctx.args, "player", "P");
    if (parsed.List) {
        ctx.out << settablePlayerFields();
        return 0;
    }
    const std::int32_t number = parsed.Number;
    const auto opened = openSlotSession(ctx);
    Session& session = opened->session;
    requireRecordInRange(number, session.PlayerIndex.size(), "player");
    if (parsed.Setting) holdForWriting(session);
    if (!session.loadPlayer(number)) throw CommandFailure("cannot read player " + std::to_string(number));
    TeamNameCache teams(session.teamNames());

    if (!parsed.Setting) {
        const OutputNode node =
            playerTree(playerRow(session, parsed.Raw ? session.OriginalPlayer : session.CurrentPlayer, number, teams));
        if (parsed.Json) node.writeJson(ctx.out);
        else node.writeLines(ctx.out);
        return 0;
    }
    const TPlayerRecord shown = session.CurrentPlayer;
    std::vector<FieldChange> changes;
    for (const std::string& change : parsed.Changes) changes.push_back(parseChange(change));
    setPlayerFields(session, changes);
    session.PlayerChanged = true;
    if (!session.savePlayer())
        throw CommandFailure("cannot save player " + std::to_string(number) + ": " + session.LastWriteError);
    ctx.out << "saved player " << number << " ("
            << terminalText(fullPlayerName(session.CurrentPlayer.FirstName, session.CurrentPlayer.Surname)) << ")\n";
    writeChanges(ctx.out, "", playerColumns(), playerRow(session, shown, number, teams),
                 playerRow(session, session.CurrentPlayer, number, teams));
    return 0;
}

}  // namespace velmora::cli
