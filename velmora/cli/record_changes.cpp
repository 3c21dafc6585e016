#include "cli/record_changes.hpp"

#include <algorithm>
#include <functional>
#include <set>
#include <unordered_map>

#include "cli/cli.hpp"
#include "model/record_columns.hpp"
#include "model/player_model.hpp"
#include "model/team_model.hpp"
#include "records/positions.hpp"

namespace velmora::cli {

namespace {

// The record a change works on and what earlier changes named.
struct PlayerEdit {
    TPlayerRecord& Current;
    const TPlayerRecord& Original;
    GameDay Game;
    std::set<std::string> Named;  // loose keys of the fields changed so far
};

using PlayerApply = std::function<void(PlayerEdit&, const FieldChange&)>;
using TeamApply = std::function<void(TTeamRecord&, const FieldChange&)>;

template <typename Apply>
struct Setter {
    std::string Name;   // as `set --list` shows it
    std::string Range;  // the accepted values and the rule
    Apply Run;
};

std::int64_t number(const FieldChange& c) { return numberValue(changeText(c), c.Value); }

std::int64_t numberIn(const FieldChange& c, std::int64_t lo, std::int64_t hi) {
    const std::int64_t v = number(c);
    checkRange(changeText(c), v, lo, hi);
    return v;
}

std::string range(std::int64_t lo, std::int64_t hi) { return std::to_string(lo) + ".." + std::to_string(hi); }

// A yes/no: 1, 0, true, false, yes, no.
bool flagValue(const FieldChange& c) {
    const std::string v = looseKey(c.Value);
    if (v == "1" || v == "true" || v == "yes") return true;
    if (v == "0" || v == "false" || v == "no") return false;
    refuse(changeText(c), "'" + messageValue(c.Value) + "' is not 1 or 0");
}

std::string bandWords(std::string_view (*word)(int)) {
    std::string words;
    for (int b = 0; b < kBandCount; ++b) words += (b ? ", " : "") + std::string(word(b));
    return words;
}

// A band chosen by its word ("Very Good") or, for a number, the band the
// value lies in.
int bandValue(const FieldChange& c, std::string_view (*word)(int), int (*bandOf)(int), std::int64_t max) {
    for (int b = 0; b < kBandCount; ++b)
        if (looseKey(word(b)) == looseKey(c.Value)) return b;
    if (!parseSigned(c.Value)) refuse(changeText(c), "'" + messageValue(c.Value) + "' is not one of " + bandWords(word) + " or a number");
    return bandOf(static_cast<int>(numberIn(c, 0, max)));
}


bool freeTransfer(const PlayerEdit& e) { return get(e.Current.Data, PlayerField::TransferStatus) == kOnFreeTransfer; }

std::vector<Setter<PlayerApply>> buildPlayerSetters() {
    std::vector<Setter<PlayerApply>> setters;
    auto add = [&](std::string name, std::string rangeText, PlayerApply run) {
        setters.push_back({std::move(name), std::move(rangeText), std::move(run)});
    };
    // Plain numbers within the editor's limits.
    auto plain = [&](std::string name, const FieldInfo& f) {
        add(std::move(name), range(f.Min, f.Max),
            [f](PlayerEdit& e, const FieldChange& c) { writeField(e.Current.Data, f, numberIn(c, f.Min, f.Max)); });
    };
    for (const char* name : {"IntCaps", "IntGoals", "Happiness", "Ability", "Potential", "Reputation", "Talent",
                             "DomesticBans", "RegionalBans", "InternationalBans", "DisciplinePoints"})
        plain(name, *findField(playerFields(), name));
    add("BirthDay", "1..31, at most the days of the birth month", [](PlayerEdit& e, const FieldChange& c) {
        set(e.Current.Data, PlayerField::BirthDay, static_cast<std::uint8_t>(numberIn(c, 1, 31)));
    });
    add("BirthMonth", "1..12 (the day follows the month's length)", [](PlayerEdit& e, const FieldChange& c) {
        set(e.Current.Data, PlayerField::BirthMonth, static_cast<std::uint8_t>(numberIn(c, 1, 12)));
    });
    add("BirthYear", "full years, 1950..game year - 17", [](PlayerEdit& e, const FieldChange& c) {
        const YearRange years = birthYearRange(e.Game);
        set(e.Current.Data, PlayerField::BirthYear, storedYear(static_cast<int>(numberIn(c, years.First, years.Last))));
    });
    add("Positions", "flags (Goalkeeper, Sweeper, Defender, Anchor, Midfielder, Support, Attacker, Left, Right, "
                     "Central), comma-separated, or a mask",
        [](PlayerEdit& e, const FieldChange& c) {
            std::optional<TPositionFlags> flags = parsePositionFlags(c.Value);
            if (!flags) {
                const auto n = parseNumber(c.Value, 0xFFFFFF);
                if (!n) refuse(changeText(c), "unknown position flag");
                flags = decodePositions(static_cast<std::uint32_t>(*n)).Flags;
            }
            const std::uint32_t mask = encodePositions(*flags);
            setPositionsMask(e.Current.Data, mask);
        });
    add("AskingPrice",
        range(0, kAskingPriceMax) + ", put on the money cell's grid (12345 is stored as 10000); not on a free transfer",
        [](PlayerEdit& e, const FieldChange& c) {
            if (freeTransfer(e)) refuse(changeText(c), "the asking price of a player on a free transfer is not edited");
            set(e.Current.Data, PlayerField::AskingPrice, moneyText(numberIn(c, 0, kAskingPriceMax)).Stored);
        });
    add("TransferStatus", "0..5 except 4 (on a free transfer); not on a free transfer",
        [](PlayerEdit& e, const FieldChange& c) {
            if (freeTransfer(e)) refuse(changeText(c), "the status of a player on a free transfer is not edited");
            const auto v = numberIn(c, 0, kTransferStatusMax);
            if (v == kOnFreeTransfer) refuse(changeText(c), "a free transfer is not chosen in the editor");
            set(e.Current.Data, PlayerField::TransferStatus, static_cast<std::uint8_t>(v));
        });
    const PlayerApply morale = [](PlayerEdit& e, const FieldChange& c) {
        chooseMoraleBand(e.Current.Data, e.Original.Data, bandValue(c, moraleText, moraleBand, kSkillMax));
    };
    const std::string moraleRule = "a band (" + bandWords(moraleText) +
                                   ") or a value 0..20 for its band; stores the band's top value (3, 7, 11, 15, 19, "
                                   "20), or the value as read when that is in the band";
    add("Morale", moraleRule, morale);
    add("MoraleText", moraleRule, morale);
    const PlayerApply form = [](PlayerEdit& e, const FieldChange& c) {
        chooseFormBand(e.Current.Data, e.Original.Data, bandValue(c, formText, formBand, 255));
    };
    const std::string formRule = "a band (" + bandWords(formText) +
                                 ") or a value 0..255 for its band; sets the ten form ratings to 4, 5, 6, 7, 8 or "
                                 "10 and Form to ten times that, or the form as read when that is in the band";
    add("Form", formRule, form);
    add("FormText", formRule, form);
    add("Condition", "0..100 (percent); not while the player is injured", [](PlayerEdit& e, const FieldChange& c) {
        if (isInjured(e.Current.Data)) refuse(changeText(c), "the player is injured (Fix=1 clears the injury first)");
        setCondition(e.Current.Data, static_cast<int>(numberIn(c, 0, 100)));
    });
    add("Fix", "1: clears the injury of an injured player (fitness full)", [](PlayerEdit& e, const FieldChange& c) {
        if (!flagValue(c)) return;
        if (!isInjured(e.Current.Data)) refuse(changeText(c), "the player is not injured");
        fixInjury(e.Current.Data);
    });
    add("OfferContract",
        "1: offers a new contract (from the game date, five years) where the editor's offer button is enabled: "
        "a player without a contract or on a free transfer",
        [](PlayerEdit& e, const FieldChange& c) {
            if (!flagValue(c)) return;
            if (!offerContractEnabled(e.Current.Data))
                refuse(changeText(c), "the player has a contract and is not on a free transfer");
            offerContract(e.Current, e.Game);
        });
    add("Contract.Wages", range(kWagesMin, kWagesMax), [](PlayerEdit& e, const FieldChange& c) {
        set(e.Current.Data, PlayerField::Wages, static_cast<std::uint16_t>(numberIn(c, kWagesMin, kWagesMax)));
    });
    add("Contract.ExpiryDay", "1..31, at most the days of the expiry month", [](PlayerEdit& e, const FieldChange& c) {
        set(e.Current.Data, PlayerField::ExpiryDay, static_cast<std::uint8_t>(numberIn(c, 1, 31)));
    });
    add("Contract.ExpiryMonth", "1..12 (the day follows the month's length)", [](PlayerEdit& e, const FieldChange& c) {
        set(e.Current.Data, PlayerField::ExpiryMonth, static_cast<std::uint8_t>(numberIn(c, 1, 12)));
    });
    add("Contract.ExpiryYear", "full years, game year..2035", [](PlayerEdit& e, const FieldChange& c) {
        const YearRange years = expiryYearRange(e.Game);
        set(e.Current.Data, PlayerField::ExpiryYear, storedYear(static_cast<int>(numberIn(c, years.First, years.Last))));
    });
    auto flags = [&](std::string_view group, std::span<const std::string_view> captions, std::size_t first) {
        for (std::size_t i = 0; i < captions.size(); ++i)
            add("Contract." + std::string(group) + "." + captionKey(captions[i]), "1 or 0",
                [offset = PlayerField::Contract + first + i](PlayerEdit& e, const FieldChange& c) {
                    e.Current.Data[offset] = flagValue(c) ? 1 : 0;
                });
    };
    flags("Bonuses", bonusCaptions(), ContractField::Bonuses);
    flags("Clauses", clauseCaptions(), ContractField::Clauses);
    for (const SkillInfo& s : skills())
        add("Skills." + captionKey(s.Caption), range(0, kSkillMax), [offset = s.Offset](PlayerEdit& e, const FieldChange& c) {
            e.Current.Data[offset] = static_cast<std::uint8_t>(numberIn(c, 0, kSkillMax));
        });
    for (const auto& [line, base] : kStatLineBlocks)
        for (const FieldInfo& f : statLineFields()) {
            const bool total = f.Name == "RatingTotal";
            add(std::string(line) + "." + std::string(f.Name),
                total ? "1..10 x Apps" : range(f.Min, f.Max) + (f.Name == "Apps" ? " (the rating total follows)" : ""),
                [field = at(base, f)](PlayerEdit& e, const FieldChange& c) {
                    // The total's range follows Apps: checked once every change is in.
                    writeField(e.Current.Data, field, numberIn(c, field.Min, field.Max));
                });
        }
    return setters;
}

std::uint16_t kitValue(const FieldChange& c) {
    int index = -1;
    if (const auto n = parseSigned(c.Value)) {
        index = static_cast<int>(std::clamp<std::int64_t>(*n, -1, kColourCount));
    } else {
        for (int i = 0; i < kColourCount; ++i)
            if (looseKey(colourCode(i)) == looseKey(c.Value)) index = i;
    }
    if (index < 0 || index >= kColourCount || index == 3 || index == 4)
        refuse(changeText(c), "not a colour code or index (0..54 without 3 and 4)");
    return static_cast<std::uint16_t>(kColourBase + index);
}

std::vector<Setter<TeamApply>> buildTeamSetters() {
    std::vector<Setter<TeamApply>> setters;
    auto add = [&](std::string name, std::string rangeText, TeamApply run) {
        setters.push_back({std::move(name), std::move(rangeText), std::move(run)});
    };
    for (const char* name : {"Standard", "Blend", "StadiumCapacity", "SeatingCapacity"}) {
        const FieldInfo f = *findField(teamFields(), name);
        add(name, range(f.Min, f.Max),
            [f](TTeamRecord& t, const FieldChange& c) { writeField(t.Data, f, numberIn(c, f.Min, f.Max)); });
    }
    for (const char* name : {"HomeShirt", "HomeShorts", "AwayShirt", "AwayShorts"}) {
        const FieldInfo f = *findField(teamFields(), name);
        add(name, "a colour code (VLRED, any case) or index 0..54 without 3 and 4",
            [f](TTeamRecord& t, const FieldChange& c) { writeField(t.Data, f, kitValue(c)); });
    }
    for (const FinanceRow& row : financeRows())
        add("FinanceMonth." + captionKey(row.Caption), range(row.Min, row.Max) + (row.Cost ? " (a cost, stored positive)" : ""),
            [row](TTeamRecord& t, const FieldChange& c) {
                set(t.Data, financeItem(FinanceColumn::ThisMonth, row.Item), static_cast<std::int32_t>(numberIn(c, row.Min, row.Max)));
            });
    add("CurrentBalance", range(kBalanceMin, kBalanceMax) + "; the month's figures stay, BalanceBase follows",
        [](TTeamRecord& t, const FieldChange& c) {
            if (!setCurrentBalance(t, numberIn(c, kBalanceMin, kBalanceMax)))
                refuse(changeText(c), "the balance does not fit this month's figures");
        });
    return setters;
}

// The setters by loose key, with the aliases users may type: goalkeepers'
// skill captions, this month's items without "FinanceMonth.".
template <typename Apply>
using SetterMap = std::unordered_map<std::string, const Setter<Apply>*>;

const std::vector<Setter<PlayerApply>>& playerSetters() {
    static const auto setters = buildPlayerSetters();
    return setters;
}
const std::vector<Setter<TeamApply>>& teamSetters() {
    static const auto setters = buildTeamSetters();
    return setters;
}

const SetterMap<PlayerApply>& playerSetterMap() {
    static const SetterMap<PlayerApply> map = [] {
        SetterMap<PlayerApply> m;
        for (const auto& s : playerSetters()) m.emplace(looseKey(s.Name), &s);
        for (const SkillInfo& s : skills())
            m.emplace(looseKey("Skills." + std::string(s.GoalkeeperCaption)), m.at(looseKey("Skills." + std::string(s.Caption))));
        return m;
    }();
    return map;
}

const SetterMap<TeamApply>& teamSetterMap() {
    static const SetterMap<TeamApply> map = [] {
        SetterMap<TeamApply> m;
        for (const auto& s : teamSetters()) m.emplace(looseKey(s.Name), &s);
        for (const FinanceRow& row : financeRows()) m.emplace(looseKey(row.Caption), m.at(looseKey("FinanceMonth." + std::string(row.Caption))));
        return m;
    }();
    return map;
}

// Read-only fields get their own refusal; anything else is unknown.
[[noreturn]] void refuseUnknown(const FieldChange& c, bool known) {
    refuse(changeText(c), known ? messageValue(c.Field) + " is not edited by the editor" : "unknown field (see set --list)");
}

template <typename Row>
bool isColumn(const std::vector<Column<Row>>& columns, const std::string& field) {
    const std::string key = looseKey(field);
    return std::any_of(columns.begin(), columns.end(), [&](const auto& c) { return looseKey(c.Path) == key; });
}

// A day named beyond its month is refused; one that a month or year change
// left beyond it follows the month's length, as the editor's day cell does.
void checkDay(PlayerEdit& e, FieldAt<std::uint8_t> day, FieldAt<std::uint8_t> month, FieldAt<std::uint8_t> year,
              const std::string& dayName) {
    const int length = monthLength(get(e.Current.Data, month), get(e.Current.Data, year));
    if (get(e.Current.Data, day) <= length) return;
    if (e.Named.count(looseKey(dayName)) != 0)
        throw CommandFailure(dayName + " " + std::to_string(get(e.Current.Data, day)) +
                             " is beyond the length of the month; nothing was written");
    set(e.Current.Data, day, static_cast<std::uint8_t>(length));
}

std::string listText(const auto& setters) {
    std::string out;
    for (const auto& s : setters) out += s.Name + "\t" + s.Range + "\n";
    return out;
}

}  // namespace

FieldChange parseAssignment(const std::string& assignment) {
    const auto eq = assignment.find('=');
    return FieldChange{assignment.substr(0, eq), eq == std::string::npos ? std::string() : assignment.substr(eq + 1)};
}

std::string changeText(const FieldChange& change) {
    return messageValue(change.Field) + "=" + messageValue(change.Value);
}

void applyPlayerChanges(Session& session, const std::vector<FieldChange>& changes) {
    PlayerEdit edit{session.CurrentPlayer, session.OriginalPlayer, session.gameDay(), {}};
    for (const FieldChange& c : changes) {
        const auto found = playerSetterMap().find(looseKey(c.Field));
        if (found == playerSetterMap().end()) refuseUnknown(c, isColumn(playerColumns(), c.Field));
        found->second->Run(edit, c);
        edit.Named.insert(looseKey(found->second->Name));
    }
    checkDay(edit, PlayerField::BirthDay, PlayerField::BirthMonth, PlayerField::BirthYear, "BirthDay");
    checkDay(edit, PlayerField::ExpiryDay, PlayerField::ExpiryMonth, PlayerField::ExpiryYear, "Contract.ExpiryDay");
    PlayerData& d = session.CurrentPlayer.Data;
    for (const auto& [line, base] : kStatLineBlocks) {
        const std::string prefix = looseKey(line);
        const bool apps = edit.Named.count(prefix + "apps") != 0, total = edit.Named.count(prefix + "ratingtotal") != 0;
        const TStatLine s = readStatLine(d, base);
        if (total && s.Apps > 0 && (s.RatingTotal < 1 || s.RatingTotal > 10 * s.Apps))
            throw CommandFailure(std::string(line) + ".RatingTotal " + std::to_string(s.RatingTotal) + " is outside 1.." +
                                 std::to_string(10 * s.Apps) + "; nothing was written");
        if (apps || total) recomputeRatingTotal(d, base);
    }
}

void applyTeamChanges(Session& session, const std::vector<FieldChange>& changes) {
    for (const FieldChange& c : changes) {
        const auto found = teamSetterMap().find(looseKey(c.Field));
        if (found == teamSetterMap().end()) {
            const std::string key = looseKey(c.Field);
            if (key.rfind("financeseason", 0) == 0 || key.rfind("financelastseason", 0) == 0)
                refuse(changeText(c), "only this month's figures are edited");
            refuseUnknown(c, isColumn(teamColumns(), c.Field));
        }
        found->second->Run(session.CurrentTeam, c);
    }
}

std::string playerFieldKey(const std::string& field) {
    const auto found = playerSetterMap().find(looseKey(field));
    return found == playerSetterMap().end() ? looseKey(field) : looseKey(found->second->Name);
}

std::string teamFieldKey(const std::string& field) {
    const auto found = teamSetterMap().find(looseKey(field));
    return found == teamSetterMap().end() ? looseKey(field) : looseKey(found->second->Name);
}

bool isSettablePlayerField(const std::string& field) { return playerSetterMap().count(looseKey(field)) != 0; }
bool isSettableTeamField(const std::string& field) { return teamSetterMap().count(looseKey(field)) != 0; }

std::string settablePlayerFields() { return listText(playerSetters()); }
std::string settableTeamFields() { return listText(teamSetters()); }

}  // namespace velmora::cli
