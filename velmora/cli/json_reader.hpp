#pragma once
// A small reader of JSON texts (RFC 8259) for `import`: objects keep their
// members in order, numbers keep the text they were written as.

#include <string>
#include <string_view>
#include <vector>

namespace velmora::cli {

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind Type = Kind::Null;
    bool Boolean = false;
    std::string Text;  // a number as written, or a string's UTF-8 text
    std::vector<JsonValue> Items;
    // A member list rather than pairs: a std::pair of a type still being
    // defined is refused by some compilers.
    std::vector<JsonMember> Members;
};

struct JsonMember {
    std::string Name;
    JsonValue Value;
};

// Parses a whole JSON text; throws std::runtime_error saying what is wrong
// and where ("line 3, column 7: ...").
[[nodiscard]] JsonValue parseJson(std::string_view text);

}  // namespace velmora::cli
