#include "core/definition.hpp"

#include <charconv>
#include <cstdint>
#include <vector>

namespace tarnique {

namespace {

constexpr std::size_t kLongestTitle = field::kTitleSize - 1;
constexpr std::size_t kLongestNotes = field::kNotesSize - 1;

std::string_view trim(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Splits off the first word; `rest` keeps what follows, trimmed.
std::string_view firstWord(std::string_view s, std::string_view& rest) {
    s = trim(s);
    std::size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    rest = trim(s.substr(end));
    return s.substr(0, end);
}

std::optional<std::uint32_t> parseNumber(std::string_view word) {
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    std::uint32_t value = 0;
    const auto result = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (word.empty() || result.ec != std::errc() || result.ptr != word.data() + word.size()) return std::nullopt;
    return value;
}

struct PendingEntry {
    std::string description;
    std::uint32_t address;
    std::uint8_t code;
};

}  // namespace

std::optional<std::uint8_t> typeCodeNamed(std::string_view word) {
    static constexpr std::string_view kNames[] = {"0-127", "0-255", "0-32767", "0-65535", "0-2147438647", "float"};
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (word == kNames[i] || (word.size() == 1 && word[0] == static_cast<char>('1' + i))) {
            return static_cast<std::uint8_t>(i + 1);
        }
    }
    return std::nullopt;
}

DefinitionResult parseDefinition(std::string_view text) {
    ConfigBlock block;
    std::uint32_t mode = 0;  // inert unless a mode line says otherwise
    std::uint32_t refresh = kPauseRefreshWord;
    std::string title;
    std::string notes;
    bool haveNotes = false;
    std::vector<PendingEntry> entryList;
    std::vector<PatchItem> patches;

    std::size_t lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        const std::size_t eol = text.find('\n');
        const std::string_view line = trim(text.substr(0, eol));
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        const auto fail = [lineNo](const std::string& why) {
            return DefinitionResult{std::nullopt, "line " + std::to_string(lineNo) + ": " + why};
        };
        if (line.empty() || line.front() == '#') continue;

        std::string_view rest;
        const std::string_view keyword = firstWord(line, rest);
        if (keyword == "title") {
            if (rest.size() > kLongestTitle) {
                return fail("the title is " + std::to_string(rest.size()) + " bytes long; at most 63 are allowed");
            }
            title = rest;
        } else if (keyword == "mode") {
            if (rest == "file") mode = kFileModeWord;
            else if (rest == "process") mode = kProcessModeWord;
            else if (rest == "inert") mode = 0;
            else return fail("unknown mode '" + std::string(rest) + "' (file, process or inert)");
        } else if (keyword == "refresh") {
            if (rest == "pause") refresh = kPauseRefreshWord;
            else if (rest == "continue") refresh = 0;
            else return fail("unknown refresh option '" + std::string(rest) + "' (pause or continue)");
        } else if (keyword == "notes") {
            if (haveNotes) notes += "\r\n";
            notes += rest;
            haveNotes = true;
            if (notes.size() > kLongestNotes) return fail("the notes text is longer than 799 bytes");
        } else if (keyword == "entry") {
            std::string_view afterAddress;
            const std::string_view addressWord = firstWord(rest, afterAddress);
            std::string_view description;
            const std::string_view typeWord = firstWord(afterAddress, description);
            const auto address = parseNumber(addressWord);
            if (!address) return fail("'" + std::string(addressWord) + "' is not an address");
            const auto code = typeCodeNamed(typeWord);
            if (!code) {
                return fail("unknown type '" + std::string(typeWord) +
                            "' (1-6, 0-127, 0-255, 0-32767, 0-65535, 0-2147438647 or float)");
            }
            if (description.size() > field::kDescriptionSize) {
                return fail("the description '" + std::string(description) + "' is " +
                            std::to_string(description.size()) + " bytes long; at most 20 are allowed");
            }
            if (entryList.size() == kSlotCount) return fail("too many entries; at most 200 are allowed");
            entryList.push_back({std::string(description), *address, *code});
        } else if (keyword == "patch") {
            std::string_view afterAddress;
            const std::string_view addressWord = firstWord(rest, afterAddress);
            const auto address = parseNumber(addressWord);
            const auto byte = parseNumber(afterAddress);
            if (!address) return fail("'" + std::string(addressWord) + "' is not an address");
            if (*address == 0) return fail("a patch address of 0 would end the patch list");
            if (!byte || *byte > 0xFF) return fail("'" + std::string(afterAddress) + "' is not a byte value (0 to 255)");
            if (patches.size() == kPatchSlotsUsed) return fail("too many patch items; at most 199 are allowed");
            patches.push_back({*address, static_cast<std::uint8_t>(*byte)});
        } else {
            return fail("unknown statement '" + std::string(keyword) + "'");
        }
    }

    for (std::size_t i = 0; i < entryList.size(); ++i) {
        block.setDescription(i, entryList[i].description);
        block.setAddress(i, entryList[i].address);
        block.setTypeCode(i, entryList[i].code);
    }
    for (std::size_t k = 0; k < patches.size(); ++k) block.setPatchItem(k, patches[k].address, patches[k].byte);
    block.setNotesText(notes);
    block.setTargetModeWord(mode);
    block.setRefreshOption(refresh);
    block.setWindowTitle(title);
    return {block, {}};
}

}  // namespace tarnique
