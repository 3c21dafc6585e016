// velmora-cli --game DIR --slot N search players|teams TEXT: every match in
// file order as "number<TAB>list line" (players by the name format of the
// settings, teams by their full name). Exits 1 with "Not Found." when
// nothing matched. Words after TEXT are joined to it with spaces, so an
// unquoted "smith, jones" works too.

#include <iostream>

#include "cli/cli.hpp"
#include "model/output_tree.hpp"
#include "model/search.hpp"

namespace velmora::cli {

namespace {

// Passes the "Search Error" warning on to standard error.
class TerminalSearchObserver : public SearchObserver {
public:
    explicit TerminalSearchObserver(std::ostream& err) : err_(err) {}
    void searchError(const std::string& title, const std::string& text) override {
        err_ << "velmora-cli: " << terminalText(title) << ": " << terminalMessage(text, kSearchErrorText) << '\n';
    }

private:
    std::ostream& err_;
};

}  // namespace

int runSearch(CommandContext& ctx) {
    if (ctx.args.empty()) throw UsageError("search needs 'players' or 'teams' and a text");
    const std::string& kind = ctx.args[0];
    if (kind != "players" && kind != "teams") throw UsageError("search players TEXT or search teams TEXT");
    if (ctx.args.size() < 2) throw UsageError("search " + kind + " needs a text");
    std::string text = ctx.args[1];
    for (std::size_t i = 2; i < ctx.args.size(); ++i) text += " " + ctx.args[i];

    const auto opened = openSlotSession(ctx);
    Session* session = &opened->session;
    const int formatName = opened->settings.FormatName;
    TerminalSearchObserver observer(ctx.err);
    bool found = false;
    if (kind == "players") {
        PlayerResultList results;
        found = searchPlayers(*session, text, results, observer);
        for (const PlayerResult& r : results.entries())
            ctx.out << r.Number << '\t' << terminalText(playerListLine(r, formatName)) << '\n';
    } else {
        TeamResultList results;
        found = searchTeams(*session, text, results, observer);
        for (const TeamResult& r : results.entries()) ctx.out << r.Number << '\t' << terminalText(teamListLine(r)) << '\n';
    }
    if (!found) throw CommandFailure(std::string(kNotFoundText.substr(0, kNotFoundText.find('\r'))));
    return 0;
}

}  // namespace velmora::cli
