#pragma once
// The editor's number texts. Texts are single-byte Windows-1252, like the
// game's own record texts: the pound sign is the byte 0xA3.

#include <cstdint>
#include <string>

namespace velmora {

inline constexpr char kPoundSign = '\xA3';

// A whole number with thousands separators: 1200000 -> "1,200,000",
// -1000 -> "-1,000".
[[nodiscard]] std::string thousandsText(std::int64_t value);

// Money as the editor shows it: "£ " and the thousands text ("£ -1,000").
[[nodiscard]] std::string poundsText(std::int64_t value);

}  // namespace velmora
