#include "core/scan_entry.hpp"

#include <filesystem>

#include "common/data_file.hpp"
#include "core/definition.hpp"

namespace tarnique {

namespace {

constexpr std::uint8_t kFloatType = 6;

EntryAddition refused(std::string problem) { return {{}, std::move(problem)}; }

}  // namespace

EntryAddition addEntryToDefinition(const std::string& definitionPath, const CandidateSet& candidates,
                                   std::uint64_t address, std::string_view description, std::string_view typeWord) {
    const auto code = typeCodeNamed(typeWord);
    if (!code) {
        return refused("unknown type '" + std::string(typeWord) +
                       "' (0-127, 0-255, 0-32767, 0-65535, 0-2147438647 or float)");
    }
    const std::uint8_t scanned = candidates.typeCode();
    if (widthOf(*code) != widthOf(scanned) || (*code == kFloatType) != (scanned == kFloatType)) {
        return refused("the type " + std::string(typeWord) + " does not read the value as the scan did (" +
                       rangeTextOf(scanned) + (scanned == kFloatType ? ", a float" : "") + ")");
    }
    if (description.find_first_of("\r\n") != std::string_view::npos) return refused("the description must be one line");
    if (!candidates.find(address)) {
        return refused(hexAddress(address) + " is not one of the scan's " + candidateCount(candidates.count()));
    }
    if (address > 0xFFFFFFFFull) {
        return refused(hexAddress(address) +
                       " lies above 4 GiB, and a block's addresses are 32 bits: only a game whose data lies below "
                       "4 GiB (a 32-bit game, as under Wine) can be configured");
    }
    std::string text;
    std::error_code ec;
    if (std::filesystem::exists(definitionPath, ec)) {
        datafile::WholeFile old = datafile::readWholeFile(definitionPath);
        if (!old.bytes) return refused("cannot read the definition " + definitionPath + " (" + old.problem + ")");
        text.assign(old.bytes->begin(), old.bytes->end());
        if (!text.empty() && text.back() != '\n') text += '\n';
    } else {
        text = "mode process\n";
    }
    const std::string line =
        "entry " + hexAddress(address) + " " + std::string(typeWord) + " " + std::string(description) + "\n";
    text += line;
    const DefinitionResult parsed = parseDefinition(text);
    if (!parsed.block) {
        return refused(definitionPath + " would not be a definition (" + parsed.error + "); it was not changed");
    }
    if (targetModeOf(*parsed.block) != TargetMode::ProcessMode) {
        return refused(definitionPath + " does not describe a process (it needs the line 'mode process'); it was not changed");
    }
    const Bytes bytes(text.begin(), text.end());
    if (std::string problem = datafile::replaceFile(definitionPath, bytes); !problem.empty()) {
        return refused("cannot write " + definitionPath + " (" + problem + "); it was not changed");
    }
    return {line, {}};
}

}  // namespace tarnique
