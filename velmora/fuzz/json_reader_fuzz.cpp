// Fuzz target: the JSON reader of `import`, on any text. A text is either
// read or refused with std::runtime_error; any other end (a crash, another
// exception, the stack running out) is a fault. A text that is read is
// written out again in a plain form (strings escaped, numbers as written),
// which must read back to the same value.
//
// Input: the text itself.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/json_reader.hpp"
#include "fuzz_input.hpp"

namespace {

using velmora::cli::JsonValue;

void writeString(std::string& out, const std::string& text) {
    static const char* const kHex = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0xFu];
        } else {
            out += c;
        }
    }
    out += '"';
}

void write(std::string& out, const JsonValue& v) {
    switch (v.Type) {
        case JsonValue::Kind::Null: out += "null"; return;
        case JsonValue::Kind::Boolean: out += v.Boolean ? "true" : "false"; return;
        case JsonValue::Kind::Number: out += v.Text; return;
        case JsonValue::Kind::String: writeString(out, v.Text); return;
        case JsonValue::Kind::Array:
            out += '[';
            for (std::size_t i = 0; i < v.Items.size(); ++i) {
                if (i > 0) out += ',';
                write(out, v.Items[i]);
            }
            out += ']';
            return;
        case JsonValue::Kind::Object:
            out += '{';
            for (std::size_t i = 0; i < v.Members.size(); ++i) {
                if (i > 0) out += ',';
                writeString(out, v.Members[i].Name);
                out += ':';
                write(out, v.Members[i].Value);
            }
            out += '}';
            return;
    }
}

bool same(const JsonValue& a, const JsonValue& b) {
    if (a.Type != b.Type || a.Boolean != b.Boolean || a.Text != b.Text || a.Items.size() != b.Items.size() ||
        a.Members.size() != b.Members.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.Items.size(); ++i) {
        if (!same(a.Items[i], b.Items[i])) return false;
    }
    for (std::size_t i = 0; i < a.Members.size(); ++i) {
        if (a.Members[i].Name != b.Members[i].Name || !same(a.Members[i].Value, b.Members[i].Value)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JsonValue value;
    try {
        value = velmora::cli::parseJson(text);
    } catch (const std::runtime_error& refused) {
        fuzzsupport::require(std::string_view(refused.what()).starts_with("line "), "a refusal says where");
        return 0;
    }
    std::string again;
    write(again, value);
    JsonValue reread;
    try {
        reread = velmora::cli::parseJson(again);
    } catch (const std::runtime_error&) {
        fuzzsupport::require(false, "what was read, written plainly, reads again");
    }
    fuzzsupport::require(same(value, reread), "what was read, written plainly, reads back the same");
    return 0;
}
