/*
 * Turns typed or displayed text into comparable keys, whole numbers and short quotations. The
 * functions keep no state; parseSigned strips the sign and leaves the digits to parseNumber.
 * Characters are cast to unsigned char before the cctype calls, which are undefined for other
 * negative values.
 */
#include "model/field_names.hpp"

#include <algorithm>
#include <cctype>

namespace velmora {

std::string captionKey(std::string_view caption) {
    std::string out;
    bool wordStart = true;
    for (const char c : caption) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            // Later letters keep their case, and a digit can start a word: "2nd leg" gives
            // "2ndLeg".
            out += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return out;
}

std::string looseKey(std::string_view name) {
    std::string out;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::optional<std::int64_t> parseSigned(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The 2^40 limit keeps the cast and the negation within 64 bits. A second sign is no digit, so
    // "+-5" is refused.
    const auto value = parseNumber(text, 1ull << 40);
    if (!value) return std::nullopt;
    const auto v = static_cast<std::int64_t>(*value);
    return negative ? -v : v;
}

std::optional<unsigned long long> parseNumber(std::string_view text, unsigned long long max) {
    int base = 10;
    // "0x" alone stays decimal and is refused at the 'x'.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    unsigned long long value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
            digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (digit < 0) return std::nullopt;
        value = value * static_cast<unsigned long long>(base) + static_cast<unsigned long long>(digit);
        // Checked after each digit, so a long text stops early; a max below 2^60 leaves room for
        // one more digit without wrapping.
        if (value > max) return std::nullopt;
    }
    return value;
}

std::string messageValue(std::string_view text) {
    constexpr std::size_t kShownCharacters = 80;
    std::size_t characters = 0, end = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // inside a UTF-8 character
        // True once, at the 81st character, whose first byte becomes the cut; counting goes on for
        // the total.
        if (characters++ == kShownCharacters) end = std::min(end, i);
    }
    if (end == text.size()) return std::string(text);
    return std::string(text.substr(0, end)) + "... (" + std::to_string(kShownCharacters) + " of " +
           std::to_string(characters) + " characters shown)";
}

}  // namespace velmora
