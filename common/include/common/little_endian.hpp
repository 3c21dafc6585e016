#pragma once
// Little-endian access to byte buffers. Every number in the games' files is
// stored little-endian; all reads and writes of such numbers go through here.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace le {

// Reads an unsigned or signed integer of sizeof(T) bytes at `offset`.
// The caller guarantees offset + sizeof(T) <= bytes.size().
template <typename T>
[[nodiscard]] constexpr T read(std::span<const std::uint8_t> bytes, std::size_t offset) {
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    U value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value = static_cast<U>(value | static_cast<U>(static_cast<U>(bytes[offset + i]) << (8 * i)));
    }
    return static_cast<T>(value);
}

// Writes `value` as sizeof(T) bytes at `offset`.
template <typename T>
constexpr void write(std::span<std::uint8_t> bytes, std::size_t offset, T value) {
    static_assert(std::is_integral_v<T>);
    using U = std::make_unsigned_t<T>;
    auto v = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFFu);
    }
}

}  // namespace le
