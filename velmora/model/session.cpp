#include "session.hpp"

#include <utility>

#include "model/team_model.hpp"

namespace velmora {

Session::Session(TSettings& settings, std::string gamePath)
    : Settings(settings), GamePath(normaliseFolder(gamePath)) {}

std::filesystem::path Session::slotFile(std::string_view prefix) const {
    return slotFileName(GamePath, prefix, CurrentSlot);
}

bool Session::loadPlayer(std::int32_t number) {
    if (number < 1 || static_cast<std::size_t>(number) > PlayerIndex.size()) return false;
    TPlayerRecord record;
    if (!Files.readPlayer(PlayerIndex[static_cast<std::size_t>(number - 1)], record)) return false;
    CurrentPlayerNo = number;
    CurrentPlayer = record;
    OriginalPlayer = std::move(record);
    normalisePlayer(CurrentPlayer, gameDay());
    PlayerChanged = false;
    return true;
}

bool Session::loadTeam(std::int32_t number) {
    if (number < 1 || static_cast<std::size_t>(number) > TeamIndex.size()) return false;
    TTeamRecord record;
    if (!Files.readTeam(TeamIndex[static_cast<std::size_t>(number - 1)], record)) return false;
    CurrentTeamNo = number;
    CurrentTeam = record;
    OriginalTeam = std::move(record);
    normaliseTeam(CurrentTeam);
    TeamChanged = false;
    return true;
}

bool Session::savePlayer() {
    if (CurrentPlayerNo < 1 || static_cast<std::size_t>(CurrentPlayerNo) > PlayerIndex.size()) return false;
    if (!Files.writePlayer(PlayerIndex[static_cast<std::size_t>(CurrentPlayerNo - 1)], CurrentPlayer)) return false;
    PlayerChanged = false;
    return true;
}

bool Session::saveTeam() {
    if (CurrentTeamNo < 1 || static_cast<std::size_t>(CurrentTeamNo) > TeamIndex.size()) return false;
    if (!Files.writeTeam(TeamIndex[static_cast<std::size_t>(CurrentTeamNo - 1)], CurrentTeam)) return false;
    TeamChanged = false;
    return true;
}

}  // namespace velmora
