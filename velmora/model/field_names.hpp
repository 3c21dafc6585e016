#pragma once
// Names of fields and values as the user types them: the one way field
// names are compared (looseKey) and keys made from captions (captionKey),
// whole numbers as typed (decimal, or hexadecimal after 0x), and a value
// as a message quotes it. The command line and the window's batch changes
// read fields and values through these, so both accept the same texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// A caption squeezed into a fixed key: '*' dropped, each word capitalised
// and joined ("Off the Ball" -> "OffTheBall", "Big-club Release Clause" ->
// "BigClubReleaseClause").
[[nodiscard]] std::string captionKey(std::string_view caption);
// A field name compared loosely: letters and digits only, lower case, so
// that "Skills.Off the Ball", "Skills_OffTheBall" and "skills.offtheball"
// name the same field.
[[nodiscard]] std::string looseKey(std::string_view name);

// A value (or a field name) as a message quotes it: whole when it has at
// most 80 characters, else its first 80 followed by "... (80 of N
// characters shown)", so that a value of any size makes a message of a few
// lines. Its control characters are escaped where the message is printed.
[[nodiscard]] std::string messageValue(std::string_view text);

// A whole number with an optional sign; nothing when the text is not one.
[[nodiscard]] std::optional<std::int64_t> parseSigned(std::string_view text);

// A whole number in decimal or with a 0x prefix in hexadecimal; nothing
// when the text is not one or exceeds `max`.
[[nodiscard]] std::optional<unsigned long long> parseNumber(std::string_view text, unsigned long long max);

}  // namespace velmora
