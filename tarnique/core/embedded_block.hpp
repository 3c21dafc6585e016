#pragma once
// The block that the program carries in its own static data. It sits right
// behind a fixed 16-byte marker so that a generator can find it in the
// program file and write a configured block over the template.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/config_block.hpp"

namespace tarnique {

inline constexpr std::size_t kMarkerSize = 16;

// The marker's text: "<TARNIQUE-BLOCK>" (16 bytes, no terminating zero).
[[nodiscard]] std::string blockMarker();

// A copy of the block in this program's static data, read afresh each time.
[[nodiscard]] ConfigBlock embeddedBlock();

// Where the block lies in a program file's bytes: the offset of its first
// byte (just after the marker), or a message why it cannot be used.
struct BlockLocation {
    std::optional<std::size_t> offset;
    std::string error;
};
[[nodiscard]] BlockLocation locateBlock(std::span<const std::uint8_t> program);

// The block found in a program file's bytes.
struct BlockFromProgram {
    std::optional<ConfigBlock> block;
    std::string error;
};
[[nodiscard]] BlockFromProgram blockInProgram(std::span<const std::uint8_t> program);

// The block in a file: a bare 7476-byte block, or a program that carries
// one behind the marker.
[[nodiscard]] BlockFromProgram loadBlockFile(const std::string& path);

// Writes `block` over the block in `program`; gives an empty text on
// success, else the reason and leaves `program` unchanged.
[[nodiscard]] std::string embedBlock(std::span<std::uint8_t> program, const ConfigBlock& block);

}  // namespace tarnique
