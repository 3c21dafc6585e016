#include "model/value_text.hpp"

namespace velmora {

std::string thousandsText(std::int64_t value) {
    // Work on the magnitude as unsigned so that the most negative value
    // has a magnitude too.
    const bool negative = value < 0;
    std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-(value + 1)) + 1u : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return negative ? "-" + out : out;
}

std::string poundsText(std::int64_t value) {
    return std::string(1, kPoundSign) + " " + thousandsText(value);
}

}  // namespace velmora
