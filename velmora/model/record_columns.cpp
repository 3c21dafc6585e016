/*
 * Turns one player or team record into named values through two column tables built on first use.
 * A column pairs a dotted path with a function that reads the raw record block and puts a value
 * into a sink; row structs carry the record, its number and the lookups needed for names. Readers
 * can stream a column into their own sink, collect it as a ColumnValue, or have treeOf walk the
 * table and nest objects by path. That walk relies on paths with a common prefix standing next to
 * each other. Team names go through TeamNameCache, so repeated clubs are looked up once.
 */
#include "model/record_columns.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <unordered_map>

#include "model/team_model.hpp"
#include "model/value_text.hpp"
#include "records/positions.hpp"
#include "records/text_encoding.hpp"

namespace velmora {

namespace {

using PlayerPut = std::function<void(const PlayerRow&, ValueSink&)>;
using TeamPut = std::function<void(const TeamRow&, ValueSink&)>;

const PlayerData& data(const PlayerRow& row) { return row.Record->Data; }
const TeamData& data(const TeamRow& row) { return row.Record->Data; }

// Record strings are cp1252 while sinks take UTF-8, so text read from a record has to pass through
// here before it is put.
void putRecordText(ValueSink& out, std::string_view cp1252) { out.text(cp1252ToUtf8(cp1252)); }

// A stored 0-based record number as users count: 1-based, `none` as 0.
std::int64_t userNumber(std::uint16_t stored, std::optional<std::uint16_t> none = std::nullopt) {
    // Stored 0 becomes 1 and stored 41 becomes 42. The result 0 is free to mean "nobody" because a
    // shifted number is at least 1. The sum is done in 64 bits, so 65535 gives 65536 instead of
    // wrapping to that 0.
    return none && stored == *none ? 0 : std::int64_t{stored} + 1;
}

// The length test comes first because size() - 4 would wrap on a shorter name and substr would
// then throw. "BirthYear" matches, and so does a field named just "Year".
bool isYear(std::string_view name) { return name.size() >= 4 && name.substr(name.size() - 4) == "Year"; }

// A field of the block: years as full years.
void putField(ValueSink& out, std::span<const std::uint8_t> block, const FieldInfo& f, bool year) {
    // Years are held as an offset from 1900, so a stored 85 is put as 1985. The caller decides
    // whether the field is a year; this function does not look at the name.
    const std::int64_t v = readField(block, f);
    out.number(year ? 1900 + v : v);
}

// The base offset of each contract within the player block. Both contracts share one layout, so
// the offsets in contractFields() are relative and are added to these bases.
constexpr std::pair<std::string_view, std::size_t> kContracts[] = {
    {"Contract", PlayerField::Contract},
    {"PreviousContract", PlayerField::PreviousContract},
};


// A player's team number with the team's name beside it in text output.
PlayerColumn playerTeamColumn(std::string_view name, FieldAt<std::uint16_t> field) {
    // The value is the 1-based number, while the note is looked up with the stored 0-based one: a
    // stored 41 is put as 42 and labelled with the name of team 41. Keeping the name in Note
    // leaves the column a plain integer for sinks.
    PlayerColumn c{std::string(name), ColumnType::Integer,
                   [field](const PlayerRow& r, ValueSink& out) { out.number(userNumber(get(data(r), field))); }, {}};
    c.Note = [field](const PlayerRow& r) { return r.Teams->labelText(get(data(r), field)); };
    return c;
}

// The order here is the order of the output tree. Keep columns with the same prefix in one
// unbroken run: objectAt remembers only the last path's objects, so a prefix that comes back later
// would be added as a second object.
std::vector<PlayerColumn> buildPlayerColumns() {
    std::vector<PlayerColumn> cols;
    auto add = [&](std::string path, ColumnType type, PlayerPut put) {
        cols.push_back(PlayerColumn{std::move(path), type, std::move(put), {}});
    };
    const auto integer = ColumnType::Integer;
    const auto text = ColumnType::Text;
    add("Number", integer, [](const PlayerRow& r, ValueSink& out) { out.number(r.Number); });
    add("FirstName", text, [](const PlayerRow& r, ValueSink& out) { putRecordText(out, r.Record->FirstName); });
    add("Surname", text, [](const PlayerRow& r, ValueSink& out) { putRecordText(out, r.Record->Surname); });
    for (const FieldInfo& f : playerFields()) {
        // These fields hold 0-based team numbers and need the shift to user numbers; the generic
        // branch would put them one too low and without a name.
        if (f.Name == "NationTeam") cols.push_back(playerTeamColumn(f.Name, PlayerField::NationTeam));
        else if (f.Name == "ClubTeam") cols.push_back(playerTeamColumn(f.Name, PlayerField::ClubTeam));
        else if (f.Name == "LoanTeam") cols.push_back(playerTeamColumn(f.Name, PlayerField::LoanTeam));
        else
            add(std::string(f.Name), integer,
                [f, year = isYear(f.Name)](const PlayerRow& r, ValueSink& out) { putField(out, data(r), f, year); });
        // The position columns are derived from a mask and have no entry in playerFields(), so
        // they are slotted in by hand after this field.
        if (f.Name == "BirthYear") {
            add("Positions", integer, [](const PlayerRow& r, ValueSink& out) { out.number(positionsMask(data(r))); });
            add("PositionFlags", text, [](const PlayerRow& r, ValueSink& out) {
                out.text(positionFlagList(decodePositions(positionsMask(data(r))).Flags));
            });
        }
    }
    for (const auto& [contract, contractBase] : kContracts) {
        const std::string prefix = std::string(contract) + ".";
        // A plain copy: clang before 16 lets no lambda capture a structured binding.
        const auto base = contractBase;
        for (const FieldInfo& f : contractFields())
            add(prefix + std::string(f.Name), integer,
                [f = at(base, f), year = isYear(f.Name)](const PlayerRow& r, ValueSink& out) { putField(out, data(r), f, year); });
        // Each caption owns one byte, in caption order, starting at base + first: the third
        // caption (i = 2) reads base + first + 2. Reordering the captions would therefore attach
        // names to the wrong bytes. Any nonzero byte counts as true.
        auto flags = [&](std::string_view group, std::span<const std::string_view> captions, std::size_t first) {
            for (std::size_t i = 0; i < captions.size(); ++i)
                add(prefix + std::string(group) + "." + captionKey(captions[i]), integer,
                    [offset = base + first + i](const PlayerRow& r, ValueSink& out) { out.boolean(data(r)[offset] != 0); });
        };
        flags("Bonuses", bonusCaptions(), ContractField::Bonuses);
        flags("Clauses", clauseCaptions(), ContractField::Clauses);
    }
    for (const SkillInfo& s : skills())
        add("Skills." + captionKey(s.Caption), integer,
            [offset = s.Offset](const PlayerRow& r, ValueSink& out) { out.number(data(r)[offset]); });
    // A second pass over the skills, so that "Skills." and "SkillCaptions." each stay one run of
    // paths. The lambda holds a reference to the skill entry, which must live as long as the
    // column list.
    for (const SkillInfo& s : skills())
        add("SkillCaptions." + captionKey(s.Caption), text, [&s](const PlayerRow& r, ValueSink& out) {
            // The caption shown depends on the player, since goalkeepers can have another one, but
            // the path uses s.Caption for everyone and so stays the same across records.
            out.text(skillCaption(s, isGoalkeeper(data(r))));
        });
    // The same relative layout is read at several bases, as with the contracts. Each field's
    // offset is shifted once while the table is built, not on every read.
    for (const auto& [line, base] : kStatLineBlocks) {
        const std::string prefix = std::string(line) + ".";
        for (const FieldInfo& f : statLineFields())
            add(prefix + std::string(f.Name), integer,
                [f = at(base, f)](const PlayerRow& r, ValueSink& out) { putField(out, data(r), f, false); });
        add(prefix + "AverageRating", text,
            [base = base](const PlayerRow& r, ValueSink& out) { out.text(averageRating(readStatLine(data(r), base))); });
    }
    add("FormHistory", text, [](const PlayerRow& r, ValueSink& out) {
        // The list has FormHistoryCount entries for every player, so its length does not tell how
        // many ratings were given.
        std::array<std::int64_t, PlayerField::FormHistoryCount> ratings{};
        for (std::size_t k = 0; k < ratings.size(); ++k) ratings[k] = formRating(data(r), k);
        out.list(ratings);
    });
    // Age is worked out against the row's game day, so the same record gives another age when the
    // row is made for a later day.
    add("Age", integer, [](const PlayerRow& r, ValueSink& out) { out.number(playerAge(data(r), r.Game)); });
    add("PositionText", text,
        [](const PlayerRow& r, ValueSink& out) { out.text(decodePositions(positionsMask(data(r))).Text); });
    add("AskingPriceText", text, [](const PlayerRow& r, ValueSink& out) { putRecordText(out, askingPriceText(*r.Record)); });
    add("TransferStatusText", text, [](const PlayerRow& r, ValueSink& out) {
        out.text(transferStatusText(get(data(r), PlayerField::TransferStatus)));
    });
    add("WagesText", text, [](const PlayerRow& r, ValueSink& out) { putRecordText(out, wagesText(data(r))); });
    add("ConditionText", text, [](const PlayerRow& r, ValueSink& out) { out.text(conditionText(*r.Record)); });
    add("MoraleText", text, [](const PlayerRow& r, ValueSink& out) {
        out.text(moraleText(moraleBand(get(data(r), PlayerField::Morale))));
    });
    add("FormText", text, [](const PlayerRow& r, ValueSink& out) {
        out.text(formText(formBand(get(data(r), PlayerField::Form))));
    });
    // A statement over every player names the same clubs again and again:
    // each label is converted once.
    add("Club", text, [](const PlayerRow& r, ValueSink& out) { out.text(r.Teams->labelText(get(data(r), PlayerField::ClubTeam))); });
    add("Nation", text,
        [](const PlayerRow& r, ValueSink& out) { out.text(r.Teams->labelText(get(data(r), PlayerField::NationTeam))); });
    // loanText works with the cache's raw cp1252 names and its result still needs converting,
    // unlike labelText above, which already returns UTF-8.
    add("OnLoanTo", text, [](const PlayerRow& r, ValueSink& out) { putRecordText(out, loanText(data(r), r.Teams->lookup())); });
    return cols;
}

constexpr std::pair<std::string_view, FinanceColumn> kFinanceBlocks[] = {
    {"FinanceMonth", FinanceColumn::ThisMonth},
    {"FinanceSeason", FinanceColumn::ThisSeason},
    {"FinanceLastSeason", FinanceColumn::LastSeason},
};

constexpr std::string_view kKitFields[] = {"HomeShirt", "HomeShorts", "AwayShirt", "AwayShorts"};

std::vector<TeamColumn> buildTeamColumns() {
    std::vector<TeamColumn> cols;
    auto add = [&](std::string path, ColumnType type, TeamPut put) {
        cols.push_back(TeamColumn{std::move(path), type, std::move(put), {}});
    };
    const auto integer = ColumnType::Integer;
    const auto text = ColumnType::Text;
    add("Number", integer, [](const TeamRow& r, ValueSink& out) { out.number(r.Number); });
    add("TeamName", text, [](const TeamRow& r, ValueSink& out) { putRecordText(out, r.Record->TeamName); });
    add("FullName", text, [](const TeamRow& r, ValueSink& out) { putRecordText(out, r.Record->FullName); });
    add("City", text, [](const TeamRow& r, ValueSink& out) { putRecordText(out, r.Record->City); });
    add("Stadium", text, [](const TeamRow& r, ValueSink& out) { putRecordText(out, r.Record->Stadium); });
    for (const FieldInfo& f : teamFields()) {
        // The stored kNoManager is put as 0 and other values as number + 1. The test has to come
        // before the shift, or the marker would look like a real manager.
        if (f.Name == "ManagerNo")
            add("ManagerNo", integer, [](const TeamRow& r, ValueSink& out) {
                out.number(userNumber(get(data(r), TeamField::ManagerNo), kNoManager));
            });
        else add(std::string(f.Name), integer, [f](const TeamRow& r, ValueSink& out) { putField(out, data(r), f, false); });
    }
    for (const std::string_view kit : kKitFields) {
        // The result is dereferenced directly, so each name in kKitFields must match an entry of
        // teamFields() exactly.
        const FieldInfo f = *findField(teamFields(), kit);
        add(std::string(kit) + "Colour", text, [f](const TeamRow& r, ValueSink& out) {
            out.text(colourCode(colourIndex(static_cast<std::uint16_t>(readField(data(r), f)))));
        });
    }
    // Both fields and the flag are captured by copy because the column outlives this call. The
    // stored colours are turned into indexes first, and `hint` then picks which text is made from
    // the same pair.
    auto kit = [&](std::string name, FieldAt<std::uint16_t> shirt, FieldAt<std::uint16_t> shorts, bool hint) {
        add(std::move(name), text, [=](const TeamRow& r, ValueSink& out) {
            const int a = colourIndex(get(data(r), shirt)), b = colourIndex(get(data(r), shorts));
            out.text(hint ? kitHint(a, b) : kitText(a, b));
        });
    };
    kit("HomeKit", TeamField::HomeShirt, TeamField::HomeShorts, false);
    kit("HomeKitHint", TeamField::HomeShirt, TeamField::HomeShorts, true);
    kit("AwayKit", TeamField::AwayShirt, TeamField::AwayShorts, false);
    kit("AwayKitHint", TeamField::AwayShirt, TeamField::AwayShorts, true);
    // Blocks form the outer loop so that each finance prefix is one run of paths. The field for a
    // block and item is resolved here, leaving a single read per row.
    for (const auto& [name, column] : kFinanceBlocks)
        for (const FinanceRow& row : financeRows())
            add(std::string(name) + "." + captionKey(row.Caption), integer,
                [field = financeItem(column, row.Item)](const TeamRow& r, ValueSink& out) { out.number(get(data(r), field)); });
    add("CurrentBalance", integer, [](const TeamRow& r, ValueSink& out) { out.number(currentBalance(*r.Record)); });
    add("CurrentBalanceText", text, [](const TeamRow& r, ValueSink& out) { putRecordText(out, poundsText(currentBalance(*r.Record))); });
    return cols;
}

// Objects of the tree by dotted path, made on first use.
OutputNode& objectAt(OutputNode& root, std::vector<std::pair<std::string, OutputNode*>>& open, std::string_view path) {
    // `open` holds the chain of objects of the previous path; paths that
    // share a prefix follow each other in the column lists.
    std::size_t depth = 0;
    // Example: after "Contract.Bonuses.A", the path "Contract.Clauses.B" finds "Contract" open at
    // depth 0 and reuses it. At depth 1 the prefix differs, so "Contract.Bonuses" is dropped and a
    // "Clauses" object is added under "Contract".
    OutputNode* node = &root;
    std::string prefix;
    for (std::size_t from = 0;;) {
        const std::size_t dot = path.find('.', from);
        if (dot == std::string_view::npos) break;
        prefix = std::string(path.substr(0, dot));
        if (depth < open.size() && open[depth].first == prefix) {
            node = open[depth].second;
        } else {
            // Deeper entries are dropped before the parent gains a child, so no pointer to one of
            // its children is kept across an add that might move them.
            open.resize(depth);
            node = &node->add(std::string(path.substr(from, dot - from)), OutputNode::object());
            open.emplace_back(prefix, node);
        }
        ++depth;
        from = dot + 1;
    }
    // Drops objects deeper than this path, as the caller is about to add a leaf to `node`. A path
    // without a dot empties the chain and returns the root.
    open.resize(depth);
    return *node;
}

// Only a number carries the note; for the other kinds it is discarded.
OutputNode nodeOf(const ColumnValue& v, const std::string& note) {
    switch (v.Type) {
        case ColumnValue::Kind::Text: return OutputNode::text(v.Text);
        case ColumnValue::Kind::Boolean: return OutputNode::boolean(v.Number != 0);
        case ColumnValue::Kind::List: {
            OutputNode list = OutputNode::list();
            for (const std::int64_t n : v.List) list.push(OutputNode::number(n));
            return list;
        }
        case ColumnValue::Kind::Number: break;
    }
    return OutputNode::number(v.Number, note);
}

template <typename Row>
OutputNode treeOf(const std::vector<Column<Row>>& columns, const Row& row) {
    OutputNode root = OutputNode::object();
    std::vector<std::pair<std::string, OutputNode*>> open;
    for (const auto& c : columns) {
        OutputNode& parent = objectAt(root, open, c.Path);
        // For a path without a dot rfind gives npos, and npos + 1 wraps to 0, so the whole path
        // becomes the leaf name.
        const std::string leaf = c.Path.substr(c.Path.rfind('.') + 1);
        parent.add(leaf, nodeOf(c.Get(row), c.Note ? c.Note(row) : std::string()));
    }
    return root;
}

// Takes 1-based numbers, while PlayerName wants the stored 0-based one: entry 12 asks for name 11.
// A 0 must not be passed in, as it would turn into 65535; that is why the selection, which may
// hold zeros, is not listed through here.
OutputNode playerList(const TeamRow& row, const std::vector<std::int32_t>& numbers) {
    OutputNode list = OutputNode::list();
    for (const std::int32_t n : numbers) {
        OutputNode entry = OutputNode::object();
        entry.add("Player", OutputNode::number(n));
        entry.add("Name", OutputNode::text(row.PlayerName(static_cast<std::uint16_t>(n - 1))));
        list.push(std::move(entry));
    }
    return list;
}

// Gathers the value a column puts as one ColumnValue.
class ValueCollector final : public ValueSink {
public:
    // Each put overwrites the last one, so a column is expected to put exactly one value.
    ColumnValue Value;
    void number(std::int64_t v) override { Value = ColumnValue::number(v); }
    void text(std::string_view utf8) override { Value = ColumnValue::text(std::string(utf8)); }
    void boolean(bool v) override { Value = ColumnValue::boolean(v); }
    void list(std::span<const std::int64_t> v) override { Value = ColumnValue::list({v.begin(), v.end()}); }
};

}  // namespace

template <typename Row>
ColumnValue Column<Row>::Get(const Row& row) const {
    ValueCollector collector;
    Put(row, collector);
    // The explicit move is needed because a member of a local object is not moved from implicitly;
    // without it the text or list would be copied.
    return std::move(collector.Value);
}

// Get is defined in this source file and uses a class local to it, so both row types are
// instantiated here for other files to link against. A new row type needs its own line.
template struct Column<PlayerRow>;
template struct Column<TeamRow>;

// Replays a collected value into another sink, the reverse of ValueCollector. Booleans travel in
// Number and are turned back into a bool here.
void putValue(const ColumnValue& value, ValueSink& out) {
    switch (value.Type) {
        case ColumnValue::Kind::Number: out.number(value.Number); return;
        case ColumnValue::Kind::Text: out.text(value.Text); return;
        case ColumnValue::Kind::Boolean: out.boolean(value.Number != 0); return;
        case ColumnValue::Kind::List: out.list(value.List); return;
    }
}

std::string joinedNumbers(std::span<const std::int64_t> numbers) {
    std::string out;
    out.reserve(4 * numbers.size());  // small numbers and their commas in one allocation
    // The longest 64-bit value, with its sign, takes 20 characters, so to_chars has room and its
    // error result need not be checked.
    char digits[24];
    for (const std::int64_t n : numbers) {
        // Each number writes at least one digit, so an empty `out` marks the first element. The
        // numbers 7, 8, 10 give "7,8,10", and an empty list gives an empty string.
        if (!out.empty()) out += ',';
        out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    }
    return out;
}

// A boolean shares Number with the numeric kind and so comes out as digits, not as a word.
std::string ColumnValue::plain() const {
    switch (Type) {
        case Kind::Text: return Text;
        case Kind::List: return joinedNumbers(List);
        case Kind::Number:
        case Kind::Boolean: break;
    }
    return std::to_string(Number);
}

const std::optional<std::string>& TeamNameCache::name(std::uint16_t teamNo) {
    if (teamNo >= names_.size()) names_.resize(std::size_t{teamNo} + 1);
    auto& slot = names_[teamNo];
    // Two optionals are nested: the outer one says whether the team was looked up, the inner one
    // whether a name was found. A miss is thus remembered too and not looked up again. If the
    // lookup throws, the slot stays empty and the next call tries again.
    if (!slot) slot = lookup_(teamNo);
    return *slot;
}

const std::string& TeamNameCache::label(std::uint16_t teamNo) {
    // Made with a lookup that finds nothing, so teamLabel supplies its own wording for an unknown
    // team; the 0 is only a filler argument. Every team without a name shares this string.
    static const std::string unknown = teamLabel([](std::uint16_t) { return std::nullopt; }, 0);
    const auto& found = name(teamNo);
    return found ? *found : unknown;
}

const std::string& TeamNameCache::labelText(std::uint16_t teamNo) {
    if (teamNo >= texts_.size()) texts_.resize(std::size_t{teamNo} + 1);
    auto& slot = texts_[teamNo];
    // The converted label has its own slots beside names_, so a team's text is converted once even
    // when the label is the one for unknown teams.
    if (!slot) slot = cp1252ToUtf8(label(teamNo));
    return *slot;
}

TeamNameLookup TeamNameCache::lookup() {
    // The returned function points back at this cache, which must stay alive and in place for as
    // long as the function is used.
    return [this](std::uint16_t teamNo) { return name(teamNo); };
}

const std::vector<PlayerColumn>& playerColumns() {
    // Built once and never changed afterwards, which lets findColumn hand out pointers into the
    // vector.
    static const std::vector<PlayerColumn> columns = buildPlayerColumns();
    return columns;
}

const std::vector<TeamColumn>& teamColumns() {
    static const std::vector<TeamColumn> columns = buildTeamColumns();
    return columns;
}

// "Contract.Bonuses.A" becomes "Contract_Bonuses_A". Paths that differ only in '.' against '_'
// would end up with the same name.
std::string sqlName(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '.') c = '_';
    return out;
}

