#pragma once
// Search words: the user's text split at commas into at most eight words,
// each cut to 40 characters, trimmed of spaces and upper-cased (a-z only);
// a name matches when any word occurs in its upper-cased text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

inline constexpr std::size_t kMaxSearchWords = 8;
inline constexpr std::size_t kMaxSearchWordLength = 40;

// Upper-cases the letters a-z only; every other byte is kept as it is.
[[nodiscard]] std::string upperCaseAscii(std::string_view text);

// Splits a search text into 0..8 words. Text after the eighth word is ignored.
[[nodiscard]] std::vector<std::string> splitSearchText(std::string_view text);

// True when some non-empty word occurs anywhere in the upper-cased name text;
// false for an empty name text or no words.
[[nodiscard]] bool matchesWords(std::string_view nameText, const std::vector<std::string>& words);

// The same test on a name text that is upper-cased already (no copy made).
[[nodiscard]] bool matchesUpperCaseWords(std::string_view upperNameText, const std::vector<std::string>& words);

// Upper-cases the letters a-z of `text` in place.
void upperCaseAsciiInPlace(std::string& text);

}  // namespace velmora
