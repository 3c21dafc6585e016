#pragma once
// From a found place to a definition: the entry line for a candidate of a
// scan, appended to a definition of a process editor that `pack` reads.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/memory_scan.hpp"

namespace tarnique {

struct EntryAddition {
    std::string line;     // the line appended, with its line feed
    std::string problem;  // why nothing was appended; the file is then unchanged
};

// Appends "entry ADDRESS TYPE DESCRIPTION" for the candidate at `address`
// to the definition at `definitionPath`, made with the line "mode process"
// when it does not exist. Refused, leaving the file as it was, when the
// address is no candidate or lies above 4 GiB (a block's addresses are 32
// bits), when the type does not read the value as the scan did, or when the
// definition would no longer pack into a block for a process. The file is
// written whole or not at all.
[[nodiscard]] EntryAddition addEntryToDefinition(const std::string& definitionPath, const CandidateSet& candidates,
                                                 std::uint64_t address, std::string_view description,
                                                 std::string_view typeWord);

}  // namespace tarnique
