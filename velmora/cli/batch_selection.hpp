#pragma once
// The records a batch acts on: those for which a WHERE expression of
// `query` holds.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/session.hpp"

namespace velmora::cli {

// The 1-based numbers of the players (`table` "players") or teams
// ("teams") of the session's slot for which `where` holds, in number
// order. The expression runs as a `query` statement does, over the same
// read-only tables under the same authorizer (so it can read, never
// write); one that SQLite refuses fails the command with its message, and
// one that runs past `timeLimit` is stopped and fails it.
// Without SQLite in the build, fails saying that batch is not available.
[[nodiscard]] std::vector<std::int32_t> selectByWhere(Session& session, const std::string& table, const std::string& where,
                                                      std::optional<std::chrono::duration<double>> timeLimit);

}  // namespace velmora::cli
