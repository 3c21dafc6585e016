#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/text_encoding.hpp"

namespace {

using namespace velmora;

TEST(TextEncoding, Windows1252AndUtf8BothWays) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Plain text 123", "Plain text 123"},
        {"\xA3" "1.5M", "\xC2\xA3" "1.5M"},                  // pound sign
        {"\x80", "\xE2\x82\xAC"},                            // euro sign
        {"M\xFCller \xC9" "cole", "M\xC3\xBCller \xC3\x89" "cole"},
        {"\x8A\x9E\x9F", "\xC5\xA0\xC5\xBE\xC5\xB8"},
        {"\x81\x9D", "\xC2\x81\xC2\x9D"},                    // unassigned bytes survive
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& [cp1252, utf8] : cases) {
        EXPECT_EQ(cp1252ToUtf8(cp1252), utf8);
        EXPECT_EQ(utf8ToCp1252(utf8), cp1252);
    }
    for (const std::string bad : {"\xE2\x82", "\xC3", "\xC0\xA3", "\xF0\x9F\x98\x80", "\xE4\xB8\xAD", "\xA3"})
        EXPECT_FALSE(utf8ToCp1252(bad).has_value()) << bad;
}

}  // namespace
