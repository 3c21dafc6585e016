#pragma once
// Filling the "%s" places of the program's message texts.

#include <initializer_list>
#include <string>
#include <string_view>

namespace velmora {

// Replaces each "%s" of `pattern`, in order, with the next of `values`; a
// "%s" without a value left is kept. Values are inserted as they are (a
// "%s" inside a value is not filled).
[[nodiscard]] std::string fillText(std::string_view pattern, std::initializer_list<std::string_view> values);

// The same with one value.
[[nodiscard]] inline std::string fillText(std::string_view pattern, std::string_view value) {
    return fillText(pattern, {value});
}

}  // namespace velmora
