// The commands of velmora-cli. A new command is one line here plus its run
// function.

#include "cli/cli.hpp"

namespace velmora::cli {

namespace {

constexpr Command kCommands[] = {
    {"slots", "--game DIR slots", "list the slots: number, caption and game date, tab-separated", runSlots},
    {"positions", "positions MASK | positions --encode FLAGS",
     "decode a position mask (decimal or 0x-hex), or encode comma-separated flags", runPositions},
    {"demo", "demo DIR [--slots K] [--players N] [--teams M] [--seed S]",
     "write a synthetic game folder (defaults: 2 slots, 400 players, 40 teams, seed 1)", runDemo},
};

}  // namespace

std::span<const Command> commandTable() { return kCommands; }

}  // namespace velmora::cli
