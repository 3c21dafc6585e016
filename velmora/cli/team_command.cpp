// velmora-cli --game DIR --slot N team T [--json] [--raw]
// velmora-cli --game DIR --slot N team T set Field=Value|Field+=N|Field-=N ...
// velmora-cli team set --list
//
// Shows team T (1-based) as the team editor shows it: the record after the
// limits applied when a team is shown (--raw: as stored), in the schema of
// record_columns.hpp. "set" changes it under the editor's rules
// (record_changes.hpp), saves its data block and prints what changed.

#include "cli/cli.hpp"
#include "model/output_tree.hpp"
#include "cli/record_changes.hpp"
#include "model/record_columns.hpp"

namespace velmora::cli {

int runTeam(CommandContext& ctx) {
    const RecordCommandArgs parsed = parseRecordCommand(ctx.args, "team", "T");
    if (parsed.List) {
        ctx.out << settableTeamFields();
        return 0;
    }
    const std::int32_t number = parsed.Number;
    const auto opened = openSlotSession(ctx);
    Session& session = opened->session;
    requireRecordInRange(number, session.TeamIndex.size(), "team");
    if (parsed.Setting) holdForWriting(session);
    if (!session.loadTeam(number)) throw CommandFailure("cannot read team " + std::to_string(number));

    if (!parsed.Setting) {
        const OutputNode node = teamTree(teamRow(session, parsed.Raw ? session.OriginalTeam : session.CurrentTeam, number));
        if (parsed.Json) node.writeJson(ctx.out);
        else node.writeLines(ctx.out);
        return 0;
    }
    const TTeamRecord shown = session.CurrentTeam;
    std::vector<FieldChange> changes;
    for (const std::string& change : parsed.Changes) changes.push_back(parseChange(change));
    setTeamFields(session, changes);
    session.TeamChanged = true;
    if (!session.saveTeam())
        throw CommandFailure("cannot save team " + std::to_string(number) + ": " + session.LastWriteError);
    ctx.out << "saved team " << number << " (" << terminalText(session.CurrentTeam.TeamName) << ")\n";
    writeChanges(ctx.out, "", teamColumns(), teamRow(session, shown, number), teamRow(session, session.CurrentTeam, number));
    return 0;
}

}  // namespace velmora::cli
