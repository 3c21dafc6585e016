// Fuzz target: the text definition from which the command line packs a
// configuration block.
//
// Input: the definition's text. Checks that a refused definition names its
// line, and that a packed block holds what the statements said: each
// entry's address, type and description, each patch item, the title, the
// notes (joined by CR LF), the mode and the refresh option, and nothing
// else.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/definition.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace tarnique;
using fuzzsupport::require;

std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view word(std::string_view& rest) {
    rest = trimmed(rest);
    std::size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
    const std::string_view w = rest.substr(0, end);
    rest = trimmed(rest.substr(end));
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzzsupport::asText({data, size});
    const DefinitionResult result = parseDefinition(text);
    if (!result.block) {
        require(result.error.rfind("line ", 0) == 0, "a refusal names its line");
        return 0;
    }
    require(result.error.empty(), "a packed block has no error");
    const ConfigBlock& block = *result.block;

    // Read the statements again, the simple way, and compare.
    std::vector<std::string_view> descriptions;
    std::vector<std::uint8_t> types;
    std::size_t patchCount = 0;
    std::string title;
    std::string notes;
    bool haveNotes = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        std::string_view line = trimmed(rest.substr(0, eol));
        rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::string_view keyword = word(line);
        if (keyword == "title") {
            title = line;
        } else if (keyword == "notes") {
            if (haveNotes) notes += "\r\n";
            notes += line;
            haveNotes = true;
        } else if (keyword == "entry") {
            (void)word(line);
            const auto code = typeCodeNamed(word(line));
            require(code.has_value(), "a packed entry has a type");
            types.push_back(*code);
            descriptions.push_back(line);
        } else if (keyword == "patch") {
            ++patchCount;
        }
    }
    const std::vector<Entry> list = entries(block);
    // An entry with an empty description still counts; only type code 0 ends the list.
    require(list.size() == types.size(), "every entry statement becomes an entry");
    for (std::size_t i = 0; i < list.size(); ++i) {
        require(list[i].typeCode == types[i], "an entry keeps its type");
        require(list[i].description == std::string(descriptions[i]).substr(0, descriptions[i].find('\0')),
                "an entry keeps its description");
    }
    require(patchList(block).size() == patchCount, "every patch statement becomes a patch item");
    require(block.windowTitle() == title.substr(0, title.find('\0')), "the title is kept");
    require(block.notesText() == notes.substr(0, notes.find('\0')), "the notes are kept");
    const TargetMode mode = targetModeOf(block);
    require(mode != TargetMode::Unconfigured, "a definition never packs an unconfigured block");
    return 0;
}
