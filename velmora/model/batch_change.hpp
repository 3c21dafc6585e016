#pragma once
// One change to many players or teams: a list of records (1-based numbers)
// and one or more field changes (Field=Value, Field+=N, Field-=N), each
// applied to each record through exactly the rules of `set`
// (record_changes.hpp). Every record is read and checked before the first
// write; then all the records the changes alter are written as one change
// of the slot (one journal, one backup), so that the batch is made whole
// or not at all, even when the program is stopped part way. A record that
// refuses a change refuses the whole batch unless the caller asks to write
// the others.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/record_changes.hpp"
#include "model/session.hpp"

namespace velmora {

struct BatchOptions {
    bool DryRun = false;       // check and report, write nothing
    bool SkipRefused = false;  // write the records that take the changes when others refuse them
};

// A record of the batch and the fields it changes, as shown before and
// after (playerDifferences / teamDifferences).
struct BatchRecordChange {
    std::int32_t Number = 0;
    std::vector<FieldDifference> Fields;
};

// A record that refuses the changes, and why ("'Condition=100': the player
// is injured (Fix=1 clears the injury first)").
struct BatchRefusal {
    std::int32_t Number = 0;
    std::string Reason;
};

enum class BatchOutcome {
    Written,  // the changed records were written (none, when the changes alter nothing)
    Checked,  // a dry run: nothing was written
    Refused,  // a record refuses the changes and the others are not written alone: nothing was written
    Failed,   // a change names no field, or the write failed or was refused (Problem): nothing was written
};

struct BatchResult {
    BatchOutcome Outcome = BatchOutcome::Written;
    // The records the batch writes (or, when it is not written, would
    // write), in the order they were given.
    std::vector<BatchRecordChange> Changed;
    std::vector<BatchRefusal> Refused;
    std::size_t Unchanged = 0;  // records the changes leave as they are
    std::string Problem;        // with Failed: why
};

// Applies `changes` to the players `numbers` (each once, in the order
// given; a number outside the slot or a record that cannot be read is a
// refusal). A change that names no field of `set` fails the batch. Written under the game folder's write lock (taken here unless
// the caller holds it). When the batch writes the player that the session
// shows, he is read again: unsaved changes of his are dropped, so a caller
// with unsaved changes asks the user first.
[[nodiscard]] BatchResult changePlayers(Session& session, std::span<const std::int32_t> numbers,
                                        const std::vector<FieldChange>& changes, const BatchOptions& options = {});
// The same for teams and the team fields of `set`.
[[nodiscard]] BatchResult changeTeams(Session& session, std::span<const std::int32_t> numbers,
                                      const std::vector<FieldChange>& changes, const BatchOptions& options = {});

// The report of the changes: "Number<TAB>Field<TAB>before<TAB>after", one
// line a field, records in the order of Changed.
[[nodiscard]] std::string batchReportText(const BatchResult& result);

}  // namespace velmora
