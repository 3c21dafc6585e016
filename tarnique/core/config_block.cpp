#include "core/config_block.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "common/little_endian.hpp"

namespace tarnique {

namespace {

struct ValueType {
    const char* rangeText;
    std::size_t width;
    std::uint32_t largest;
};

// Codes 1 to 6, in code order.
constexpr ValueType kValueTypes[] = {
    {"0-127", 1, 127},
    {"0-255", 1, 255},
    {"0-32767", 2, 32767},
    {"0-65535", 2, 65535},
    {"0-2147438647", 4, kLargestWideNumber},
    {"0-2147438647", 4, kLargestWideNumber},
};

constexpr std::uint8_t kFloatCode = 6;

const ValueType* typeOf(std::uint8_t code) {
    if (code < 1 || code > 6) return nullptr;
    return &kValueTypes[code - 1];
}

}  // namespace

ConfigBlock ConfigBlock::templateBlock() {
    ConfigBlock block;
    block.setTargetModeWord(kUnconfiguredWord);
    block.setRefreshOption(kPauseRefreshWord);
    return block;
}

std::optional<ConfigBlock> ConfigBlock::fromBytes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != kBlockSize) return std::nullopt;
    ConfigBlock block;
    std::copy(bytes.begin(), bytes.end(), block.bytes_.begin());
    return block;
}

std::string ConfigBlock::zeroEndedText(std::size_t offset, std::size_t size) const {
    const auto begin = bytes_.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto end = std::find(begin, begin + static_cast<std::ptrdiff_t>(size), std::uint8_t{0});
    return std::string(begin, end);
}

void ConfigBlock::putText(std::size_t offset, std::size_t size, std::string_view text) {
    const std::size_t n = std::min(size, text.size());
    std::fill_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), size, std::uint8_t{0});
    std::copy_n(text.begin(), n, bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
}

std::string ConfigBlock::description(std::size_t slot) const {
    return zeroEndedText(field::kDescriptions + slot * field::kDescriptionSize, field::kDescriptionSize);
}
std::uint32_t ConfigBlock::address(std::size_t slot) const {
    return le::read<std::uint32_t>(bytes_, field::kAddresses + slot * 4);
}
std::uint8_t ConfigBlock::typeCode(std::size_t slot) const { return bytes_[field::kTypeCodes + slot]; }
std::string ConfigBlock::notesText() const { return zeroEndedText(field::kNotesText, field::kNotesSize); }
std::uint32_t ConfigBlock::targetModeWord() const { return le::read<std::uint32_t>(bytes_, field::kTargetMode); }
std::uint32_t ConfigBlock::patchAddress(std::size_t slot) const {
    return le::read<std::uint32_t>(bytes_, field::kPatchAddresses + slot * 4);
}
std::uint8_t ConfigBlock::patchByte(std::size_t slot) const { return bytes_[field::kPatchBytes + slot * 4]; }
std::uint32_t ConfigBlock::refreshOption() const { return le::read<std::uint32_t>(bytes_, field::kRefreshOption); }
// At most 63 characters, also when the field holds no zero byte at all.
std::string ConfigBlock::windowTitle() const { return zeroEndedText(field::kWindowTitle, field::kTitleSize - 1); }

void ConfigBlock::setDescription(std::size_t slot, std::string_view text) {
    putText(field::kDescriptions + slot * field::kDescriptionSize, field::kDescriptionSize, text);
}
void ConfigBlock::setAddress(std::size_t slot, std::uint32_t address) {
    le::write<std::uint32_t>(bytes_, field::kAddresses + slot * 4, address);
}
void ConfigBlock::setTypeCode(std::size_t slot, std::uint8_t code) { bytes_[field::kTypeCodes + slot] = code; }
void ConfigBlock::setNotesText(std::string_view text) {
    // The last byte stays zero so that the text always ends inside its field.
    putText(field::kNotesText, field::kNotesSize - 1, text);
}
void ConfigBlock::setTargetModeWord(std::uint32_t word) { le::write<std::uint32_t>(bytes_, field::kTargetMode, word); }
void ConfigBlock::setPatchItem(std::size_t slot, std::uint32_t address, std::uint8_t byte) {
    le::write<std::uint32_t>(bytes_, field::kPatchAddresses + slot * 4, address);
    le::write<std::uint32_t>(bytes_, field::kPatchBytes + slot * 4, byte);
}
void ConfigBlock::setRefreshOption(std::uint32_t word) { le::write<std::uint32_t>(bytes_, field::kRefreshOption, word); }
void ConfigBlock::setWindowTitle(std::string_view text) { putText(field::kWindowTitle, field::kTitleSize - 1, text); }

