#pragma once
// A small reader of JSON texts (RFC 8259) for `import`: objects keep their
// members in order, numbers keep the text they were written as.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::cli {

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind Type = Kind::Null;
    bool Boolean = false;
    std::string Text;  // a number as written, or a string's UTF-8 text
    std::vector<JsonValue> Items;
    std::vector<std::pair<std::string, JsonValue>> Members;
};

// Parses a whole JSON text; throws std::runtime_error saying what is wrong
// and where ("line 3, column 7: ...").
[[nodiscard]] JsonValue parseJson(std::string_view text);

}  // namespace velmora::cli
