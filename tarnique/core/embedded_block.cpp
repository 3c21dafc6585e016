#include "core/embedded_block.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "common/data_file.hpp"

namespace tarnique {

namespace detail {

// The marker and the block, with no gap between them.
struct MarkedBlock {
    std::array<std::uint8_t, kMarkerSize> marker;
    std::array<std::uint8_t, kBlockSize> block;
};
static_assert(sizeof(MarkedBlock) == kMarkerSize + kBlockSize);

constexpr MarkedBlock makeTemplate() {
    MarkedBlock m{};
    constexpr std::string_view text = "<TARNIQUE-BLOCK>";
    static_assert(text.size() == kMarkerSize);
    for (std::size_t i = 0; i < kMarkerSize; ++i) m.marker[i] = static_cast<std::uint8_t>(text[i]);
    // Target mode 0x776655 (Unconfigured) and refresh option 0x992233.
    const auto putWord = [&m](std::size_t offset, std::uint32_t word) {
        for (std::size_t i = 0; i < 4; ++i) m.block[offset + i] = static_cast<std::uint8_t>((word >> (8 * i)) & 0xFFu);
    };
    putWord(field::kTargetMode, kUnconfiguredWord);
    putWord(field::kRefreshOption, kPauseRefreshWord);
    return m;
}

// Writable, with external linkage, and read through a volatile pointer: the
// compiler must keep the bytes in the program file and may not fold the
// template values into the code, since a generator replaces them there.
extern MarkedBlock programBlock;
constinit MarkedBlock programBlock = makeTemplate();

}  // namespace detail

std::string blockMarker() {
    // Kept reversed here so that the code never holds a second copy of the
    // marker that a search of the program file could find.
    constexpr std::string_view reversed = ">KCOLB-EUQINRAT<";
    return std::string(reversed.rbegin(), reversed.rend());
}

ConfigBlock embeddedBlock() {
    ConfigBlock block;
    const volatile std::uint8_t* source = detail::programBlock.block.data();
    auto target = block.bytes();
    for (std::size_t i = 0; i < kBlockSize; ++i) target[i] = source[i];
    return block;
}

BlockLocation locateBlock(std::span<const std::uint8_t> program) {
    const std::string marker = blockMarker();
    std::optional<std::size_t> found;
    auto from = program.begin();
    while (true) {
        const auto hit = std::search(from, program.end(), marker.begin(), marker.end());
        if (hit == program.end()) break;
        if (found) return {std::nullopt, "the block marker " + marker + " occurs more than once in the program"};
        found = static_cast<std::size_t>(hit - program.begin());
        from = hit + 1;
    }
    if (!found) return {std::nullopt, "the block marker " + marker + " was not found in the program"};
    const std::size_t offset = *found + kMarkerSize;
    if (program.size() - offset < kBlockSize) {
        return {std::nullopt, "the program ends before the block behind the marker is complete"};
    }
    return {offset, {}};
}

BlockFromProgram blockInProgram(std::span<const std::uint8_t> program) {
    const BlockLocation where = locateBlock(program);
    if (!where.offset) return {std::nullopt, where.error};
    return {ConfigBlock::fromBytes(program.subspan(*where.offset, kBlockSize)), {}};
}

BlockFromProgram loadBlockFile(const std::string& path) {
    const datafile::WholeFile file = datafile::readWholeFile(path);
    if (!file.bytes) return {std::nullopt, "cannot read the block file " + path + " (" + file.problem + ")"};
    const std::vector<std::uint8_t>& bytes = *file.bytes;
    if (auto block = ConfigBlock::fromBytes(bytes)) return {block, {}};
    BlockFromProgram found = blockInProgram(bytes);
    if (!found.block) {
        found.error = path + " is neither a 7476-byte block nor a program carrying one: " + found.error;
    }
    return found;
}

std::string embedBlock(std::span<std::uint8_t> program, const ConfigBlock& block) {
    const BlockLocation where = locateBlock(program);
    if (!where.offset) return where.error;
    std::copy(block.bytes().begin(), block.bytes().end(), program.begin() + static_cast<std::ptrdiff_t>(*where.offset));
    return {};
}

}  // namespace tarnique
