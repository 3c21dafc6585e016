#include "cli/record_changes.hpp"

#include "cli/cli.hpp"
#include "model/record_columns.hpp"

namespace velmora::cli {

bool isPlayerColumn(const std::string& field) { return findPlayerColumn(field) != nullptr; }
bool isTeamColumn(const std::string& field) { return findTeamColumn(field) != nullptr; }

void setPlayerFields(Session& session, const std::vector<FieldChange>& changes) {
    try {
        velmora::applyPlayerChanges(session, changes, isPlayerColumn);
    } catch (const ChangeRefused& e) {
        throw CommandFailure(e.what());
    }
}

void setTeamFields(Session& session, const std::vector<FieldChange>& changes) {
    try {
        velmora::applyTeamChanges(session, changes, isTeamColumn);
    } catch (const ChangeRefused& e) {
        throw CommandFailure(e.what());
    }
}

}  // namespace velmora::cli
