#pragma once
// Which bytes of a data block an operation changed, for tests that check an
// operation writes only the fields it names.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora::testing_blocks {

// The offsets at which the two blocks (of one size) differ, in order.
inline std::vector<std::size_t> changedOffsets(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) out.push_back(i);
    return out;
}

}  // namespace velmora::testing_blocks
