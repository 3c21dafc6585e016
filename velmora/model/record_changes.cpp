/*
 * Turns textual changes such as Field=Value, Field+=N and Field-=N into edits of a player or team
 * record, and lists the fields in which two records differ. Two tables, built once on first use,
 * give each field its name, accepted values, writing function and reading function; maps from
 * loose keys to table entries add aliases. A change is parsed, looked up by loose key, turned into
 * a plain value if it is relative, then checked and written by its setter. Changes run in list
 * order on the record itself, so a later one sees what earlier ones left. For players, the rules
 * that join several fields are checked after the last change, and a refusal is thrown as
 * ChangeRefused.
 */
#include "model/record_changes.hpp"

#include <algorithm>
#include <functional>
#include <set>
#include <unordered_map>

#include "model/player_model.hpp"
#include "model/team_model.hpp"
#include "records/positions.hpp"

namespace velmora {

namespace {

// Refusals of a change (Field=Value, as messageValue shows it): each names
// the change and says why.
[[noreturn]] void refuse(const std::string& assignment, const std::string& why) {
    throw ChangeRefused("'" + assignment + "': " + why);
}

// The change's value as a whole number.
std::int64_t numberValue(const std::string& assignment, std::string_view value) {
    const auto v = parseSigned(value);
    if (!v) refuse(assignment, "'" + messageValue(value) + "' is not a whole number");
    return *v;
}

// Refuses a value outside lo..hi.
void checkRange(const std::string& assignment, std::int64_t value, std::int64_t lo, std::int64_t hi) {
    if (value < lo || value > hi)
        refuse(assignment, std::to_string(value) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
}

// The record a change works on and what earlier changes named.
struct PlayerEdit {
    // Both records are borrowed and must outlive the edit. Original is only read: the morale and
    // form setters pass it on so that choosing the original's band can bring back its values.
    TPlayerRecord& Current;
    const TPlayerRecord& Original;
    GameDay Game;
    // Filled with Setter::Key, not with the name the user typed, so a field changed through an
    // alias is found here too. The checks after the loop use it to tell a named value from one
    // that merely needs to follow.
    std::set<std::string> Named;  // loose keys of the fields changed so far
};

using PlayerApply = std::function<void(PlayerEdit&, const FieldChange&)>;
using TeamApply = std::function<void(TTeamRecord&, const FieldChange&)>;
using PlayerRead = std::function<std::string(const TPlayerRecord&)>;
using TeamRead = std::function<std::string(const TTeamRecord&)>;

// The bytes of a block that a field's value is read from, when it is read
// from them alone: a report passes over a field whose bytes did not change.
struct SourceBytes {
    std::size_t At = 0;
    std::size_t Count = 0;  // 0: the value is read from more (it is always compared)
};

// Types other than U8 and U16 count as four bytes. A type of another width needs its own case
// here, or a report would compare the wrong number of bytes and could pass over a change.
constexpr std::size_t sizeOf(FieldType type) {
    return type == FieldType::U8 ? 1 : type == FieldType::U16 ? 2 : 4;
}
SourceBytes bytesOf(const FieldInfo& f) { return {f.Offset, sizeOf(f.Type)}; }
template <typename T>
SourceBytes bytesOf(FieldAt<T> f) {
    return {f.Offset, sizeof(T)};
}

template <typename Apply, typename Read>
struct Setter {
    std::string Name;   // as `set --list` shows it
    std::string Range;  // the accepted values and the rule
    Apply Run;
    Read Value;             // the field's value as the reports show it; none for an action
    bool Relative = false;  // the value is a number: += and -= apply
    SourceBytes Source;
    // Worked out from Name when the table entry is built without a key. Members are initialised in
    // the order of declaration, so Name has to stay above Key.
    std::string Key = looseKey(Name);
};

using PlayerSetter = Setter<PlayerApply, PlayerRead>;
using TeamSetter = Setter<TeamApply, TeamRead>;

std::string numberText(std::int64_t v) { return std::to_string(v); }
std::string flagText(bool v) { return v ? "1" : "0"; }
// A field of the block as a number, years as full years.
std::string fieldText(std::span<const std::uint8_t> block, const FieldInfo& f, bool year = false) {
    const std::int64_t v = readField(block, f);
    return numberText(year ? 1900 + v : v);
}

std::int64_t number(const FieldChange& c) { return numberValue(changeText(c), c.Value); }

std::int64_t numberIn(const FieldChange& c, std::int64_t lo, std::int64_t hi) {
    const std::int64_t v = number(c);
    checkRange(changeText(c), v, lo, hi);
    return v;
}

std::string range(std::int64_t lo, std::int64_t hi) { return std::to_string(lo) + ".." + std::to_string(hi); }

// A yes/no: 1, 0, true, false, yes, no.
bool flagValue(const FieldChange& c) {
    // The words go through looseKey like field names do, so they are matched as loosely as those.
    // The function can end without a return because refuse does not come back.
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
    // Words are tried before numbers, and both sides go through looseKey, so a band's word is
    // accepted in the same loose spelling as a field name.
    for (int b = 0; b < kBandCount; ++b)
        if (looseKey(word(b)) == looseKey(c.Value)) return b;
    // Tested here before numberIn so that a misspelt word is answered with the list of bands
    // instead of the plain "not a whole number".
    if (!parseSigned(c.Value)) refuse(changeText(c), "'" + messageValue(c.Value) + "' is not one of " + bandWords(word) + " or a number");
    // The range check comes before the cast, so the value given to bandOf lies in 0..max and fits
    // an int.
    return bandOf(static_cast<int>(numberIn(c, 0, max)));
}


// Asks the record as the earlier changes left it, not the original.
bool freeTransfer(const PlayerEdit& e) { return get(e.Current.Data, PlayerField::TransferStatus) == kOnFreeTransfer; }

// The order of the add calls is the order in which the fields are listed and differences are
// reported. The setters outlive this function, so their lambdas capture fields and offsets by
// value; only the local helpers, which are used up here, capture by reference.
std::vector<PlayerSetter> buildPlayerSetters() {
    std::vector<PlayerSetter> setters;
    // A field whose value is a number (relative changes apply) or, without
    // `relative`, a word or an action.
    auto add = [&](std::string name, std::string rangeText, PlayerApply run, PlayerRead read, bool relative = true,
                   SourceBytes source = {}) {
        // An entry without a reader cannot be relative, as there is no value to start from. That
        // is why Fix and OfferContract, which leave `relative` at its default of true, still end
        // up as not relative.
        const bool number = relative && static_cast<bool>(read);
        setters.push_back({std::move(name), std::move(rangeText), std::move(run), std::move(read), number, source});
    };
    const auto block = [](auto field) {
        return [field](const TPlayerRecord& p) { return numberText(get(p.Data, field)); };
    };
    // Plain numbers within the editor's limits.
    auto plain = [&](std::string name, const FieldInfo& f) {
        add(std::move(name), range(f.Min, f.Max),
            [f](PlayerEdit& e, const FieldChange& c) { writeField(e.Current.Data, f, numberIn(c, f.Min, f.Max)); },
            [f](const TPlayerRecord& p) { return fieldText(p.Data, f); }, true, bytesOf(f));
    };
    // The result of findField is dereferenced unchecked, so each name in this list must exist in
    // playerFields().
    for (const char* name : {"IntCaps", "IntGoals", "Happiness", "Ability", "Potential", "Reputation", "Talent",
                             "DomesticBans", "RegionalBans", "InternationalBans", "DisciplinePoints"})
        plain(name, *findField(playerFields(), name));
    // Only 1..31 is checked here, because the month may still change later in the same list.
    // checkDay compares the day with the final month and year once all changes are in.
    add("BirthDay", "1..31, at most the days of the birth month", [](PlayerEdit& e, const FieldChange& c) {
        set(e.Current.Data, PlayerField::BirthDay, static_cast<std::uint8_t>(numberIn(c, 1, 31)));
    }, block(PlayerField::BirthDay), true, bytesOf(PlayerField::BirthDay));
    add("BirthMonth", "1..12 (the day follows the month's length)", [](PlayerEdit& e, const FieldChange& c) {
        set(e.Current.Data, PlayerField::BirthMonth, static_cast<std::uint8_t>(numberIn(c, 1, 12)));
    }, block(PlayerField::BirthMonth), true, bytesOf(PlayerField::BirthMonth));
    add("BirthYear", "full years, 1950..game year - 17", [](PlayerEdit& e, const FieldChange& c) {
        // The limits are full years and the byte holds years since 1900. With a game year of 2005
        // the range is 1950..1988, and 1988 is stored as 88.
        const YearRange years = birthYearRange(e.Game);
        set(e.Current.Data, PlayerField::BirthYear, storedYear(static_cast<int>(numberIn(c, years.First, years.Last))));
    }, [](const TPlayerRecord& p) { return numberText(1900 + get(p.Data, PlayerField::BirthYear)); }, true,
       bytesOf(PlayerField::BirthYear));
    add("Positions", "flags (Goalkeeper, Sweeper, Defender, Anchor, Midfielder, Support, Attacker, Left, Right, "
                     "Central), comma-separated, or a mask",
        [](PlayerEdit& e, const FieldChange& c) {
            // Flag names are tried first; only a text that is no flag list is read as a number, up
            // to the 24 bits the three position bytes can hold.
            std::optional<TPositionFlags> flags = parsePositionFlags(c.Value);
            if (!flags) {
                const auto n = parseNumber(c.Value, 0xFFFFFF);
                if (!n) refuse(changeText(c), "unknown position flag");
                flags = decodePositions(static_cast<std::uint32_t>(*n)).Flags;
            }
            // A typed mask is also taken through its flags, so the stored bits are those
            // encodePositions gives for the flags, which need not be the typed number bit for bit.
            const std::uint32_t mask = encodePositions(*flags);
            setPositionsMask(e.Current.Data, mask);
        },
        [](const TPlayerRecord& p) { return positionFlagList(decodePositions(positionsMask(p.Data)).Flags); }, false,
        SourceBytes{PlayerField::Positions, 3});
    add("AskingPrice",
        range(0, kAskingPriceMax) + ", put on the money cell's grid (12345 is stored as 10000); not on a free transfer",
        [](PlayerEdit& e, const FieldChange& c) {
            if (freeTransfer(e)) refuse(changeText(c), "the asking price of a player on a free transfer is not edited");
            set(e.Current.Data, PlayerField::AskingPrice, moneyText(numberIn(c, 0, kAskingPriceMax)).Stored);
        }, block(PlayerField::AskingPrice), true, bytesOf(PlayerField::AskingPrice));
    // Registered as not relative although it reads as a number, so runChange refuses += and -=.
    // The status is a choice between states, not an amount.
    add("TransferStatus", "0..5 except 4 (on a free transfer); not on a free transfer",
        [](PlayerEdit& e, const FieldChange& c) {
            if (freeTransfer(e)) refuse(changeText(c), "the status of a player on a free transfer is not edited");
            const auto v = numberIn(c, 0, kTransferStatusMax);
            // 4 lies inside 0..5, so the range check lets it through and it needs a refusal of its
            // own.
            if (v == kOnFreeTransfer) refuse(changeText(c), "a free transfer is not chosen in the editor");
            set(e.Current.Data, PlayerField::TransferStatus, static_cast<std::uint8_t>(v));
        }, block(PlayerField::TransferStatus), false, bytesOf(PlayerField::TransferStatus));
    // Shared by Morale and MoraleText: both accept a word or a number and write the same byte.
    // They differ only in how a report shows it.
    const PlayerApply morale = [](PlayerEdit& e, const FieldChange& c) {
        chooseMoraleBand(e.Current.Data, e.Original.Data, bandValue(c, moraleText, moraleBand, kSkillMax));
    };
    const std::string moraleRule = "a band (" + bandWords(moraleText) +
                                   ") or a value 0..20 for its band; stores the band's top value (3, 7, 11, 15, 19, "
                                   "20), or the value as read when that is in the band";
    // A relative change also ends on a band's stored value. From 11, Morale+=1 asks for 12, which
    // lies in the band whose top is 15, so 15 is stored unless the original's morale is in that
    // band; then that value comes back.
    add("Morale", moraleRule, morale, block(PlayerField::Morale), true, bytesOf(PlayerField::Morale));
    // A second view of the same byte. A report lists it only when the word changes: going from 8
    // to 10 stays in one band, so Morale is reported and MoraleText is not.
    add("MoraleText", moraleRule, morale, [](const TPlayerRecord& p) {
        return std::string(moraleText(moraleBand(get(p.Data, PlayerField::Morale))));
    }, false, bytesOf(PlayerField::Morale));
    const PlayerApply form = [](PlayerEdit& e, const FieldChange& c) {
        chooseFormBand(e.Current.Data, e.Original.Data, bandValue(c, formText, formBand, 255));
    };
    const std::string formRule = "a band (" + bandWords(formText) +
                                 ") or a value 0..255 for its band; sets the ten form ratings to 4, 5, 6, 7, 8 or "
                                 "10 and Form to ten times that, or the form as read when that is in the band";
    // Only the Form byte is compared in reports. The ten ratings behind it are set with it but
    // have no entry of their own in this table.
    add("Form", formRule, form, block(PlayerField::Form), true, bytesOf(PlayerField::Form));
    add("FormText", formRule, form, [](const TPlayerRecord& p) {
        return std::string(formText(formBand(get(p.Data, PlayerField::Form))));
    }, false, bytesOf(PlayerField::Form));
    // No source bytes are given, because the shown value depends on the injury fields as well as
    // on the fitness fields. Reports therefore build and compare its text whenever the blocks
    // differ.
    add("Condition", "0..100 (percent); not while the player is injured", [](PlayerEdit& e, const FieldChange& c) {
        // Reads the current record, so Fix=1 followed by Condition=80 works in one list, while the
        // reverse order is refused. A relative change on an injured player already fails in
        // runChange, since the value reads "injured".
        if (isInjured(e.Current.Data)) refuse(changeText(c), "the player is injured (Fix=1 clears the injury first)");
        setCondition(e.Current.Data, static_cast<int>(numberIn(c, 0, 100)));
    }, [](const TPlayerRecord& p) { return isInjured(p.Data) ? std::string("injured") : numberText(condition(p.Data)); });
    add("Fix", "1: clears the injury of an injured player (fitness full)", [](PlayerEdit& e, const FieldChange& c) {
        // Fix=0 is accepted and changes nothing, even for a player who is not injured.
        if (!flagValue(c)) return;
        if (!isInjured(e.Current.Data)) refuse(changeText(c), "the player is not injured");
        fixInjury(e.Current.Data);
    }, {});
    add("OfferContract",
        "1: offers a new contract (from the game date, five years) where the editor's offer button is enabled: "
        "a player without a contract or on a free transfer",
        [](PlayerEdit& e, const FieldChange& c) {
            if (!flagValue(c)) return;
            if (!offerContractEnabled(e.Current.Data))
                refuse(changeText(c), "the player has a contract and is not on a free transfer");
            // A new contract gets its own dates, so a change to Contract.ExpiryDay, ExpiryMonth or
            // ExpiryYear has to come after this one in the list to take effect on it.
            offerContract(e.Current, e.Game);
        }, {});
    add("Contract.Wages", range(kWagesMin, kWagesMax), [](PlayerEdit& e, const FieldChange& c) {
        set(e.Current.Data, PlayerField::Wages, static_cast<std::uint16_t>(numberIn(c, kWagesMin, kWagesMax)));
    }, block(PlayerField::Wages), true, bytesOf(PlayerField::Wages));
    // As with BirthDay, the length of the month is left to checkDay, so day, month and year can be
    // given in any order.
    add("Contract.ExpiryDay", "1..31, at most the days of the expiry month", [](PlayerEdit& e, const FieldChange& c) {
        set(e.Current.Data, PlayerField::ExpiryDay, static_cast<std::uint8_t>(numberIn(c, 1, 31)));
    }, block(PlayerField::ExpiryDay), true, bytesOf(PlayerField::ExpiryDay));
    add("Contract.ExpiryMonth", "1..12 (the day follows the month's length)", [](PlayerEdit& e, const FieldChange& c) {
        set(e.Current.Data, PlayerField::ExpiryMonth, static_cast<std::uint8_t>(numberIn(c, 1, 12)));
    }, block(PlayerField::ExpiryMonth), true, bytesOf(PlayerField::ExpiryMonth));
    add("Contract.ExpiryYear", "full years, game year..2035", [](PlayerEdit& e, const FieldChange& c) {
        // The lower limit moves with the game date: in game year 2005 the range is 2005..2035, and
        // 2035 is stored as 135, which still fits the byte.
        const YearRange years = expiryYearRange(e.Game);
        set(e.Current.Data, PlayerField::ExpiryYear, storedYear(static_cast<int>(numberIn(c, years.First, years.Last))));
    }, [](const TPlayerRecord& p) { return numberText(1900 + get(p.Data, PlayerField::ExpiryYear)); }, true,
       bytesOf(PlayerField::ExpiryYear));
    auto flags = [&](std::string_view group, std::span<const std::string_view> captions, std::size_t first) {
        for (std::size_t i = 0; i < captions.size(); ++i) {
            // Flag i lies at the contract's start plus the list's start plus i: bonuses take bytes
            // 74..78 and clauses 79..83 of the block. The loop runs over the captions, so a list
            // longer than FlagCount would reach into the fields behind it.
            const std::size_t offset = PlayerField::Contract + first + i;
            add("Contract." + std::string(group) + "." + captionKey(captions[i]), "1 or 0",
                [offset](PlayerEdit& e, const FieldChange& c) { e.Current.Data[offset] = flagValue(c) ? 1 : 0; },
                [offset](const TPlayerRecord& p) { return flagText(p.Data[offset] != 0); }, false, SourceBytes{offset, 1});
        }
    };
    flags("Bonuses", bonusCaptions(), ContractField::Bonuses);
    flags("Clauses", clauseCaptions(), ContractField::Clauses);
    // Entries are named by the outfield caption; playerSetterMap adds the goalkeeper captions as
    // aliases. Morale's byte lies among the skill bytes but is not in skills(), so it can be
    // changed only by band.
    for (const SkillInfo& s : skills())
        add("Skills." + captionKey(s.Caption), range(0, kSkillMax), [offset = s.Offset](PlayerEdit& e, const FieldChange& c) {
            e.Current.Data[offset] = static_cast<std::uint8_t>(numberIn(c, 0, kSkillMax));
        }, [offset = s.Offset](const TPlayerRecord& p) { return numberText(p.Data[offset]); }, true, SourceBytes{s.Offset, 1});
    for (const auto& [line, base] : kStatLineBlocks)
        for (const FieldInfo& f : statLineFields()) {
            const bool total = f.Name == "RatingTotal";
            // Moves the field's offset from its line to the block: RatingTotal is at 3 in a line,
            // so for DomesticStats at 247 it becomes 250.
            const FieldInfo field = at(base, f);
            add(std::string(line) + "." + std::string(f.Name),
                total ? "1..10 x Apps" : range(f.Min, f.Max) + (f.Name == "Apps" ? " (the rating total follows)" : ""),
                [field](PlayerEdit& e, const FieldChange& c) {
                    // The total's range follows Apps: checked once every change is in.
                    writeField(e.Current.Data, field, numberIn(c, field.Min, field.Max));
                },
                [field](const TPlayerRecord& p) { return fieldText(p.Data, field); }, true, bytesOf(field));
        }
    return setters;
}

std::uint16_t kitValue(const FieldChange& c) {
    // -1 stands for "no colour found" and is refused below together with numbers out of range.
    int index = -1;
    if (const auto n = parseSigned(c.Value)) {
        // Clamped before the cast, because a large number could otherwise wrap into a valid index:
        // 4294967297 cut to 32 bits would be 1. Here it becomes kColourCount, which is refused.
        index = static_cast<int>(std::clamp<std::int64_t>(*n, -1, kColourCount));
    } else {
        for (int i = 0; i < kColourCount; ++i)
            if (looseKey(colourCode(i)) == looseKey(c.Value)) index = i;
    }
    if (index < 0 || index >= kColourCount || index == 3 || index == 4)
        refuse(changeText(c), "not a colour code or index (0..54 without 3 and 4)");
    // The record stores the colour with kColourBase added; the reader of the kit fields takes the
    // stored value back through colourIndex.
    return static_cast<std::uint16_t>(kColourBase + index);
}

std::vector<TeamSetter> buildTeamSetters() {
    std::vector<TeamSetter> setters;
    // Unlike the player version, `relative` has no default here and is taken as given, so an entry
    // without a reader would have to pass false.
    auto add = [&](std::string name, std::string rangeText, TeamApply run, TeamRead read, bool relative,
                   SourceBytes source = {}) {
        setters.push_back({std::move(name), std::move(rangeText), std::move(run), std::move(read), relative, source});
    };
    for (const char* name : {"Standard", "Blend", "StadiumCapacity", "SeatingCapacity"}) {
        // Copied, so that the lambdas below can keep the field for as long as the table lives. The
        // name must exist in teamFields(), as the result is dereferenced unchecked.
        const FieldInfo f = *findField(teamFields(), name);
        add(name, range(f.Min, f.Max),
            [f](TTeamRecord& t, const FieldChange& c) { writeField(t.Data, f, numberIn(c, f.Min, f.Max)); },
            [f](const TTeamRecord& t) { return fieldText(t.Data, f); }, true, bytesOf(f));
    }
    for (const char* name : {"HomeShirt", "HomeShorts", "AwayShirt", "AwayShorts"}) {
        const FieldInfo f = *findField(teamFields(), name);
        add(name, "a colour code (VLRED, any case) or index 0..54 without 3 and 4",
            [f](TTeamRecord& t, const FieldChange& c) { writeField(t.Data, f, kitValue(c)); },
            [f](const TTeamRecord& t) {
                return colourCode(colourIndex(static_cast<std::uint16_t>(readField(t.Data, f))));
            }, false, bytesOf(f));
    }
    for (const FinanceRow& row : financeRows()) {
        // The place of this month's figure for the row. It is captured by value in both lambdas,
        // so reading and writing use the same bytes.
        const auto item = financeItem(FinanceColumn::ThisMonth, row.Item);
        add("FinanceMonth." + captionKey(row.Caption), range(row.Min, row.Max) + (row.Cost ? " (a cost, stored positive)" : ""),
            [row, item](TTeamRecord& t, const FieldChange& c) {
                set(t.Data, item, static_cast<std::int32_t>(numberIn(c, row.Min, row.Max)));
            },
            [item](const TTeamRecord& t) { return numberText(get(t.Data, item)); }, true, bytesOf(item));
    }
    // The balance is worked out from more than one stored figure, so no source bytes are given and
    // reports compare its text whenever the blocks differ.
    add("CurrentBalance", range(kBalanceMin, kBalanceMax) + "; the month's figures stay, BalanceBase follows",
        [](TTeamRecord& t, const FieldChange& c) {
            // A value inside the limits can still fail, because the month's figures are kept and
            // the base has to make up the difference.
            if (!setCurrentBalance(t, numberIn(c, kBalanceMin, kBalanceMax)))
                refuse(changeText(c), "the balance does not fit this month's figures");
        },
        [](const TTeamRecord& t) { return numberText(currentBalance(t)); }, true);
    return setters;
}

// The setters by loose key, with the aliases users may type: goalkeepers'
// skill captions, this month's items without "FinanceMonth.".
template <typename S>
using SetterMap = std::unordered_map<std::string, const S*>;

// Built on the first call and kept until the program ends. The lookup map holds pointers to these
// elements, so the vector must not be changed after it is built.
const std::vector<PlayerSetter>& playerSetters() {
    static const auto setters = buildPlayerSetters();
    return setters;
}
const std::vector<TeamSetter>& teamSetters() {
    static const auto setters = buildTeamSetters();
    return setters;
}

const SetterMap<PlayerSetter>& playerSetterMap() {
    static const SetterMap<PlayerSetter> map = [] {
        SetterMap<PlayerSetter> m;
        for (const auto& s : playerSetters()) m.emplace(looseKey(s.Name), &s);
        // The goalkeeper caption leads to the same setter as the normal one. Where both captions
        // are equal, emplace keeps the existing entry. The entry was named with captionKey, so
        // looseKey must give the same key for the raw caption, or at() throws.
        for (const SkillInfo& s : skills())
            m.emplace(looseKey("Skills." + std::string(s.GoalkeeperCaption)), m.at(looseKey("Skills." + std::string(s.Caption))));
        return m;
    }();
    return map;
}

const SetterMap<TeamSetter>& teamSetterMap() {
    static const SetterMap<TeamSetter> map = [] {
        SetterMap<TeamSetter> m;
        for (const auto& s : teamSetters()) m.emplace(looseKey(s.Name), &s);
        // Lets a finance row be typed without its prefix. emplace does not replace, so a caption
        // whose key is already taken by another field keeps that field's meaning. As with the
        // skills, at() needs the raw caption to give the same key as the captionKey name.
        for (const FinanceRow& row : financeRows()) m.emplace(looseKey(row.Caption), m.at(looseKey("FinanceMonth." + std::string(row.Caption))));
        return m;
    }();
    return map;
}

// Read-only fields get their own refusal; anything else is unknown.
[[noreturn]] void refuseUnknown(const FieldChange& c, bool known) {
    refuse(changeText(c), known ? messageValue(c.Field) + " is not edited by the editor" : "unknown field (see set --list)");
}

// A team field that `set` does not take: the figures of the seasons have a
// refusal of their own.
[[noreturn]] void refuseUnknownTeamField(const FieldChange& c, const ReadOnlyField& readOnly) {
    const std::string key = looseKey(c.Field);
    if (key.rfind("financeseason", 0) == 0 || key.rfind("financelastseason", 0) == 0)
        refuse(changeText(c), "only this month's figures are edited");
    // The callback may be empty, so it is tested before it is called; without one the field is
    // reported as unknown.
    refuseUnknown(c, readOnly && readOnly(c.Field));
}

// The change a relative one stands for: Field=sum of the value that the
// earlier changes left and N. A refusal of the sum names the relative
// change and the value it started from.
template <typename S, typename Record, typename Run>
void runChange(const S& setter, const Record& current, const FieldChange& c, const Run& run) {
    if (c.Change == FieldChange::Kind::Set) {
        run(c);
        return;
    }
    if (!setter.Relative) refuse(changeText(c), setter.Name + " is not a number: only " + setter.Name + "=Value changes it");
    const std::int64_t step = numberValue(changeText(c), c.Value);
    // Read from the record at this moment, so repeated steps add up: with IntCaps at 10, two
    // changes of +=5 give 20.
    const std::string now = setter.Value(current);
    const auto value = parseSigned(now);
    // Also catches a field that is a number only at times: Condition reads "injured" for an
    // injured player.
    if (!value) refuse(changeText(c), setter.Name + " is " + messageValue(now) + ", not a number");
    // Uses the units the reader shows and the setter accepts. A stored birth year of 88 reads as
    // 1988, so BirthYear+=1 passes on 1989, not 89.
    const std::int64_t sum = c.Change == FieldChange::Kind::Add ? *value + step : *value - step;
    try {
        // The sum goes back in as a plain change, so it meets the same range check and rules as a
        // typed value.
        run(FieldChange{c.Field, std::to_string(sum)});
    } catch (const ChangeRefused& e) {
        throw ChangeRefused("'" + changeText(c) + "' from " + now + ": " + e.Reason);
    }
}

template <typename S>
std::vector<SettableField> fieldList(const std::vector<S>& setters) {
    std::vector<SettableField> list;
    for (const auto& s : setters) list.push_back({s.Name, s.Range, s.Relative});
    return list;
}

template <typename S, typename Record>
std::vector<FieldDifference> differences(const std::vector<S>& setters, const Record& before, const Record& after) {
    std::vector<FieldDifference> out;
    // Only the data blocks are compared; equal blocks end the report before a single text is
    // built.
    if (before.Data == after.Data) return out;
    for (const auto& s : setters) {
        // Actions such as Fix have no value to show; their effects appear under the fields they
        // change.
        if (!s.Value) continue;
        // Skips fields whose own bytes are equal, which saves building two texts for each. A count
        // of 0 means the bytes do not tell the whole story, so such a field goes on to the
        // comparison of texts.
        if (s.Source.Count != 0 &&
            std::equal(before.Data.begin() + s.Source.At, before.Data.begin() + s.Source.At + s.Source.Count,
                       after.Data.begin() + s.Source.At))
            continue;
        std::string a = s.Value(before), b = s.Value(after);
        // The texts decide, not the bytes: a contract flag going from 1 to 2 reads "1" both times
        // and is not reported.
        if (a != b) out.push_back({s.Name, std::move(a), std::move(b)});
    }
    return out;
}

// A day named beyond its month is refused; one that a month or year change
// left beyond it follows the month's length, as the editor's day cell does.
void checkDay(PlayerEdit& e, FieldAt<std::uint8_t> day, FieldAt<std::uint8_t> month, FieldAt<std::uint8_t> year,
              std::string_view dayName) {
    // Example: a birth day of 31 with BirthMonth=2 in 1988 meets a length of 29. If only the month
    // was changed, the day becomes 29; if BirthDay=31 was in the list too, the change is refused.
    const int length = monthLength(get(e.Current.Data, month), get(e.Current.Data, year));
    if (get(e.Current.Data, day) <= length) return;
    if (e.Named.count(looseKey(dayName)) != 0)
        throw ChangeRefused(std::string(dayName) + " " + std::to_string(get(e.Current.Data, day)) +
                            " is beyond the length of the month");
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
    // Splits at the first '=', so the value may itself contain one. Without an '=' the whole text
    // becomes the field and the value is empty.
    return FieldChange{assignment.substr(0, eq), eq == std::string::npos ? std::string() : assignment.substr(eq + 1)};
}

FieldChange parseChange(const std::string& text) {
    FieldChange change = parseAssignment(text);
    const auto eq = text.find('=');
    // The sign must stand directly before the first '=': "IntGoals+=5" is relative, while
    // "IntGoals=-5" sets a value. The test for eq > 0 keeps a text that starts with '=' from
    // reading before its first character.
    if (eq != std::string::npos && eq > 0 && (text[eq - 1] == '+' || text[eq - 1] == '-')) {
        change.Change = text[eq - 1] == '+' ? FieldChange::Kind::Add : FieldChange::Kind::Subtract;
        // parseAssignment cut at '=', so the field still ends in the sign, as in "IntGoals+"; it
        // is removed to leave the name.
        change.Field.pop_back();
    }
    return change;
}

std::string changeText(const FieldChange& change) {
    const char* sign = change.Change == FieldChange::Kind::Add ? "+=" : change.Change == FieldChange::Kind::Subtract ? "-=" : "=";
    return messageValue(change.Field) + sign + messageValue(change.Value);
}

// Writes into `current` as it goes. A refusal leaves by exception with the earlier changes already
// made, so a caller who wants all or nothing has to work on a copy.
void applyPlayerChanges(TPlayerRecord& current, const TPlayerRecord& original, GameDay game,
                        const std::vector<FieldChange>& changes, const ReadOnlyField& readOnly) {
    PlayerEdit edit{current, original, game, {}};
    for (const FieldChange& c : changes) {
        const auto found = playerSetterMap().find(looseKey(c.Field));
        if (found == playerSetterMap().end()) refuseUnknown(c, readOnly && readOnly(c.Field));
        const PlayerSetter& setter = *found->second;
        runChange(setter, edit.Current, c, [&](const FieldChange& change) { setter.Run(edit, change); });
        // Recorded only once the setter has accepted the change, and by the setter's own key, so
        // aliases count as the field they stand for.
        edit.Named.insert(setter.Key);
    }
    // Runs after the loop so that day, month and year may come in any order. Both dates are
    // checked on every call, even if none was named, so the record's months must already be in
    // 1..12 for monthLength.
    checkDay(edit, PlayerField::BirthDay, PlayerField::BirthMonth, PlayerField::BirthYear, "BirthDay");
    checkDay(edit, PlayerField::ExpiryDay, PlayerField::ExpiryMonth, PlayerField::ExpiryYear, "Contract.ExpiryDay");
    PlayerData& d = current.Data;
    // The keys of each line's Apps and RatingTotal, made once.
    static const auto lineKeys = [] {
        std::vector<std::pair<std::string, std::string>> keys;
        // These keys are found in Named only while looseKey turns a name like "DomesticStats.Apps"
        // into the same text as the one put together here.
        for (const auto& [line, base] : kStatLineBlocks) keys.emplace_back(looseKey(line) + "apps", looseKey(line) + "ratingtotal");
        return keys;
    }();
    std::size_t lineNo = 0;
    for (const auto& [line, base] : kStatLineBlocks) {
        // The keys were made by a loop over the same table, so the counter pairs each line with
        // its own two keys.
        const auto& [appsKey, totalKey] = lineKeys[lineNo++];
        const bool apps = edit.Named.count(appsKey) != 0, total = edit.Named.count(totalKey) != 0;
        const TStatLine s = readStatLine(d, base);
        // With 10 appearances a named total of 101 is refused, as the limit is 100. With no
        // appearances a named total passes here, and recomputeRatingTotal then sets it to 0.
        if (total && s.Apps > 0 && (s.RatingTotal < 1 || s.RatingTotal > 10 * s.Apps))
            throw ChangeRefused(std::string(line) + ".RatingTotal " + std::to_string(s.RatingTotal) + " is outside 1.." +
                                std::to_string(10 * s.Apps));
        // When only Apps was named, the total follows instead of being refused: cutting 20
        // appearances to 10 with a total of 140 would give an average of 14, so the total becomes
        // 100. Lines that were not named keep their bytes.
        if (apps || total) recomputeRatingTotal(d, base);
    }
}

void applyPlayerChanges(Session& session, const std::vector<FieldChange>& changes, const ReadOnlyField& readOnly) {
    applyPlayerChanges(session.CurrentPlayer, session.OriginalPlayer, session.gameDay(), changes, readOnly);
}

// Needs no pass after the loop, because each team setter completes its own checks. As with
// players, changes made before a refusal stay in the record.
void applyTeamChanges(TTeamRecord& current, const std::vector<FieldChange>& changes, const ReadOnlyField& readOnly) {
    for (const FieldChange& c : changes) {
        const auto found = teamSetterMap().find(looseKey(c.Field));
        if (found == teamSetterMap().end()) refuseUnknownTeamField(c, readOnly);
        const TeamSetter& setter = *found->second;
        runChange(setter, current, c, [&](const FieldChange& change) { setter.Run(current, change); });
    }
}

void applyTeamChanges(Session& session, const std::vector<FieldChange>& changes, const ReadOnlyField& readOnly) {
    applyTeamChanges(session.CurrentTeam, changes, readOnly);
}

// Checks names alone and needs no record, so a caller can refuse a list with an unknown field
// before a change is made. Values are not looked at, and the first unknown name ends the check.
void checkPlayerFieldNames(const std::vector<FieldChange>& changes, const ReadOnlyField& readOnly) {
    for (const FieldChange& c : changes)
        if (playerSetterMap().count(looseKey(c.Field)) == 0) refuseUnknown(c, readOnly && readOnly(c.Field));
}

void checkTeamFieldNames(const std::vector<FieldChange>& changes, const ReadOnlyField& readOnly) {
    for (const FieldChange& c : changes)
        if (teamSetterMap().count(looseKey(c.Field)) == 0) refuseUnknownTeamField(c, readOnly);
}

// Gives an alias and its main name the same key, so that two spellings of one field can be
// compared. An unknown field gives its own loose key instead of an error.
std::string playerFieldKey(const std::string& field) {
    const auto found = playerSetterMap().find(looseKey(field));
    return found == playerSetterMap().end() ? looseKey(field) : looseKey(found->second->Name);
}

std::string teamFieldKey(const std::string& field) {
    const auto found = teamSetterMap().find(looseKey(field));
    return found == teamSetterMap().end() ? looseKey(field) : looseKey(found->second->Name);
}

// Aliases and the actions Fix and OfferContract count as settable too, since they are in the same
// map.
bool isSettablePlayerField(const std::string& field) { return playerSetterMap().count(looseKey(field)) != 0; }
bool isSettableTeamField(const std::string& field) { return teamSetterMap().count(looseKey(field)) != 0; }

// Lists the table, not the map, so aliases do not appear.
std::string settablePlayerFields() { return listText(playerSetters()); }
std::string settableTeamFields() { return listText(teamSetters()); }

std::vector<SettableField> settablePlayerFieldList() { return fieldList(playerSetters()); }
std::vector<SettableField> settableTeamFieldList() { return fieldList(teamSetters()); }

std::vector<FieldDifference> playerDifferences(const TPlayerRecord& before, const TPlayerRecord& after) {
    return differences(playerSetters(), before, after);
}
std::vector<FieldDifference> teamDifferences(const TTeamRecord& before, const TTeamRecord& after) {
    return differences(teamSetters(), before, after);
}

}  // namespace velmora
