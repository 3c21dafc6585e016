/*
 * Fills message patterns in a single pass from left to right, copying the text between places and
 * the values into a new string.
 */
#include "message_text.hpp"

namespace velmora {

std::string fillText(std::string_view pattern, std::initializer_list<std::string_view> values) {
    std::string text;
    text.reserve(pattern.size());
    auto value = values.begin();
    std::size_t from = 0;
    while (from < pattern.size()) {
        const std::size_t at = pattern.find("%s", from);
        // Once the values run out, the rest is copied unchanged, including further places.
        if (at == std::string_view::npos || value == values.end()) {
            text.append(pattern.substr(from));
            break;
        }
        text.append(pattern.substr(from, at - from));
        text.append(*value++);
        from = at + 2;
    }
    return text;
}

}  // namespace velmora
