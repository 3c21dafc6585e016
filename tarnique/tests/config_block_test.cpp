#include "core/config_block.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/embedded_block.hpp"

namespace tarnique {
namespace {

std::uint32_t rawOf(std::initializer_list<std::uint8_t> bytes) {
    std::uint32_t raw = 0;
    int shift = 0;
    for (std::uint8_t b : bytes) {
        raw |= static_cast<std::uint32_t>(b) << shift;
        shift += 8;
    }
    return raw;
}

TEST(TarniqueConfigBlock, TemplateHoldsOnlyTheModeWordAndTheRefreshOption) {
    const ConfigBlock block = ConfigBlock::templateBlock();
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        if (i >= field::kTargetMode && i < field::kTargetMode + 4) continue;
        if (i >= field::kRefreshOption && i < field::kRefreshOption + 4) continue;
        ASSERT_EQ(block.bytes()[i], 0) << "offset " << i;
    }
    const auto at = [&](std::size_t offset) {
        return Bytes(block.bytes().begin() + static_cast<long>(offset), block.bytes().begin() + static_cast<long>(offset + 4));
    };
    EXPECT_EQ(at(field::kTargetMode), (Bytes{0x55, 0x66, 0x77, 0x00}));
    EXPECT_EQ(at(field::kRefreshOption), (Bytes{0x33, 0x22, 0x99, 0x00}));
    EXPECT_EQ(targetModeOf(block), TargetMode::Unconfigured);
    EXPECT_TRUE(refreshPausesWhenInactive(block));
    EXPECT_TRUE(entries(block).empty());
    EXPECT_FALSE(patchListPresent(block));
    EXPECT_EQ(block.windowTitle(), "");

    // The program's own copy is the same template, found behind its marker.
    const ConfigBlock embedded = embeddedBlock();
    EXPECT_TRUE(std::equal(embedded.bytes().begin(), embedded.bytes().end(), block.bytes().begin()));
}

TEST(TarniqueConfigBlock, FieldsLieAtTheirOffsets) {
    ConfigBlock block;
    auto b = block.bytes();
    std::memcpy(&b[20 * 7], "Exactly20Characters!", 20);  // slot 7, no zero byte
    b[20 * 7 + 20] = 'X';                                 // slot 8 starts here
    std::memcpy(&b[20 * 3], "Gold\0garbage", 12);
    b[4000 + 4 * 3] = 0x78;
    b[4000 + 4 * 3 + 1] = 0x56;
    b[4000 + 4 * 3 + 2] = 0x34;
    b[4000 + 4 * 3 + 3] = 0x12;
    std::memcpy(&b[5000], "Notes\r\nhere", 12);
    std::memcpy(&b[7412], "Title", 6);
    b[6608 + 4 * 2] = 0xAB;
    b[6608 + 4 * 2 + 1] = 0xCD;  // not part of the patch byte
    EXPECT_EQ(block.description(7), "Exactly20Characters!");
    EXPECT_EQ(block.description(3), "Gold");
    EXPECT_EQ(block.address(3), 0x12345678u);
    EXPECT_EQ(block.notesText(), "Notes\r\nhere");
    EXPECT_EQ(block.windowTitle(), "Title");
    EXPECT_EQ(block.patchByte(2), 0xAB);

    // The last title byte is always a terminator for a 64-byte title field.
    block.setWindowTitle(std::string(70, 'T'));
    EXPECT_EQ(block.windowTitle(), std::string(63, 'T'));
    // A title field without any zero byte still gives at most 63 characters.
    std::fill_n(&b[7412], 64, std::uint8_t{'U'});
    EXPECT_EQ(block.windowTitle(), std::string(63, 'U'));
}

TEST(TarniqueConfigBlock, EntryListEndsAtTheFirstZeroTypeCode) {
    struct Case {
        std::vector<std::uint8_t> codes;  // leading type codes; the rest stay as set below
        std::size_t expected;
    };
    const Case cases[] = {
        {{0, 2, 3}, 0},
        {{2, 2, 0, 5}, 2},
        {{7, 255, 1, 0}, 3},
    };
    for (const Case& c : cases) {
        ConfigBlock block;
        for (std::size_t i = 0; i < kSlotCount; ++i) block.setTypeCode(i, 4);  // garbage after the end
        for (std::size_t i = 0; i < c.codes.size(); ++i) block.setTypeCode(i, c.codes[i]);
        EXPECT_EQ(entries(block).size(), c.expected);
    }
    ConfigBlock full;
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        full.setTypeCode(i, 2);
        full.setAddress(i, static_cast<std::uint32_t>(i * 3));
    }
    full.setDescription(199, "Last");
    const auto list = entries(full);
    ASSERT_EQ(list.size(), 200u);
    EXPECT_EQ(list[199].slot, 199u);
    EXPECT_EQ(list[199].address, 597u);
    EXPECT_EQ(descriptionOf(list[199]), "Last");
}