namespace {

// Columns by their loose key, made once: an import looks up every field of
// every change.
template <typename Row>
const Column<Row>* findColumn(const std::vector<Column<Row>>& columns, std::string_view field) {
    // There is one map per row type, filled from the list given on the first call, so later calls
    // must pass that same list. If two paths share a loose key, emplace keeps the earlier column.
    static const auto byKey = [&columns] {
        std::unordered_map<std::string, const Column<Row>*> map;
        for (const auto& c : columns) map.emplace(looseKey(c.Path), &c);
        return map;
    }();
    const auto found = byKey.find(looseKey(field));
    return found == byKey.end() ? nullptr : found->second;
}

}  // namespace

const PlayerColumn* findPlayerColumn(std::string_view field) { return findColumn(playerColumns(), field); }
const TeamColumn* findTeamColumn(std::string_view field) { return findColumn(teamColumns(), field); }

// The row stores the addresses of the record and the cache, so both must outlive it.
PlayerRow playerRow(Session& session, const TPlayerRecord& record, std::int32_t number, TeamNameCache& teams) {
    return PlayerRow{&record, number, session.gameDay(), &teams};
}

TeamRow teamRow(Session& session, const TTeamRecord& record, std::int32_t number) {
    // The name function keeps a reference to the session and reads from its files on each call. It
    // takes a 0-based player number; one beyond the index, or a record that cannot be read, gives
    // an empty name so the rest of the team is still listed. Exceptions other than RecordIoError
    // pass through.
    return TeamRow{&record, number, [&session](std::uint16_t p) {
                       if (p >= session.PlayerIndex.size()) return std::string();
                       try {
                           const PlayerNames names = session.Files.readPlayerNames(session.PlayerIndex[p]);
                           return cp1252ToUtf8(formatName(names.FirstName, names.Surname, session.Settings.FormatName));
                       } catch (const RecordIoError&) {
                           return std::string();
                       }
                   }};
}

