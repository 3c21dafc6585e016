// velmora-cli --game DIR --slot N team T [--json] [--raw]
// velmora-cli --game DIR --slot N team T set Field=Value ...
//
// Shows team T (1-based) as the team editor shows it: the record after the
// limits applied when a team is shown (--raw: as stored). "set" changes it
// within the editor's limits and saves its data block: kits take a colour
// code (e.g. VLRED) or a colour index, this month's finance items their
// stored amount, CurrentBalance the balance the month should end on.

#include <algorithm>
#include <cctype>

#include "cli/cli.hpp"
#include "cli/output_tree.hpp"
#include "model/player_model.hpp"
#include "model/team_model.hpp"
#include "model/value_text.hpp"

namespace velmora::cli {

namespace {

constexpr std::pair<std::string_view, FinanceColumn> kFinanceBlocks[] = {
    {"FinanceMonth", FinanceColumn::ThisMonth},
    {"FinanceSeason", FinanceColumn::ThisSeason},
    {"FinanceLastSeason", FinanceColumn::LastSeason},
};

constexpr std::string_view kKitFields[] = {"HomeShirt", "HomeShorts", "AwayShirt", "AwayShorts"};

OutputNode playerList(Session& session, const std::vector<std::uint16_t>& players) {
    OutputNode list = OutputNode::list();
    for (const std::uint16_t p : players) {
        OutputNode entry = OutputNode::object();
        entry.add("Player", OutputNode::number(p + 1));  // the 1-based number, as the lists carry it
        std::string name;
        if (p < session.PlayerIndex.size()) {
            try {
                const PlayerNames names = session.Files.readPlayerNames(session.PlayerIndex[p]);
                name = formatName(names.FirstName, names.Surname, session.Settings.FormatName);
            } catch (const RecordIoError&) {
                name.clear();
            }
        }
        entry.add("Name", OutputNode::recordText(name));
        list.push(std::move(entry));
    }
    return list;
}

OutputNode teamNode(Session& session, const TTeamRecord& team, std::int32_t number) {
    const TeamData& d = team.Data;
    OutputNode node = OutputNode::object();
    node.add("Number", OutputNode::number(number));
    node.add("TeamName", OutputNode::recordText(team.TeamName));
    node.add("FullName", OutputNode::recordText(team.FullName));
    node.add("City", OutputNode::recordText(team.City));
    node.add("Stadium", OutputNode::recordText(team.Stadium));
    for (const FieldInfo& f : teamFields()) node.add(std::string(f.Name), OutputNode::number(readField(d, f)));
    for (const std::string_view kit : kKitFields) {
        const FieldInfo* f = findField(teamFields(), kit);
        const int index = colourIndex(static_cast<std::uint16_t>(readField(d, *f)));
        node.add(std::string(kit) + "Colour", OutputNode::text(colourCode(index)));
    }
    const int hs = colourIndex(get(d, TeamField::HomeShirt)), ht = colourIndex(get(d, TeamField::HomeShorts));
    const int as = colourIndex(get(d, TeamField::AwayShirt)), at = colourIndex(get(d, TeamField::AwayShorts));
    node.add("HomeKit", OutputNode::text(kitText(hs, ht)));
    node.add("HomeKitHint", OutputNode::text(kitHint(hs, ht)));
    node.add("AwayKit", OutputNode::text(kitText(as, at)));
    node.add("AwayKitHint", OutputNode::text(kitHint(as, at)));
    for (const auto& [name, column] : kFinanceBlocks) {
        OutputNode& block = node.add(std::string(name), OutputNode::object());
        for (const FinanceRow& row : financeRows())
            block.add(std::string(row.Caption), OutputNode::number(get(d, financeItem(column, row.Item))));
    }
    node.add("CurrentBalance", OutputNode::number(currentBalance(team)));
    node.add("CurrentBalanceText", OutputNode::recordText(poundsText(currentBalance(team))));
    node.add("Squad", playerList(session, squadEntries(team)));
    OutputNode& selection = node.add("Selection", OutputNode::list());
    for (std::size_t k = 0; k < TeamField::SelectionSlots; ++k) selection.push(OutputNode::number(get(d, selectionEntry(k))));
    node.add("ShortList", playerList(session, shortListEntries(team)));
    return node;
}

std::string squeezed(std::string_view name) {
    std::string out;
    for (const char c : name)
        if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A kit colour by its code (any case) or its index; the reserved colours
// are never chosen by the editor.
std::uint16_t kitValue(const std::string& assignment, const std::string& value) {
    int index = -1;
    if (const auto n = parseSigned(value)) {
        index = static_cast<int>(std::clamp<std::int64_t>(*n, -1, kColourCount));
    } else {
        for (int i = 0; i < kColourCount; ++i)
            if (squeezed(colourCode(i)) == squeezed(value)) index = i;
    }
    if (index < 0 || index >= kColourCount || index == 3 || index == 4)
        refuse(assignment, "not a colour code or index (0..54 without 3 and 4)");
    return static_cast<std::uint16_t>(kColourBase + index);
}

void applyTeamChange(TTeamRecord& team, const std::string& assignment) {
    TeamData& d = team.Data;
    const auto eq = assignment.find('=');
    const std::string name = assignment.substr(0, eq);
    const std::string value = assignment.substr(eq + 1);

    if (name == "CurrentBalance") {
        const auto v = numberValue(assignment, value);
        checkRange(assignment, v, kBalanceMin, kBalanceMax);
        if (!setCurrentBalance(team, v)) refuse(assignment, "the balance does not fit this month's figures");
        return;
    }
    if (std::find(std::begin(kKitFields), std::end(kKitFields), name) != std::end(kKitFields)) {
        writeField(d, *findField(teamFields(), name), kitValue(assignment, value));
        return;
    }
    if (const FieldInfo* f = findField(teamFields(), name)) {
        if (!f->Editable) refuse(assignment, name + " is not edited by the editor");
        const auto v = numberValue(assignment, value);
        checkRange(assignment, v, f->Min, f->Max);
        writeField(d, *f, v);
        return;
    }
    // This month's items: "FinanceMonth.Ticket Sales" or "TicketSales".
    std::string item = name;
    if (item.rfind("FinanceMonth.", 0) == 0) item = item.substr(13);
    for (const FinanceRow& row : financeRows())
        if (squeezed(row.Caption) == squeezed(item)) {
            const auto v = numberValue(assignment, value);
            checkRange(assignment, v, row.Min, row.Max);
            set(d, financeItem(FinanceColumn::ThisMonth, row.Item), static_cast<std::int32_t>(v));
            return;
        }
    if (name.rfind("FinanceSeason.", 0) == 0 || name.rfind("FinanceLastSeason.", 0) == 0)
        refuse(assignment, "only this month's figures are edited");
    refuse(assignment, "unknown field");
}

}  // namespace

int runTeam(CommandContext& ctx) {
    const RecordCommandArgs parsed = parseRecordCommand(ctx.args, "team", "T");
    const std::int32_t number = parsed.Number;
    const auto opened = openSlotSession(ctx);
    Session& session = opened->session;
    requireRecordInRange(number, session.TeamIndex.size(), "team");
    if (!session.loadTeam(number)) throw CommandFailure("cannot read team " + std::to_string(number));

    if (!parsed.Setting) {
        const OutputNode node = teamNode(session, parsed.Raw ? session.OriginalTeam : session.CurrentTeam, number);
        if (parsed.Json) node.writeJson(ctx.out);
        else node.writeLines(ctx.out);
        return 0;
    }
    TTeamRecord edited = session.CurrentTeam;
    for (const std::string& change : parsed.Changes) applyTeamChange(edited, change);
    session.CurrentTeam = edited;
    session.TeamChanged = true;
    if (!session.saveTeam())
        throw CommandFailure("cannot save team " + std::to_string(number) + ": " + session.Files.lastWriteError());
    ctx.out << "saved team " << number << " (" << terminalText(session.CurrentTeam.TeamName) << ")\n";
    return 0;
}

}  // namespace velmora::cli