TEST(TarniqueConfigBlock, TargetModeAndRefreshOptionWords) {
    const std::pair<std::uint32_t, TargetMode> modes[] = {
        {0x444444, TargetMode::FileMode},    {0x777777, TargetMode::ProcessMode},
        {0x776655, TargetMode::Unconfigured}, {0, TargetMode::Inert},
        {0x44444444, TargetMode::Inert},      {0x00776656, TargetMode::Inert},
    };
    for (const auto& [word, mode] : modes) {
        ConfigBlock block;
        block.setTargetModeWord(word);
        EXPECT_EQ(targetModeOf(block), mode) << std::hex << word;
    }
    for (const auto& [word, pauses] : std::vector<std::pair<std::uint32_t, bool>>{
             {0x992233, true}, {0, false}, {1, false}, {0x99223300, false}}) {
        ConfigBlock block;
        block.setRefreshOption(word);
        EXPECT_EQ(refreshPausesWhenInactive(block), pauses) << std::hex << word;
    }
}

TEST(TarniqueConfigBlock, PatchListStopsAtZeroButPresenceLooksAtAll199Slots) {
    struct Case {
        std::vector<std::pair<std::size_t, std::uint32_t>> slots;
        std::size_t listSize;
        bool present;
    };
    const Case cases[] = {
        {{{0, 10}, {1, 11}, {3, 13}}, 2, true},
        {{{5, 50}}, 0, true},
        {{{199, 99}}, 0, false},
        {{}, 0, false},
    };
    for (const Case& c : cases) {
        ConfigBlock block;
        for (const auto& [slot, address] : c.slots) block.setPatchItem(slot, address, static_cast<std::uint8_t>(slot + 1));
        EXPECT_EQ(patchList(block).size(), c.listSize);
        EXPECT_EQ(patchListPresent(block), c.present);
    }
    ConfigBlock full;
    for (std::size_t k = 0; k < kSlotCount; ++k) full.setPatchItem(k, static_cast<std::uint32_t>(100 + k), 0x90);
    const auto list = patchList(full);
    ASSERT_EQ(list.size(), 199u);
    EXPECT_EQ(list.back(), (PatchItem{298, 0x90}));
}

TEST(TarniqueValueTypes, RangeTextsAndWidths) {
    const std::tuple<std::uint8_t, const char*, std::size_t> table[] = {
        {1, "0-127", 1},        {2, "0-255", 1},        {3, "0-32767", 2}, {4, "0-65535", 2},
        {5, "0-2147438647", 4}, {6, "0-2147438647", 4}, {7, "", 0},        {255, "", 0},
    };
    for (const auto& [code, range, width] : table) {
        EXPECT_EQ(rangeTextOf(code), range) << int(code);
        EXPECT_EQ(widthOf(code), width) << int(code);
    }
}