OutputNode playerTree(const PlayerRow& row) { return treeOf(playerColumns(), row); }

// The player lists are added after the columns and are not columns themselves, so findTeamColumn
// does not find them.
OutputNode teamTree(const TeamRow& row) {
    OutputNode root = treeOf(teamColumns(), row);
    root.add("Squad", playerList(row, teamListNumbers(*row.Record, TeamList::Squad)));
    OutputNode& selection = root.add("Selection", OutputNode::list());
    // The reference into root is used up before the next add on root, which might move its
    // children.
    for (const std::int32_t n : teamListNumbers(*row.Record, TeamList::Selection)) selection.push(OutputNode::number(n));
    root.add("ShortList", playerList(row, teamListNumbers(*row.Record, TeamList::ShortList)));
    return root;
}

std::vector<std::int32_t> teamListNumbers(const TTeamRecord& team, TeamList list) {
    std::vector<std::int32_t> out;
    switch (list) {
        case TeamList::Squad:
            for (const std::uint16_t p : squadEntries(team)) out.push_back(p + 1);
            break;
        case TeamList::ShortList:
            for (const std::uint16_t p : shortListEntries(team)) out.push_back(p + 1);
            break;
        case TeamList::Selection:
            // Empty slots are kept as 0 so that an entry's place in the list still tells its slot:
            // stored 4, kNoPlayer, 9 gives 5, 0, 10.
            for (std::size_t k = 0; k < TeamField::SelectionSlots; ++k)
                out.push_back(static_cast<std::int32_t>(userNumber(get(team.Data, selectionEntry(k)), kNoPlayer)));
            break;
    }
    return out;
}

}  // namespace velmora
