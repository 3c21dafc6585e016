// velmora-cli --game DIR --slot N recruit PLAYER TEAM [--yes] [options]:
// recruits player PLAYER into team TEAM (both 1-based) as the team editor
// does. A question the editor would ask is printed (title, then text) and
// answered Yes with --yes, otherwise No, which ends the command with nothing
// changed. Then each processing line is printed with "done", "failed" or
// "skipped". Exits 0 when no step failed. A record that cannot be read stops
// the recruitment with nothing written; a write that fails puts back what was
// written before it. The editor recruits only from the team's short list,
// so a player who is not on it is refused unless --any-player is given.

#include <algorithm>
#include <string>

#include "cli/cli.hpp"
#include "model/output_tree.hpp"
#include "model/recruitment.hpp"
#include "model/team_model.hpp"

namespace velmora::cli {

namespace {

bool onOff(const std::string& option, const std::string& value) {
    if (value == "on") return true;
    if (value == "off") return false;
    throw UsageError(option + " takes on or off, not '" + value + "'");
}

std::string_view stateWord(LineState state) {
    switch (state) {
        case LineState::Succeeded: return "done";
        case LineState::Failed: return "failed";
        default: return "skipped";
    }
}

}  // namespace

int runRecruit(CommandContext& ctx) {
    TSettings settings = storedSettings();
    bool yes = false;
    bool anyPlayer = false;
    std::vector<std::string> numbers;
    const auto& args = ctx.args;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto flag = [&](SetupFlag f) {
            if (i + 1 >= args.size()) throw UsageError(arg + " needs on or off");
            settings.setFlag(f, onOff(arg, args[++i]));
        };
        if (arg == "--yes") yes = true;
        else if (arg == "--any-player") anyPlayer = true;
        else if (arg == "--player-history") flag(SetupFlag::UpdatePlayerHistory);
        else if (arg == "--manager-history") flag(SetupFlag::UpdateManagerHistory);
        else if (arg == "--warn-bidding") flag(SetupFlag::WarnIfBidding);
        else if (arg == "--confirm") flag(SetupFlag::ConfirmRecruitment);
        else if (arg.size() > 1 && arg[0] == '-') throw UsageError("unknown recruit option '" + arg + "'");
        else numbers.push_back(arg);
    }
    if (numbers.size() != 2) throw UsageError("recruit needs a player number and a team number");
    const auto playerNo = parseNumber(numbers[0], 65535);
    const auto teamNo = parseNumber(numbers[1], 65535);
    if (!playerNo || *playerNo < 1) throw UsageError("'" + numbers[0] + "' is not a player number (from 1)");
    if (!teamNo || *teamNo < 1) throw UsageError("'" + numbers[1] + "' is not a team number (from 1)");

    const auto session = openSlotSession(ctx, settings);
    if (*playerNo > session->PlayerIndex.size())
        throw CommandFailure("there is no player " + numbers[0] + " (the slot has " +
                             std::to_string(session->PlayerIndex.size()) + ")");
    if (*teamNo > session->TeamIndex.size())
        throw CommandFailure("there is no team " + numbers[1] + " (the slot has " +
                             std::to_string(session->TeamIndex.size()) + ")");

    if (!anyPlayer) {
        const auto team = static_cast<std::int32_t>(*teamNo);
        if (!session->loadTeam(team)) throw CommandFailure("cannot read team " + numbers[1]);
        const auto list = shortListEntries(session->CurrentTeam);
        if (std::find(list.begin(), list.end(), static_cast<std::uint16_t>(*playerNo - 1)) == list.end())
            throw CommandFailure("player " + numbers[0] + " is not on the short list of team " + numbers[1] + " (" +
                                 terminalText(session->CurrentTeam.TeamName) +
                                 "); the editor recruits only from it (--any-player recruits him anyway)");
    }
    bool refused = false;
    const RecruitAsk ask = [&](const RecruitQuestion& q) {
        const std::string_view pattern =
            q.Type == RecruitQuestion::Kind::BiddingWarning ? kInBidText : kRecruitText;
        ctx.out << terminalText(q.Title) << '\n' << terminalMessage(q.Text, pattern) << '\n';
        ctx.out << (yes ? "Yes" : "No") << '\n';
        refused = !yes;
        return yes;
    };
    RecruitObserver quiet;
    const RecruitOutcome outcome = recruitPlayer(*session, static_cast<std::uint16_t>(*playerNo - 1),
                                                 static_cast<std::uint16_t>(*teamNo - 1), ask, quiet);
    if (!outcome.Ran) {
        throw CommandFailure(refused ? "recruitment not done: the question was answered No (use --yes)"
                                     : "recruitment not done");
    }
    bool failed = false;
    for (std::size_t i = 0; i < kRecruitLineCount; ++i) {
        const auto line = static_cast<RecruitLine>(i);
        ctx.out << recruitLineCaption(line) << '\t' << stateWord(outcome.state(line)) << '\n';
        failed = failed || outcome.state(line) == LineState::Failed;
    }
    if (outcome.RolledBack) {
        if (outcome.NotRestored.empty())
            throw CommandFailure("a write failed" + (outcome.Problem.empty() ? "" : " (" + outcome.Problem + ")") +
                                 "; the records written before it were put back as they were");
        std::string left;
        for (const std::string& r : outcome.NotRestored) left += (left.empty() ? "" : ", ") + r;
        throw CommandFailure("a write failed and these records could not be put back as they were: " + left);
    }
    if (failed && outcome.state(RecruitLine::Teams) != LineState::Succeeded)
        throw CommandFailure("the recruitment was not done: " +
                             (outcome.Problem.empty() ? std::string("a record it needs could not be read")
                                                      : outcome.Problem));
    if (failed) throw CommandFailure("the name dictionary could not be loaded; the managers' histories were not updated");
    return 0;
}

}  // namespace velmora::cli