TEST(TarniqueValueTypes, FormatValue) {
    const std::tuple<std::uint8_t, std::uint32_t, const char*> table[] = {
        {1, 200, "200"},  // the display applies no limit
        {2, 0, "0"},
        {3, rawOf({0x40, 0x9C}), "40000"},
        {4, 65535, "65535"},
        {5, 4294967295u, "4294967295"},
        {9, 0, "0"},
        {6, rawOf({0xCD, 0xCC, 0xC9, 0x42}), "100"},         // 100.9
        {6, rawOf({0x00, 0x00, 0x80, 0xBF}), "4294967295"},  // -1.0
        {6, std::bit_cast<std::uint32_t>(3.75f), "3"},
        {6, std::bit_cast<std::uint32_t>(-2.5f), "4294967294"},
        {6, std::bit_cast<std::uint32_t>(2.5f), "2"},
        {6, std::bit_cast<std::uint32_t>(5e9f), "705032704"},  // 5000000000 mod 2^32
        {6, std::bit_cast<std::uint32_t>(1e19f), "0"},         // beyond a signed 64-bit integer
        {6, std::bit_cast<std::uint32_t>(-1e19f), "0"},
        {6, 0x7F800000u, "0"},  // infinity
        {6, 0x7FC00000u, "0"},  // NaN
        {6, rawOf({0xA0, 0xFE, 0xFF, 0x4E}), "2147438592"},
    };
    for (const auto& [code, raw, text] : table) {
        EXPECT_EQ(formatValue(code, raw), text) << int(code) << " " << std::hex << raw;
    }
}

TEST(TarniqueValueTypes, ExceedsMaximumAtEachLimit) {
    const std::tuple<std::uint8_t, const char*, bool> table[] = {
        {1, "127", false},        {1, "128", true},         {1, "", false},
        {1, "0000000000127", false},  // leading zeros read as the number
        {2, "255", false},        {2, "256", true},
        {3, "32767", false},      {3, "32768", true},
        {4, "65535", false},      {4, "65536", true},
        {4, "99999999999", true},  // eleven digits: the reading stops at 4294967295
        {1, "4294967296", true},
        {5, "2147438647", false}, {5, "2147438648", true},  {5, "2147483647", true},
        {6, "2147438647", false}, {6, "2147438648", true},  {6, "99999999999", true},
        {7, "99999999999", false}, {0, "5", false},
    };
    for (const auto& [code, text, exceeds] : table) {
        EXPECT_EQ(exceedsMaximum(code, text), exceeds) << int(code) << " '" << text << "'";
    }
}

TEST(TarniqueValueTypes, EncodeValue) {
    const std::tuple<std::uint8_t, const char*, Bytes> table[] = {
        {1, "", Bytes{0x00}},
        {2, "250", Bytes{0xFA}},
        {4, "258", Bytes{0x02, 0x01}},
        {3, "32767", Bytes{0xFF, 0x7F}},
        {5, "2147438647", Bytes{0x37, 0x50, 0xFF, 0x7F}},
        {5, "0", Bytes{0, 0, 0, 0}},
        {6, "1", Bytes{0x00, 0x00, 0x80, 0x3F}},
        {6, "16777216", Bytes{0x00, 0x00, 0x80, 0x4B}},
        {6, "16777217", Bytes{0x00, 0x00, 0x80, 0x4B}},  // rounds to 16777216.0
        {6, "16777219", Bytes{0x02, 0x00, 0x80, 0x4B}},  // tie between ...218 and ...220: to even
        {6, "2147438647", Bytes{0xA0, 0xFE, 0xFF, 0x4E}},
        {7, "12", Bytes{}},
    };
    for (const auto& [code, text, bytes] : table) {
        EXPECT_EQ(encodeValue(code, text), bytes) << int(code) << " '" << text << "'";
    }
    // A float written from typed text shows as the rounded number.
    const Bytes written = encodeValue(6, "2147438647");
    EXPECT_EQ(formatValue(6, rawOf({written[0], written[1], written[2], written[3]})), "2147438592");
}

TEST(TarniqueValueTypes, ReadingsOfTypedText) {
    EXPECT_EQ(readUnsigned(""), 0u);
    EXPECT_EQ(readUnsigned("4294967295"), 4294967295u);
    EXPECT_EQ(readUnsigned("4294967296"), 4294967295u);
    EXPECT_EQ(readUnsigned("123456789012345678901234567890"), 4294967295u);
    EXPECT_EQ(readDouble(""), 0.0);
    EXPECT_EQ(readDouble("2147438647"), 2147438647.0);
}

}  // namespace
}  // namespace tarnique
