// velmora-cli --game DIR --slot N query SQL [--format table|tsv|csv|json]
// velmora-cli --game DIR --slot N export players|teams --format csv|json [--out FILE]
// velmora-cli --game DIR --slot N import players|teams FILE.json
//
// query runs one read-only statement over the tables of slot_tables.hpp;
// export writes a whole table with the same columns. import applies a list
// of changes, each an object {"Number": N, "Field": value, ...} with the
// fields of `set` (nested objects or '_' for '.' as export writes them),
// read change by change (change_list.hpp). Every change is checked on every
// record before the first write; a field whose value is already the
// record's is left alone, and a record that its changes leave as it was is
// not written, so an export imported back changes nothing. Then each
// changed record is written whole and the changes are printed
// "NUMBER<TAB>Field<TAB>before<TAB>after".

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <filesystem>
#include <fstream>
#include <set>

#include "cli/change_list.hpp"
#include "cli/cli.hpp"
#include "cli/json_reader.hpp"
#include "model/output_tree.hpp"
#include "cli/record_changes.hpp"
#include "model/record_columns.hpp"
#include "query/slot_tables.hpp"
#include "common/data_file.hpp"
#include "model/team_model.hpp"

namespace velmora::cli {

using query::QueryFormat;
using query::SlotDatabase;

namespace {

QueryFormat formatValue(const std::string& text, bool tableAllowed) {
    if (text == "table" && tableAllowed) return QueryFormat::Table;
    if (text == "tsv" && tableAllowed) return QueryFormat::Tsv;
    if (text == "csv") return QueryFormat::Csv;
    if (text == "json") return QueryFormat::Json;
    throw UsageError("'" + text + "' is not a format (" + (tableAllowed ? "table, tsv, csv or json" : "csv or json") + ")");
}

// Splits off "--format F", "--out FILE" and "--timeout SECONDS" (also
// "--format=F"); the other words are returned in order.
struct OutputOptions {
    std::optional<std::string> Format;
    std::optional<std::string> Out;
    std::optional<std::string> Timeout;
    std::vector<std::string> Words;
};

OutputOptions outputOptions(const std::vector<std::string>& args, bool outAllowed, bool timeoutAllowed) {
    OutputOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string value;
        if (optionValue(args, i, "--format", value)) {
            o.Format = value;
            continue;
        }
        if (outAllowed && optionValue(args, i, "--out", value)) {
            o.Out = value;
            continue;
        }
        if (timeoutAllowed && optionValue(args, i, "--timeout", value)) {
            o.Timeout = value;
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') throw UsageError("unknown option '" + arg + "'");
        o.Words.push_back(arg);
    }
    return o;
}

// An output stream into a new file that replaces another once it is whole
// (datafile::Replacement), in pieces of 64 KiB.
class ReplacementBuf : public std::streambuf {
public:
    explicit ReplacementBuf(datafile::Replacement& file) : file_(file) { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

protected:
    int_type overflow(int_type c) override {
        if (!handOn()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override { return handOn() ? 0 : -1; }

private:
    bool handOn() {
        const auto* from = reinterpret_cast<const std::uint8_t*>(pbase());
        const bool written = file_.write({from, static_cast<std::size_t>(pptr() - pbase())});
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return written;
    }

    datafile::Replacement& file_;
    std::array<char, 64 * 1024> buffer_{};
};

// Writes FILE through a new file that replaces it only once it is whole, so
// a failed export never leaves half a file under FILE's name; a link at FILE
// has the file it leads to replaced. FILE may also be a device or a pipe,
// written straight into; a folder is refused.
void writeOut(const std::string& path, const std::function<void(std::ostream&)>& write) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);  // through links
    if (std::filesystem::is_directory(status)) throw CommandFailure(path + " is a folder; nothing was written");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        // A device or a pipe (/dev/stdout, a FIFO) is written into, never
        // replaced by a file of the same name: there is no file whose old
        // content a replacement or a journal could keep, so it is written
        // straight, and a write it refuses fails the export.
        std::ofstream out(path, std::ios::binary);
        if (!out) throw CommandFailure("cannot write " + path);
        write(out);
        out.flush();
        if (!out) throw CommandFailure("cannot write " + path + " (the disk may be full)");
        return;
    }
    datafile::Replacement file(path);
    if (!file) throw CommandFailure("cannot write " + path + ": " + file.problem() + "; nothing was written");
    ReplacementBuf buffer(file);
    std::ostream out(&buffer);
    write(out);  // a throw removes the new file with `file`
    out.flush();
    if (!out) {
        throw CommandFailure("cannot write " + path + ": " +
                             (file.problem().empty() ? std::string("the output stopped") : file.problem()) +
                             "; nothing was written");
    }
    if (const std::string problem = file.commit(); !problem.empty())
        throw CommandFailure("cannot write " + path + ": " + problem + "; nothing was written");
}

// --- import ----------------------------------------------------------------

// A record of the import, checked, waiting to be written.
template <typename Record>
struct Pending {
    std::int32_t Number = 0;
    Record Shown;   // as shown before the changes
    Record Stored;  // as read, written back should a later write fail
    Record Changed;
};

// How import treats one kind of record.
struct PlayerKind {
    using Record = TPlayerRecord;
    static constexpr std::string_view Name = "player";
    static std::size_t count(Session& s) { return s.PlayerIndex.size(); }
    static bool load(Session& s, std::int32_t n) { return s.loadPlayer(n); }
    static Record& current(Session& s) { return s.CurrentPlayer; }
    static Record& original(Session& s) { return s.OriginalPlayer; }
    static void apply(Session& s, const std::vector<FieldChange>& c) { setPlayerFields(s, c); }
    static bool settable(const std::string& field) { return isSettablePlayerField(field); }
    static const ChangeFields& fields() {
        static const ChangeFields known{
            [](const std::string& f) { return isSettablePlayerField(f) || findPlayerColumn(f) != nullptr; },
            playerFieldKey};
        return known;
    }
    static void add(Session& s, datafile::Transaction& change, std::int32_t n, const Record& before,
                    const Record& after) {
        s.addPlayerBlock(change, static_cast<std::size_t>(n - 1), before.Data, after.Data);
    }
    // The record's shown value of `field`, when it is a column.
    static std::optional<ColumnValue> shownValue(Session& s, const Record& r, std::int32_t n, TeamNameCache& teams,
                                                 const std::string& field) {
        if (const PlayerColumn* c = findPlayerColumn(field)) return c->Get(playerRow(s, r, n, teams));
        return std::nullopt;
    }
    static std::size_t report(std::ostream& out, Session& s, const Pending<Record>& p, TeamNameCache& teams) {
        return writeChanges(out, std::to_string(p.Number) + "\t", playerColumns(), playerRow(s, p.Shown, p.Number, teams),
                            playerRow(s, p.Changed, p.Number, teams));
    }
};

struct TeamKind {
    using Record = TTeamRecord;
    static constexpr std::string_view Name = "team";
    static std::size_t count(Session& s) { return s.TeamIndex.size(); }
    static bool load(Session& s, std::int32_t n) { return s.loadTeam(n); }
    static Record& current(Session& s) { return s.CurrentTeam; }
    static Record& original(Session& s) { return s.OriginalTeam; }
    static void apply(Session& s, const std::vector<FieldChange>& c) { setTeamFields(s, c); }
    static bool settable(const std::string& field) { return isSettableTeamField(field); }
    static const ChangeFields& fields() {
        static const ChangeFields known{[](const std::string& f) {
                                            return isSettableTeamField(f) || findTeamColumn(f) != nullptr ||
                                                   teamList(looseKey(f));
                                        },
                                        teamFieldKey};
        return known;
    }
    static void add(Session& s, datafile::Transaction& change, std::int32_t n, const Record& before,
                    const Record& after) {
        s.addTeamBlock(change, static_cast<std::size_t>(n - 1), before.Data, after.Data);
    }
    static std::optional<ColumnValue> shownValue(Session& s, const Record& r, std::int32_t n, TeamNameCache&,
                                                 const std::string& field) {
        if (const TeamColumn* c = findTeamColumn(field)) return c->Get(teamRow(s, r, n));
        // The lists, as the teams table and its export show them.
        if (const auto list = teamList(looseKey(field))) {
            std::string joined;
            for (const std::int32_t p : teamListNumbers(r, *list)) joined += (joined.empty() ? "" : ",") + std::to_string(p);
            return ColumnValue::text(joined);
        }
        return std::nullopt;
    }
    // The list a loose key names, as the teams table has the lists.
    static std::optional<TeamList> teamList(const std::string& key) {
        constexpr std::pair<std::string_view, TeamList> lists[] = {
            {"squad", TeamList::Squad}, {"selection", TeamList::Selection}, {"shortlist", TeamList::ShortList}};
        for (const auto& [name, list] : lists)
            if (key == name) return list;
        return std::nullopt;
    }
    static std::size_t report(std::ostream& out, Session& s, const Pending<Record>& p, TeamNameCache&) {
        return writeChanges(out, std::to_string(p.Number) + "\t", teamColumns(), teamRow(s, p.Shown, p.Number),
                            teamRow(s, p.Changed, p.Number));
    }
};

// A change list value that is already the record's: the same text, or a
// true or false where the record shows a yes/no of that value.
bool holdsValue(const ColumnValue& shown, const FieldChange& f) {
    if (f.Boolean) return shown.Type == ColumnValue::Kind::Boolean && (shown.Number != 0) == (f.Value == "true");
    return shown.plain() == f.Value;
}

template <typename Kind>
int importRecords(CommandContext& ctx, Session& session, const std::string& source, std::string_view text) {
    using Record = typename Kind::Record;
    const std::string kind(Kind::Name);
    TeamNameCache teams(session.teamNames());
    std::vector<Pending<Record>> pending;
    std::set<std::int32_t> seen;
    const auto take = [&](ChangeObject& change) {
        const std::string where = "change " + std::to_string(change.Place);
        std::vector<FieldChange>& fields = change.Fields;
        const auto number = std::find_if(fields.begin(), fields.end(),
                                         [](const FieldChange& f) { return looseKey(f.Field) == "number"; });
        if (number == fields.end()) throw CommandFailure(where + " has no Number; nothing was written");
        const std::string numberText = messageValue(number->Value);
        const auto n = number->Boolean ? std::nullopt : parseNumber(number->Value, 1000000);
        if (!n || *n < 1 || *n > Kind::count(session))
            throw CommandFailure(where + ": there is no " + kind + " " + numberText + " (the slot has " +
                                 std::to_string(Kind::count(session)) + "); nothing was written");
        const auto no = static_cast<std::int32_t>(*n);
        if (!seen.insert(no).second)
            throw CommandFailure(where + ": " + kind + " " + numberText + " is changed twice; nothing was written");
        if (!Kind::load(session, no)) throw CommandFailure("cannot read " + kind + " " + numberText);
        const Record shown = Kind::current(session);
        // A field that already holds the value is no change; one that
        // does not is a change only where `set` takes the field.
        std::vector<FieldChange> changes;
        for (FieldChange& f : fields) {
            if (&f == &*number) continue;
            const auto value = Kind::shownValue(session, shown, no, teams, f.Field);
            if (value && holdsValue(*value, f)) continue;
            if (!Kind::settable(f.Field) && value)
                throw CommandFailure(kind + " " + numberText + ": '" + changeText(f) + "': " + messageValue(f.Field) +
                                     " is not edited by the editor; nothing was written");
            changes.push_back(std::move(f));  // a value may be most of the file: never copied
        }
        if (changes.empty()) return;
        try {
            Kind::apply(session, changes);
        } catch (const CommandFailure& e) {
            throw CommandFailure(kind + " " + numberText + ": " + e.what());
        }
        // Changes that leave the record as it was (a value given in
        // another form, a Fix of nothing) write nothing.
        const Record& changed = Kind::current(session);
        if (changed.Data == shown.Data || changed.Data == Kind::original(session).Data) return;
        pending.push_back({no, shown, Kind::original(session), changed});
    };
    try {
        readChangeList(text, source, Kind::fields(), take);
    } catch (const JsonError& e) {
        throw CommandFailure(source + " is not valid JSON: " + e.what() + "; nothing was written");
    }
    // Every change is good: every record is written whole, all of them as
    // one change of the slot, so that the import is made whole or not at
    // all, even when the program is stopped part way.
    if (!pending.empty()) {
        datafile::Transaction change = session.newChange();
        for (const auto& p : pending) Kind::add(session, change, p.Number, p.Stored, p.Changed);
        if (!session.commitChange(change)) {
            if (session.LastWriteConflict && session.LastConflictBlock < pending.size())
                throw CommandFailure(kind + " " + std::to_string(pending[session.LastConflictBlock].Number) +
                                     " was changed by another program since it was read; nothing was written");
            throw CommandFailure("cannot write the " + kind + "s: " + session.LastWriteError);
        }
    }
    for (const auto& p : pending) Kind::report(ctx.out, session, p, teams);
    ctx.out << pending.size() << ' ' << kind << (pending.size() == 1 ? "" : "s") << " written\n";
    return 0;
}

// The whole file in one string of its size: a change list may be hundreds
// of megabytes, read once and never copied.
std::string readWholeFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw CommandFailure("cannot read " + path + ": it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CommandFailure("cannot read " + path);
    std::string text;
    if (const auto size = std::filesystem::file_size(path, error); !error) text.reserve(size);
    std::vector<char> block(1 << 16);
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
        text.append(block.data(), static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw CommandFailure("cannot read " + path);
    return text;
}

std::string tableArgument(const std::vector<std::string>& words, std::string_view command) {
    if (words.empty() || (words[0] != "players" && words[0] != "teams"))
        throw UsageError(std::string(command) + " needs 'players' or 'teams'");
    return words[0];
}

}  // namespace

int runQuery(CommandContext& ctx) {
#if !VELMORA_HAVE_SQLITE
    (void)ctx;
    throw CommandFailure("query is not available in this build (it needs SQLite)");
#else
    const OutputOptions o = outputOptions(ctx.args, false, true);
    if (o.Words.empty()) throw UsageError("query needs an SQL statement");
    const QueryFormat format = o.Format ? formatValue(*o.Format, true) : QueryFormat::Table;
    std::optional<std::chrono::duration<double>> timeLimit;
    if (o.Timeout) timeLimit = timeoutValue(*o.Timeout);
    std::string sql = o.Words[0];
    for (std::size_t i = 1; i < o.Words.size(); ++i) sql += " " + o.Words[i];
    const auto opened = openSlotSession(ctx);
    SlotDatabase db(opened->session);
    db.run(sql, format, ctx.out, timeLimit);
    return 0;
#endif
}

int runExport(CommandContext& ctx) {
    const OutputOptions o = outputOptions(ctx.args, true, false);
    const std::string table = tableArgument(o.Words, "export");
    if (o.Words.size() > 1) throw UsageError("export takes one table");
    if (!o.Format) throw UsageError("export needs --format csv or --format json");
    const QueryFormat format = formatValue(*o.Format, false);
    const auto opened = openSlotSession(ctx);
    SlotDatabase db(opened->session);
    if (o.Out) writeOut(*o.Out, [&](std::ostream& out) { db.exportTable(table, format, out); });
    else db.exportTable(table, format, ctx.out);
    return 0;
}

int runImport(CommandContext& ctx) {
    const auto& args = ctx.args;
    const std::string table = tableArgument(args, "import");
    if (args.size() != 2) throw UsageError("import needs a table and one JSON file");
    const std::string text = readWholeFile(args[1]);
    const auto opened = openSlotSession(ctx);
    holdForWriting(opened->session);
    if (table == "players") return importRecords<PlayerKind>(ctx, opened->session, args[1], text);
    return importRecords<TeamKind>(ctx, opened->session, args[1], text);
}

}  // namespace velmora::cli
