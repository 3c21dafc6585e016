#pragma once
// A readable text definition of a configuration block, from which the
// command line packs a block. One statement per line:
//
//   # a comment (also blank lines are skipped)
//   title   Gold editor              window title, at most 63 bytes
//   mode    file|process|inert       kind of target (default: inert)
//   refresh pause|continue           refresh while inactive (default: pause)
//   notes   One line of INFO text    repeated lines are joined by CR LF
//   entry   ADDRESS TYPE DESCRIPTION description at most 20 bytes
//   patch   ADDRESS BYTE             one patch item; the address is not 0
//
// ADDRESS and BYTE are decimal or 0x-prefixed hexadecimal. TYPE is a code 1
// to 6 or its name: 0-127, 0-255, 0-32767, 0-65535, 0-2147438647, float.

#include <optional>
#include <string>
#include <string_view>

#include "core/config_block.hpp"

namespace tarnique {

struct DefinitionResult {
    std::optional<ConfigBlock> block;
    std::string error;  // "line N: reason" when the definition is refused
};

[[nodiscard]] DefinitionResult parseDefinition(std::string_view text);

// The type code of a TYPE word, or nothing when it names no type.
[[nodiscard]] std::optional<std::uint8_t> typeCodeNamed(std::string_view word);

}  // namespace tarnique