std::vector<Entry> entries(const ConfigBlock& block) {
    std::vector<Entry> list;
    for (std::size_t slot = 0; slot < kSlotCount; ++slot) {
        const std::uint8_t code = block.typeCode(slot);
        if (code == 0) break;
        list.push_back(Entry{slot, block.description(slot), block.address(slot), code});
    }
    return list;
}

TargetMode targetModeOf(const ConfigBlock& block) {
    switch (block.targetModeWord()) {
        case kFileModeWord: return TargetMode::FileMode;
        case kProcessModeWord: return TargetMode::ProcessMode;
        case kUnconfiguredWord: return TargetMode::Unconfigured;
        default: return TargetMode::Inert;
    }
}

std::vector<PatchItem> patchList(const ConfigBlock& block) {
    std::vector<PatchItem> list;
    for (std::size_t slot = 0; slot < kPatchSlotsUsed; ++slot) {
        const std::uint32_t address = block.patchAddress(slot);
        if (address == 0) break;
        list.push_back(PatchItem{address, block.patchByte(slot)});
    }
    return list;
}

bool patchListPresent(const ConfigBlock& block) {
    for (std::size_t slot = 0; slot < kPatchSlotsUsed; ++slot) {
        if (block.patchAddress(slot) != 0) return true;
    }
    return false;
}

bool refreshPausesWhenInactive(const ConfigBlock& block) { return block.refreshOption() == kPauseRefreshWord; }

std::string descriptionOf(const Entry& entry) { return entry.description; }

std::string rangeTextOf(std::uint8_t typeCode) {
    const ValueType* type = typeOf(typeCode);
    return type != nullptr ? type->rangeText : "";
}

std::size_t widthOf(std::uint8_t typeCode) {
    const ValueType* type = typeOf(typeCode);
    return type != nullptr ? type->width : 0;
}

std::uint32_t shownNumber(std::uint8_t typeCode, std::uint32_t raw) {
    if (typeCode != kFloatCode) return raw;
    const float number = std::bit_cast<float>(raw);
    // Truncation toward zero to a signed 64-bit integer; out of range (also
    // infinities and NaN) gives the pattern with only the top bit set.
    std::uint64_t pattern = std::uint64_t{1} << 63;
    if (number >= -9223372036854775808.0f && number < 9223372036854775808.0f) {
        pattern = static_cast<std::uint64_t>(static_cast<std::int64_t>(std::trunc(number)));
    }
    return static_cast<std::uint32_t>(pattern & 0xFFFFFFFFu);
}

std::string formatValue(std::uint8_t typeCode, std::uint32_t raw) { return std::to_string(shownNumber(typeCode, raw)); }

std::uint32_t readUnsigned(std::string_view digits) {
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    for (char c : digits) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > kMax) return static_cast<std::uint32_t>(kMax);
    }
    return static_cast<std::uint32_t>(value);
}

double readDouble(std::string_view digits) {
    if (digits.empty()) return 0.0;
    double value = 0.0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec == std::errc::result_out_of_range) return std::numeric_limits<double>::infinity();
    return value;
}

bool exceedsMaximum(std::uint8_t typeCode, std::string_view digits) {
    const ValueType* type = typeOf(typeCode);
    if (type == nullptr) return false;
    if (type->width == 4) return readDouble(digits) > static_cast<double>(kLargestWideNumber);
    return readUnsigned(digits) > type->largest;
}

Bytes encodeValue(std::uint8_t typeCode, std::string_view digits) {
    const std::size_t width = widthOf(typeCode);
    std::uint32_t n = readUnsigned(digits);
    if (typeCode == kFloatCode) {
        // Exact as a double, then rounded to the nearest single (ties to even).
        n = std::bit_cast<std::uint32_t>(static_cast<float>(static_cast<double>(n)));
    }
    Bytes out(width);
    for (std::size_t i = 0; i < width; ++i) out[i] = static_cast<std::uint8_t>((n >> (8 * i)) & 0xFFu);
    return out;
}

}  // namespace tarnique
