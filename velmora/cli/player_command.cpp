// velmora-cli --game DIR --slot N player P [--json] [--raw]
// velmora-cli --game DIR --slot N player P set Field=Value ...
//
// Shows player P (1-based) as the player editor shows him: the record after
// the limits applied when a player is shown (--raw: as stored). "set" loads
// him the same way, applies each change within the editor's limits and
// saves his data block; a change outside them, or a field the editor does
// not edit, fails before anything is written.

#include <algorithm>
#include <cctype>

#include "cli/cli.hpp"
#include "cli/output_tree.hpp"
#include "model/player_model.hpp"
#include "model/value_text.hpp"
#include "records/positions.hpp"

namespace velmora::cli {

namespace {

OutputNode contractNode(const PlayerData& data, std::size_t base) {
    OutputNode node = OutputNode::object();
    for (const FieldInfo& f : contractFields()) {
        FieldInfo at = f;
        at.Offset += base;
        node.add(std::string(f.Name), OutputNode::number(readField(data, at)));
    }
    OutputNode& bonuses = node.add("Bonuses", OutputNode::object());
    for (std::size_t i = 0; i < bonusCaptions().size(); ++i)
        bonuses.add(std::string(bonusCaptions()[i]), OutputNode::boolean(data[base + ContractField::Bonuses + i] != 0));
    OutputNode& clauses = node.add("Clauses", OutputNode::object());
    for (std::size_t i = 0; i < clauseCaptions().size(); ++i)
        clauses.add(std::string(clauseCaptions()[i]), OutputNode::boolean(data[base + ContractField::Clauses + i] != 0));
    return node;
}

OutputNode statNode(const PlayerData& data, std::size_t base) {
    OutputNode node = OutputNode::object();
    for (const FieldInfo& f : statLineFields()) {
        FieldInfo at = f;
        at.Offset += base;
        node.add(std::string(f.Name), OutputNode::number(readField(data, at)));
    }
    node.add("AverageRating", OutputNode::text(averageRating(readStatLine(data, base))));
    return node;
}

constexpr std::pair<std::string_view, std::size_t> kStatLines[] = {
    {"DomesticStats", PlayerField::DomesticStats},
    {"RegionalStats", PlayerField::RegionalStats},
    {"InternationalStats", PlayerField::InternationalStats},
};

OutputNode playerNode(Session& session, const TPlayerRecord& player, std::int32_t number) {
    const PlayerData& d = player.Data;
    OutputNode node = OutputNode::object();
    node.add("Number", OutputNode::number(number));
    node.add("FirstName", OutputNode::recordText(player.FirstName));
    node.add("Surname", OutputNode::recordText(player.Surname));
    for (const FieldInfo& f : playerFields()) {
        node.add(std::string(f.Name), OutputNode::number(readField(d, f)));
        if (f.Name == "BirthYear") {
            node.add("Positions", OutputNode::number(positionsMask(d)));
            node.add("PositionFlags", OutputNode::text(positionFlagList(decodePositions(positionsMask(d)).Flags)));
        }
    }
    node.add("Contract", contractNode(d, PlayerField::Contract));
    node.add("PreviousContract", contractNode(d, PlayerField::PreviousContract));
    OutputNode& skillNode = node.add("Skills", OutputNode::object());
    const bool keeper = isGoalkeeper(d);
    for (const SkillInfo& s : skills())
        skillNode.add(std::string(skillCaption(s, keeper)), OutputNode::number(d[s.Offset]));
    for (const auto& [name, base] : kStatLines) node.add(std::string(name), statNode(d, base));
    OutputNode& form = node.add("FormHistory", OutputNode::list());
    for (std::size_t k = 0; k < PlayerField::FormHistoryCount; ++k) form.push(OutputNode::number(formRating(d, k)));

    const TeamNameLookup teams = session.teamNames();
    node.add("Age", OutputNode::number(playerAge(d, session.gameDay())));
    node.add("PositionText", OutputNode::text(decodePositions(positionsMask(d)).Text));
    node.add("AskingPriceText", OutputNode::recordText(askingPriceText(player)));
    node.add("TransferStatusText", OutputNode::text(std::string(transferStatusText(get(d, PlayerField::TransferStatus)))));
    node.add("WagesText", OutputNode::recordText(wagesText(d)));
    node.add("ConditionText", OutputNode::text(conditionText(player)));
    node.add("MoraleText", OutputNode::text(std::string(moraleText(moraleBand(get(d, PlayerField::Morale))))));
    node.add("FormText", OutputNode::text(std::string(formText(formBand(get(d, PlayerField::Form))))));
    node.add("Club", OutputNode::recordText(teamLabel(teams, get(d, PlayerField::ClubTeam))));
    node.add("Nation", OutputNode::recordText(teamLabel(teams, get(d, PlayerField::NationTeam))));
    node.add("OnLoanTo", OutputNode::recordText(loanText(d, teams)));
    return node;
}

// Skill captions match with or without their leading '*', ignoring case.
std::string looseName(std::string_view name) {
    std::string out;
    for (const char c : name)
        if (c != '*' && c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A year given in full (1975) or as stored (75), within full years lo..hi;
// returns the stored value.
std::int64_t yearValue(const std::string& assignment, std::string_view text, YearRange range) {
    std::int64_t v = numberValue(assignment, text);
    if (v < 1900) v += 1900;
    checkRange(assignment, v, range.First, range.Last);
    return v - 1900;
}

// Applies one Field=Value to the shown player. Day limits and the rating
// total are checked once every change is in (see checkWhole).
void applyPlayerChange(PlayerData& d, const std::string& assignment, GameDay game) {
    const auto eq = assignment.find('=');
    const std::string name = assignment.substr(0, eq);
    const std::string value = assignment.substr(eq + 1);

    if (name == "Positions") {
        auto flags = parsePositionFlags(value);
        if (!flags) refuse(assignment, "unknown position flag");
        setPositionsMask(d, encodePositions(*flags));
        return;
    }
    if (name == "Condition") {
        const auto v = numberValue(assignment, value);
        checkRange(assignment, v, 0, 100);
        setCondition(d, static_cast<int>(v));
        return;
    }
    if (const FieldInfo* f = findField(playerFields(), name)) {
        if (!f->Editable) refuse(assignment, name + " is not edited by the editor");
        std::int64_t v = 0;
        if (name == "BirthYear") v = yearValue(assignment, value, birthYearRange(game));
        else {
            v = numberValue(assignment, value);
            checkRange(assignment, v, f->Min, f->Max);
        }
        if (name == "TransferStatus" && v == kOnFreeTransfer) refuse(assignment, "a free transfer is not chosen in the editor");
        writeField(d, *f, v);
        return;
    }
    if (name.rfind("Contract.", 0) == 0) {
        const std::string sub = name.substr(9);
        auto flagList = [&](std::string_view prefix, std::span<const std::string_view> captions, std::size_t first) {
            if (sub.rfind(prefix, 0) != 0) return false;
            const std::string caption = sub.substr(prefix.size());
            for (std::size_t i = 0; i < captions.size(); ++i)
                if (looseName(captions[i]) == looseName(caption)) {
                    const auto v = numberValue(assignment, value);
                    checkRange(assignment, v, 0, 1);
                    d[PlayerField::Contract + first + i] = static_cast<std::uint8_t>(v);
                    return true;
                }
            refuse(assignment, "unknown field");
        };
        if (flagList("Bonuses.", bonusCaptions(), ContractField::Bonuses)) return;
        if (flagList("Clauses.", clauseCaptions(), ContractField::Clauses)) return;
        if (const FieldInfo* f = findField(contractFields(), sub)) {
            if (!f->Editable) refuse(assignment, name + " is not edited by the editor");
            FieldInfo at = *f;
            at.Offset += PlayerField::Contract;
            std::int64_t v = 0;
            if (sub == "ExpiryYear") v = yearValue(assignment, value, expiryYearRange(game));
            else {
                v = numberValue(assignment, value);
                checkRange(assignment, v, f->Min, f->Max);
            }
            writeField(d, at, v);
            return;
        }
        refuse(assignment, "unknown field");
    }
    if (name.rfind("Skills.", 0) == 0) {
        const std::string caption = looseName(name.substr(7));
        for (const SkillInfo& s : skills())
            if (looseName(s.Caption) == caption || looseName(s.GoalkeeperCaption) == caption) {
                const auto v = numberValue(assignment, value);
                checkRange(assignment, v, 0, kSkillMax);
                d[s.Offset] = static_cast<std::uint8_t>(v);
                return;
            }
        refuse(assignment, "unknown skill");
    }
    for (const auto& [line, base] : kStatLines) {
        const std::string prefix = std::string(line) + ".";
        if (name.rfind(prefix, 0) != 0) continue;
        const FieldInfo* f = findField(statLineFields(), name.substr(prefix.size()));
        if (!f) refuse(assignment, "unknown field");
        FieldInfo at = *f;
        at.Offset += base;
        const auto v = numberValue(assignment, value);
        checkRange(assignment, v, f->Min, f->Max);  // RatingTotal is checked against Apps at the end
        writeField(d, at, v);
        return;
    }
    refuse(assignment, "unknown field");
}

// The limits that depend on more than one field.
void checkWhole(const PlayerData& d) {
    if (get(d, PlayerField::BirthDay) > monthLength(get(d, PlayerField::BirthMonth), get(d, PlayerField::BirthYear)))
        throw CommandFailure("BirthDay is beyond the length of the birth month; nothing was written");
    if (get(d, PlayerField::ExpiryDay) > monthLength(get(d, PlayerField::ExpiryMonth), get(d, PlayerField::ExpiryYear)))
        throw CommandFailure("Contract.ExpiryDay is beyond the length of the expiry month; nothing was written");
    for (const auto& [line, base] : kStatLines) {
        const TStatLine s = readStatLine(d, base);
        if (s.Apps > 0 && (s.RatingTotal < 1 || s.RatingTotal > 10 * s.Apps))
            throw CommandFailure(std::string(line) + ".RatingTotal " + std::to_string(s.RatingTotal) + " is outside 1.." +
                                 std::to_string(10 * s.Apps) + "; nothing was written");
    }
}

}  // namespace

int runPlayer(CommandContext& ctx) {
    const RecordCommandArgs parsed = parseRecordCommand(ctx.args, "player", "P");
    const std::int32_t number = parsed.Number;
    const auto opened = openSlotSession(ctx);
    Session& session = opened->session;
    requireRecordInRange(number, session.PlayerIndex.size(), "player");
    if (!session.loadPlayer(number)) throw CommandFailure("cannot read player " + std::to_string(number));

    if (!parsed.Setting) {
        const OutputNode node = playerNode(session, parsed.Raw ? session.OriginalPlayer : session.CurrentPlayer, number);
        if (parsed.Json) node.writeJson(ctx.out);
        else node.writeLines(ctx.out);
        return 0;
    }
    PlayerData edited = session.CurrentPlayer.Data;
    for (const std::string& change : parsed.Changes) applyPlayerChange(edited, change, session.gameDay());
    checkWhole(edited);
    session.CurrentPlayer.Data = edited;
    session.PlayerChanged = true;
    if (!session.savePlayer())
        throw CommandFailure("cannot save player " + std::to_string(number) + ": " + session.Files.lastWriteError());
    ctx.out << "saved player " << number << " ("
            << terminalText(fullPlayerName(session.CurrentPlayer.FirstName, session.CurrentPlayer.Surname)) << ")\n";
    return 0;
}

}  // namespace velmora::cli
