/*
 * Runs one list of field changes over many player or team records and writes the results as a
 * single transaction. PlayerBatch and TeamBatch supply the calls that differ between the two
 * kinds, and changeRecords is the path they share: check the field names, take the write lock,
 * then read, normalise, change and compare each record. Altered blocks gather in the transaction,
 * which is committed only after the last record was checked, so a refusal can still stop the
 * write. A dry run takes the same path without lock, transaction or commit.
 */
#include "model/batch_change.hpp"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "model/player_model.hpp"
#include "model/team_model.hpp"

namespace velmora {

namespace {

// How a batch reads, changes and writes one kind of record.
struct PlayerBatch {
    using Record = TPlayerRecord;
    static constexpr std::string_view Name = "player";
    static std::size_t count(const Session& s) { return s.PlayerIndex.size(); }
    // Numbers are 1-based and the index 0-based, so n must already lie in 1..count(s): n = 1 reads
    // entry 0.
    static bool read(Session& s, std::int32_t n, Record& record) {
        return s.Files.readPlayer(s.PlayerIndex[static_cast<std::size_t>(n - 1)], record);
    }
    static void show(const Session& s, Record& record) { normalisePlayer(record, s.gameDay()); }
    // `original` is the record as read, before show(). The player rules take it and the game day
    // as well; the team rules need neither.
    static void apply(const Session& s, Record& current, const Record& original, const std::vector<FieldChange>& c) {
        applyPlayerChanges(current, original, s.gameDay(), c);
    }
    static std::vector<FieldDifference> differences(const Record& a, const Record& b) { return playerDifferences(a, b); }
    static void add(const Session& s, datafile::Transaction& change, std::int32_t n, std::span<const std::uint8_t> before,
                    std::span<const std::uint8_t> after) {
        s.addPlayerBlock(change, static_cast<std::size_t>(n - 1), before, after);
    }
    static void checkNames(const std::vector<FieldChange>& c) { checkPlayerFieldNames(c); }
    static std::int32_t shown(const Session& s) { return s.CurrentPlayerNo; }
    static void readShownAgain(Session& s) { (void)s.loadPlayer(s.CurrentPlayerNo); }
};

// Offers the same static members as PlayerBatch, since changeRecords calls both kinds through the
// same names.
struct TeamBatch {
    using Record = TTeamRecord;
    static constexpr std::string_view Name = "team";
    static std::size_t count(const Session& s) { return s.TeamIndex.size(); }
    static bool read(Session& s, std::int32_t n, Record& record) {
        return s.Files.readTeam(s.TeamIndex[static_cast<std::size_t>(n - 1)], record);
    }
    static void show(const Session&, Record& record) { normaliseTeam(record); }
    static void apply(const Session&, Record& current, const Record&, const std::vector<FieldChange>& c) {
        applyTeamChanges(current, c);
    }
    static std::vector<FieldDifference> differences(const Record& a, const Record& b) { return teamDifferences(a, b); }
    static void add(const Session& s, datafile::Transaction& change, std::int32_t n, std::span<const std::uint8_t> before,
                    std::span<const std::uint8_t> after) {
        s.addTeamBlock(change, static_cast<std::size_t>(n - 1), before, after);
    }
    static void checkNames(const std::vector<FieldChange>& c) { checkTeamFieldNames(c); }
    static std::int32_t shown(const Session& s) { return s.CurrentTeamNo; }
    static void readShownAgain(Session& s) { (void)s.loadTeam(s.CurrentTeamNo); }
};

template <typename Kind>
BatchResult changeRecords(Session& session, std::span<const std::int32_t> numbers,
                          const std::vector<FieldChange>& changes, const BatchOptions& options) {
    using Record = typename Kind::Record;
    const std::string kind(Kind::Name);
    BatchResult result;
    // The records checked and changed, each block added to the change as it
    // is checked (as read, which the write expects to find, and as
    // changed): nothing is written before the change is made whole.
    std::optional<datafile::Transaction> change;
    std::vector<std::int32_t> pending;  // the numbers of the blocks added, in order
    // A field that no record takes refuses the batch before a record is read.
    try {
        Kind::checkNames(changes);
    } catch (const ChangeRefused& e) {
        result.Outcome = BatchOutcome::Failed;
        result.Problem = e.Reason;
        return result;
    }
    // Declared outside the `if` so that the lock is held until the function returns, over the
    // reads, the commit and the reload.
    std::optional<ScopedWriteLock> lock;
    if (!options.DryRun) {
        lock.emplace(session);
        if (!lock->problem().empty()) {
            result.Outcome = BatchOutcome::Failed;
            result.Problem = lock->problem();
            return result;
        }
        change.emplace(session.newChange());
    }
    std::unordered_set<std::int32_t> seen;
    Record stored, current;
    for (const std::int32_t n : numbers) {
        // A repeated number is skipped before any other check: 7, 7 gives one change and 900, 900
        // at most one refusal. Otherwise the same block would be added twice.
        if (!seen.insert(n).second) continue;
        // n < 1 is tested first, so a negative number is never cast to a huge unsigned one.
        if (n < 1 || static_cast<std::size_t>(n) > Kind::count(session)) {
            result.Refused.push_back({n, "there is no " + kind + " " + std::to_string(n) + " (the slot has " +
                                             std::to_string(Kind::count(session)) + ")"});
            continue;
        }
        try {
            if (!Kind::read(session, n, stored)) {
                result.Refused.push_back({n, "cannot read " + kind + " " + std::to_string(n)});
                continue;
            }
        } catch (const RecordIoError& e) {
            result.Refused.push_back({n, "cannot read " + kind + " " + std::to_string(n) + ": " + e.what()});
            continue;
        }
        // Three states are kept apart: `stored` as read, `current` as shown after normalising,
        // `changed` after the edits. Differences are reported from current to changed, but the
        // block pairs stored with changed, so a written record carries its normalised values too.
        current = stored;
        Kind::show(session, current);
        Record changed = current;
        try {
            Kind::apply(session, changed, stored, changes);
        } catch (const ChangeRefused& e) {
            // `changed` is a copy, so edits applied to it before the refusal go no further.
            result.Refused.push_back({n, e.Reason});
            continue;
        }
        // Changes that leave the record as shown or as stored (a value it
        // holds already, a band it is in) write nothing, as in an import.
        if (changed.Data == current.Data || changed.Data == stored.Data) {
            ++result.Unchanged;
            continue;
        }
        result.Changed.push_back({n, Kind::differences(current, changed)});
        // Grows in step with the transaction's blocks, so that a block's position finds its record
        // number after a failed commit.
        pending.push_back(n);
        if (change) Kind::add(session, *change, n, stored.Data, changed.Data);
    }
    // Tested before the refusals, so a dry run ends as Checked even when records refuse; they are
    // still listed in Refused.
    if (options.DryRun) {
        result.Outcome = BatchOutcome::Checked;
        return result;
    }
    if (!result.Refused.empty() && !options.SkipRefused) {
        result.Outcome = BatchOutcome::Refused;
        return result;
    }
    // Outcome is still Written here, for instance when no record changed, or when all refused and
    // SkipRefused is set.
    if (pending.empty()) return result;
    if (!session.commitChange(*change)) {
        result.Outcome = BatchOutcome::Failed;
        // LastConflictBlock is used as a 0-based position: with pending {4, 9}, block 1 names
        // record 9. An index outside the list falls to the general message.
        if (session.LastWriteConflict && session.LastConflictBlock < pending.size())
            result.Problem = kind + " " + std::to_string(pending[session.LastConflictBlock]) +
                             " was changed by another program since it was read";
        else
            result.Problem = "cannot write the " + kind + "s: " + session.LastWriteError;
        return result;
    }
    const std::int32_t shown = Kind::shown(session);
    // A shown record that was refused or left unchanged is not reloaded, so its unsaved edits
    // stay.
    if (std::find(pending.begin(), pending.end(), shown) != pending.end()) Kind::readShownAgain(session);
    return result;
}

}  // namespace

BatchResult changePlayers(Session& session, std::span<const std::int32_t> numbers,
                          const std::vector<FieldChange>& changes, const BatchOptions& options) {
    return changeRecords<PlayerBatch>(session, numbers, changes, options);
}

BatchResult changeTeams(Session& session, std::span<const std::int32_t> numbers,
                        const std::vector<FieldChange>& changes, const BatchOptions& options) {
    return changeRecords<TeamBatch>(session, numbers, changes, options);
}

// A record with three differences gives three lines, each repeating its number; one with none
// gives no line.
std::string batchReportText(const BatchResult& result) {
    std::string out;
    for (const BatchRecordChange& r : result.Changed)
        for (const FieldDifference& f : r.Fields)
            out += std::to_string(r.Number) + "\t" + f.Field + "\t" + f.Before + "\t" + f.After + "\n";
    return out;
}

}  // namespace velmora
