#pragma once
// The configuration block: the 7476-byte record that turns one copy of
// Tarnique into an editor for one game. It names the window title, up to 200
// described entries (place, value type, description), the information text,
// the kind of target, a list of bytes to patch in one go and one refresh
// option. This file also holds the pure conversions between the bytes stored
// in a target, the texts shown in the table and the texts the user types.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnique {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::size_t kBlockSize = 7476;
inline constexpr std::size_t kSlotCount = 200;

// Field offsets inside the block (decimal, from the start of the block).
namespace field {
inline constexpr std::size_t kDescriptions = 0;      // 200 slots of 20 bytes
inline constexpr std::size_t kDescriptionSize = 20;
inline constexpr std::size_t kAddresses = 4000;      // 200 slots of 4 bytes
inline constexpr std::size_t kTypeCodes = 4800;      // 200 slots of 1 byte
inline constexpr std::size_t kNotesText = 5000;      // 800 bytes, zero-ended
inline constexpr std::size_t kNotesSize = 800;
inline constexpr std::size_t kTargetMode = 5800;     // 4 bytes
inline constexpr std::size_t kReserved = 5804;       // 4 bytes, never read
inline constexpr std::size_t kPatchAddresses = 5808; // 200 slots of 4 bytes
inline constexpr std::size_t kPatchBytes = 6608;     // 200 slots of 4 bytes, low byte used
inline constexpr std::size_t kRefreshOption = 7408;  // 4 bytes
inline constexpr std::size_t kWindowTitle = 7412;    // 64 bytes, zero-ended
inline constexpr std::size_t kTitleSize = 64;
}  // namespace field

// Words of the targetMode field and of the refresh option.
inline constexpr std::uint32_t kFileModeWord = 0x444444;      // "DDD\0"
inline constexpr std::uint32_t kProcessModeWord = 0x777777;   // "www\0"
inline constexpr std::uint32_t kUnconfiguredWord = 0x776655;  // "Ufw\0"
inline constexpr std::uint32_t kPauseRefreshWord = 0x992233;

// Only the first 199 patch slots belong to the patch list.
inline constexpr std::size_t kPatchSlotsUsed = 199;

// The largest number accepted for the 4-byte value types.
inline constexpr std::uint32_t kLargestWideNumber = 2147438647u;

enum class TargetMode { FileMode, ProcessMode, Unconfigured, Inert };

// One described entry: row `slot` of the value table.
struct Entry {
    std::size_t slot = 0;
    std::string description;
    std::uint32_t address = 0;
    std::uint8_t typeCode = 0;
};

struct PatchItem {
    std::uint32_t address = 0;
    std::uint8_t byte = 0;

    friend bool operator==(const PatchItem&, const PatchItem&) = default;
};

// The block's bytes with named accessors. Bytes no accessor knows are kept.
class ConfigBlock {
public:
    // All zero: no entries, no patch list, an Inert target mode.
    ConfigBlock() { bytes_.fill(0); }

    // The block as the program is delivered: all zero except the target mode
    // (Unconfigured) and the refresh option (pause while inactive).
    [[nodiscard]] static ConfigBlock templateBlock();

    // A block from exactly kBlockSize bytes; nothing for any other length.
    [[nodiscard]] static std::optional<ConfigBlock> fromBytes(std::span<const std::uint8_t> bytes);

    [[nodiscard]] std::span<const std::uint8_t> bytes() const { return bytes_; }
    [[nodiscard]] std::span<std::uint8_t> bytes() { return bytes_; }

    [[nodiscard]] std::string description(std::size_t slot) const;
    [[nodiscard]] std::uint32_t address(std::size_t slot) const;
    [[nodiscard]] std::uint8_t typeCode(std::size_t slot) const;
    [[nodiscard]] std::string notesText() const;
    [[nodiscard]] std::uint32_t targetModeWord() const;
    [[nodiscard]] std::uint32_t patchAddress(std::size_t slot) const;
    [[nodiscard]] std::uint8_t patchByte(std::size_t slot) const;
    [[nodiscard]] std::uint32_t refreshOption() const;
    [[nodiscard]] std::string windowTitle() const;

    // Writers used when a block is made from a definition. Texts longer than
    // their field allows are the caller's mistake and are cut to fit.
    void setDescription(std::size_t slot, std::string_view text);
    void setAddress(std::size_t slot, std::uint32_t address);
    void setTypeCode(std::size_t slot, std::uint8_t code);
    void setNotesText(std::string_view text);
    void setTargetModeWord(std::uint32_t word);
    void setPatchItem(std::size_t slot, std::uint32_t address, std::uint8_t byte);
    void setRefreshOption(std::uint32_t word);
    void setWindowTitle(std::string_view text);

private:
    [[nodiscard]] std::string zeroEndedText(std::size_t offset, std::size_t size) const;
    void putText(std::size_t offset, std::size_t size, std::string_view text);

    std::array<std::uint8_t, kBlockSize> bytes_{};
};

[[nodiscard]] std::vector<Entry> entries(const ConfigBlock& block);
[[nodiscard]] TargetMode targetModeOf(const ConfigBlock& block);
[[nodiscard]] std::vector<PatchItem> patchList(const ConfigBlock& block);
[[nodiscard]] bool patchListPresent(const ConfigBlock& block);
[[nodiscard]] bool refreshPausesWhenInactive(const ConfigBlock& block);
[[nodiscard]] std::string descriptionOf(const Entry& entry);

// The value types, by their codes 1 to 6; other codes have an empty range
// text, a width of 0 and no largest number.
[[nodiscard]] std::string rangeTextOf(std::uint8_t typeCode);
[[nodiscard]] std::size_t widthOf(std::uint8_t typeCode);

// The Value column's text for a value read from the target: `raw` holds the
// bytes read as its low-order bytes, the other bytes zero.
[[nodiscard]] std::string formatValue(std::uint8_t typeCode, std::uint32_t raw);
// The number that text spells: `raw` itself for the integer types, the
// truncated float's low-order 32 bits for code 6.
[[nodiscard]] std::uint32_t shownNumber(std::uint8_t typeCode, std::uint32_t raw);

// Readings of a digits-only typed text: as an unsigned 32-bit number that
// stops at 4294967295, and as a correctly rounded double. Empty reads as 0.
[[nodiscard]] std::uint32_t readUnsigned(std::string_view digits);
[[nodiscard]] double readDouble(std::string_view digits);

// Whether a digits-only typed text is larger than the type allows.
[[nodiscard]] bool exceedsMaximum(std::uint8_t typeCode, std::string_view digits);

// The bytes to write for a digits-only typed text: widthOf(typeCode) bytes.
[[nodiscard]] Bytes encodeValue(std::uint8_t typeCode, std::string_view digits);

}  // namespace tarnique
