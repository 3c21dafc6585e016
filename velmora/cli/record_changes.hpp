#pragma once
// The editor's rules for changes by field name (model/record_changes.hpp)
// as the commands apply them: a field that is a column of the output but
// not one `set` takes is refused as "not edited by the editor", and a
// refusal fails the command (CommandFailure, exit 1) with its message.

#include <vector>

#include "model/record_changes.hpp"

namespace velmora::cli {

// Applies the changes in order to session.CurrentPlayer (OriginalPlayer is
// the record as read), then the rules that span fields.
void setPlayerFields(Session& session, const std::vector<FieldChange>& changes);
// Applies the changes in order to session.CurrentTeam.
void setTeamFields(Session& session, const std::vector<FieldChange>& changes);

// The read-only fields of the output: columns that `set` does not take.
[[nodiscard]] bool isPlayerColumn(const std::string& field);
[[nodiscard]] bool isTeamColumn(const std::string& field);

}  // namespace velmora::cli
