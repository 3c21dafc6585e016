#pragma once
// Named access to the numbers inside a fixed data block. A field is its
// offset plus its stored type; reads and writes go through le::read and
// le::write, so every number is little-endian and bytes around a field are
// never touched.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>

#include "common/little_endian.hpp"

namespace velmora {

// A number of type T stored at Offset inside a data block.
template <typename T>
struct FieldAt {
    static_assert(std::is_integral_v<T>);
    using Type = T;
    std::size_t Offset = 0;
};

// The field `f` of a sub-block that itself starts at `base` (a contract or a
// statistics line inside the player block).
template <typename T>
[[nodiscard]] constexpr FieldAt<T> at(std::size_t base, FieldAt<T> f) {
    return FieldAt<T>{base + f.Offset};
}

template <typename T, std::size_t N>
[[nodiscard]] constexpr T get(const std::array<std::uint8_t, N>& block, FieldAt<T> f) {
    return le::read<T>(std::span<const std::uint8_t>(block), f.Offset);
}

template <typename T, std::size_t N>
constexpr void set(std::array<std::uint8_t, N>& block, FieldAt<T> f, std::type_identity_t<T> value) {
    le::write<T>(std::span<std::uint8_t>(block), f.Offset, value);
}

// True when the field lies wholly inside a block of `size` bytes.
template <typename T>
[[nodiscard]] constexpr bool fitsIn(std::size_t size, FieldAt<T> f) {
    return f.Offset + sizeof(T) <= size;
}

// Stored types of the fields listed in the descriptor tables.
enum class FieldType { U8, U16, U32, I32 };

template <typename T>
[[nodiscard]] constexpr FieldType fieldTypeOf() {
    if constexpr (std::is_same_v<T, std::uint8_t>) return FieldType::U8;
    else if constexpr (std::is_same_v<T, std::uint16_t>) return FieldType::U16;
    else if constexpr (std::is_same_v<T, std::uint32_t>) return FieldType::U32;
    else {
        static_assert(std::is_same_v<T, std::int32_t>, "unsupported field type");
        return FieldType::I32;
    }
}

// One scalar field of a data block by name, with the editor's limits
// (Min..Max of the stored value). Editable is false for fields the editor
// shows but never changes; their Min..Max is then the stored type's range.
struct FieldInfo {
    std::string_view Name;
    std::size_t Offset = 0;
    FieldType Type = FieldType::U8;
    std::int64_t Min = 0;
    std::int64_t Max = 0;
    bool Editable = false;
};

template <typename T>
[[nodiscard]] constexpr FieldInfo editableField(std::string_view name, FieldAt<T> f, std::int64_t min, std::int64_t max) {
    return FieldInfo{name, f.Offset, fieldTypeOf<T>(), min, max, true};
}

template <typename T>
[[nodiscard]] constexpr FieldInfo readOnlyField(std::string_view name, FieldAt<T> f) {
    return FieldInfo{name, f.Offset, fieldTypeOf<T>(), std::numeric_limits<T>::min(), std::numeric_limits<T>::max(),
                     false};
}

// An entry of a sub-block's table (a contract or statistics line field)
// placed inside a block where that sub-block starts at `base`.
[[nodiscard]] constexpr FieldInfo at(std::size_t base, FieldInfo f) {
    f.Offset += base;
    return f;
}

// Generic read and write of a described field (used by the command line and
// JSON output). writeField stores the value converted to the field's type;
// callers check the limits first.
[[nodiscard]] std::int64_t readField(std::span<const std::uint8_t> block, const FieldInfo& info);
void writeField(std::span<std::uint8_t> block, const FieldInfo& info, std::int64_t value);

// A stored value as a value cell shows it: limited to the field's range
// (the stored byte keeps its value).
[[nodiscard]] constexpr std::int64_t shownValue(const FieldInfo& info, std::int64_t value) {
    return value < info.Min ? info.Min : value > info.Max ? info.Max : value;
}

// Raises `value` to `lo`, then caps it at `hi` (so `hi` wins when the two
// cross, as the game's own bounds can for unusual game years).
template <typename T>
[[nodiscard]] constexpr T limitTo(T value, T lo, T hi) {
    if (value < lo) value = lo;
    if (value > hi) value = hi;
    return value;
}

}  // namespace velmora
