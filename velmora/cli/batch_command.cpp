// velmora-cli --game DIR --slot N batch players|teams WHERE Field=Value [Field+=N ...] [--dry-run] [--skip-refused]
//             [--timeout SECONDS]
//
// Applies the same changes to every player (team) for which the WHERE
// expression of `query` holds, each through the rules of `set`
// (model/batch_change.hpp): every record is checked before the first write
// and all are written as one change of the slot. Prints
// "NUMBER<TAB>Field<TAB>before<TAB>after" for each changed field, then how
// many records were written; a record that refuses a change is named on
// standard error with the reason, and refuses the whole batch (exit 1,
// nothing written) unless --skip-refused writes the others. --dry-run
// prints the same and writes nothing. --timeout stops a selection that runs
// past it, as it stops a query.

#include "cli/batch_selection.hpp"
#include "cli/cli.hpp"
#include "model/output_tree.hpp"
#include "cli/record_changes.hpp"
#include "model/batch_change.hpp"

namespace velmora::cli {

namespace {

struct BatchArgs {
    std::string Table;
    std::string Where;
    std::vector<FieldChange> Changes;
    BatchOptions Options;
    std::optional<std::chrono::duration<double>> TimeLimit;  // of the selection
};

BatchArgs parseBatchArgs(const std::vector<std::string>& args) {
    BatchArgs parsed;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string seconds;
        if (optionValue(args, i, "--timeout", seconds)) parsed.TimeLimit = timeoutValue(seconds);
        else if (arg == "--dry-run") parsed.Options.DryRun = true;
        else if (arg == "--skip-refused") parsed.Options.SkipRefused = true;
        else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') throw UsageError("unknown option '" + arg + "'");
        else words.push_back(arg);
    }
    if (words.empty() || (words[0] != "players" && words[0] != "teams"))
        throw UsageError("batch needs 'players' or 'teams'");
    parsed.Table = words[0];
    if (words.size() < 2) throw UsageError("batch needs a WHERE expression (as one word: quote it)");
    parsed.Where = words[1];
    if (words.size() < 3) throw UsageError("batch needs at least one Field=Value change");
    for (std::size_t i = 2; i < words.size(); ++i) {
        FieldChange change = parseChange(words[i]);
        if (words[i].find('=') == std::string::npos || change.Field.empty())
            throw UsageError("'" + messageValue(words[i]) +
                             "' is not a Field=Value, Field+=N or Field-=N change (quote the WHERE expression as one word)");
        parsed.Changes.push_back(std::move(change));
    }
    return parsed;
}

std::string counted(std::size_t n, const std::string& kind) { return std::to_string(n) + " " + kind + (n == 1 ? "" : "s"); }

}  // namespace

int runBatch(CommandContext& ctx) {
    const BatchArgs parsed = parseBatchArgs(ctx.args);
    const bool players = parsed.Table == "players";
    const std::string kind = players ? "player" : "team";
    try {
        if (players) checkPlayerFieldNames(parsed.Changes, isPlayerColumn);
        else checkTeamFieldNames(parsed.Changes, isTeamColumn);
    } catch (const ChangeRefused& e) {
        throw CommandFailure(e.what());
    }
    const auto opened = openSlotSession(ctx);
    Session& session = opened->session;
    // The selection, the checks and the write happen under one hold of the
    // write lock, so no other program changes a record in between.
    if (!parsed.Options.DryRun) holdForWriting(session);
    const std::vector<std::int32_t> numbers = selectByWhere(session, parsed.Table, parsed.Where, parsed.TimeLimit);
    const BatchResult result = players ? changePlayers(session, numbers, parsed.Changes, parsed.Options)
                                       : changeTeams(session, numbers, parsed.Changes, parsed.Options);
    if (result.Outcome == BatchOutcome::Failed) throw CommandFailure(result.Problem + "; nothing was written");
    const bool refusedWhole = result.Outcome == BatchOutcome::Refused ||
                              (parsed.Options.DryRun && !parsed.Options.SkipRefused && !result.Refused.empty());
    // What a refused batch would have written is shown only by a dry run.
    if (result.Outcome != BatchOutcome::Refused)
        for (const BatchRecordChange& r : result.Changed)
            for (const FieldDifference& f : r.Fields)
                ctx.out << r.Number << '\t' << escapeControls(f.Field) << '\t' << escapeControls(f.Before) << '\t'
                        << escapeControls(f.After) << '\n';
    for (const BatchRefusal& r : result.Refused)
        ctx.err << kind << ' ' << r.Number << ": " << escapeControls(r.Reason) << '\n';
    if (refusedWhole) {
        ctx.out.flush();
        throw CommandFailure(std::to_string(result.Refused.size()) + " of " + counted(numbers.size(), kind) +
                             (result.Refused.size() == 1 ? " refuses" : " refuse") +
                             " the changes; nothing was written (--skip-refused writes the others)");
    }
    std::string summary = counted(result.Changed.size(), kind) +
                          (parsed.Options.DryRun ? " to write (dry run: nothing was written)" : " written");
    if (!result.Refused.empty()) summary += ", " + std::to_string(result.Refused.size()) + " refused";
    ctx.out << summary << '\n';
    return 0;
}

}  // namespace velmora::cli
