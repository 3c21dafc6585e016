#include "core/definition.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/embedded_block.hpp"

namespace tarnique {
namespace {

TEST(TarniqueDefinition, PacksEveryStatementIntoTheBlock) {
    const auto result = parseDefinition(
        "# Example\n"
        "title  Dungeon Lord editor\n"
        "mode process\r\n"
        "refresh continue\n"
        "notes First line\n"
        "notes   Second line\n"
        "\n"
        "entry 0x00401000 0-255 Gold\n"
        "entry 4198404 float Speed of the hero\n"
        "entry 0x10 3 Exactly20Characters!\n"
        "patch 0x401010 0x90\n"
        "patch 4198417 144\n");
    ASSERT_TRUE(result.block) << result.error;
    const ConfigBlock& block = *result.block;
    EXPECT_EQ(block.windowTitle(), "Dungeon Lord editor");
    EXPECT_EQ(targetModeOf(block), TargetMode::ProcessMode);
    EXPECT_FALSE(refreshPausesWhenInactive(block));
    EXPECT_EQ(block.notesText(), "First line\r\nSecond line");
    const auto list = entries(block);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].description, "Gold");
    EXPECT_EQ(list[0].address, 0x401000u);
    EXPECT_EQ(list[0].typeCode, 2);
    EXPECT_EQ(list[1].description, "Speed of the hero");
    EXPECT_EQ(list[1].address, 4198404u);
    EXPECT_EQ(list[1].typeCode, 6);
    EXPECT_EQ(list[2].description, "Exactly20Characters!");
    EXPECT_EQ(list[2].typeCode, 3);
    EXPECT_EQ(patchList(block), (std::vector<PatchItem>{{0x401010, 0x90}, {0x401011, 0x90}}));
}

TEST(TarniqueDefinition, DefaultsAreAnInertBlockThatPausesItsRefresh) {
    const auto result = parseDefinition("");
    ASSERT_TRUE(result.block);
    EXPECT_EQ(targetModeOf(*result.block), TargetMode::Inert);
    EXPECT_TRUE(refreshPausesWhenInactive(*result.block));
    EXPECT_EQ(parseDefinition("mode file\n").block->targetModeWord(), kFileModeWord);
}

TEST(TarniqueDefinition, RefusesBadInputNamingTheLine) {
    std::string tooManyEntries;
    for (int i = 0; i < 201; ++i) tooManyEntries += "entry " + std::to_string(i) + " 1 e\n";
    std::string tooManyPatches;
    for (int i = 1; i <= 200; ++i) tooManyPatches += "patch " + std::to_string(i) + " 1\n";
    const std::pair<std::string, std::string> cases[] = {
        {tooManyEntries, "line 201: too many entries"},
        {tooManyPatches, "line 200: too many patch items"},
        {"entry 1 2 TwentyOneCharacters!!\n", "line 1: the description 'TwentyOneCharacters!!' is 21 bytes"},
        {"\ntitle " + std::string(64, 'x') + "\n", "line 2: the title is 64 bytes long"},
        {"entry 1 int Gold\n", "line 1: unknown type 'int'"},
        {"entry 1 7 Gold\n", "line 1: unknown type '7'"},
        {"entry zz 1 Gold\n", "line 1: 'zz' is not an address"},
        {"entry 0x1FFFFFFFF 1 Gold\n", "line 1: '0x1FFFFFFFF' is not an address"},
        {"patch 0 1\n", "line 1: a patch address of 0"},
        {"patch 5 256\n", "line 1: '256' is not a byte value"},
        {"mode game\n", "line 1: unknown mode 'game'"},
        {"refresh sometimes\n", "line 1: unknown refresh option"},
        {"colour red\n", "line 1: unknown statement 'colour'"},
        {"notes " + std::string(800, 'n') + "\n", "line 1: the notes text is longer than 799 bytes"},
    };
    for (const auto& [text, message] : cases) {
        const auto result = parseDefinition(text);
        EXPECT_FALSE(result.block) << message;
        EXPECT_EQ(result.error.rfind(message, 0), 0u) << result.error;
    }
    // The limits themselves are accepted.
    EXPECT_TRUE(parseDefinition("title " + std::string(63, 'x')).block);
    std::string twoHundred;
    for (int i = 0; i < 200; ++i) twoHundred += "entry " + std::to_string(i) + " 1 e\n";
    EXPECT_EQ(entries(*parseDefinition(twoHundred).block).size(), 200u);
}

TEST(TarniqueEmbeddedBlock, FoundBehindTheMarkerAndReplacedInPlace) {
    const std::string marker = blockMarker();
    ASSERT_EQ(marker, "<TARNIQUE-BLOCK>");
    // 100 bytes of code, the marker, the template block, 50 more bytes.
    Bytes program(100 + kMarkerSize + kBlockSize + 50, 0xDD);
    std::fill_n(program.begin(), 100, 0xCC);
    std::copy(marker.begin(), marker.end(), program.begin() + 100);
    const ConfigBlock templ = ConfigBlock::templateBlock();
    std::copy(templ.bytes().begin(), templ.bytes().end(), program.begin() + 116);

    const auto found = blockInProgram(program);
    ASSERT_TRUE(found.block) << found.error;
    EXPECT_EQ(targetModeOf(*found.block), TargetMode::Unconfigured);

    ConfigBlock configured = *parseDefinition("mode file\ntitle T\nentry 3 1 A\n").block;
    Bytes changed = program;
    ASSERT_EQ(embedBlock(changed, configured), "");
    EXPECT_TRUE(std::equal(changed.begin(), changed.begin() + 116, program.begin()));
    EXPECT_TRUE(std::equal(changed.end() - 50, changed.end(), program.end() - 50));
    EXPECT_EQ(blockInProgram(changed).block->windowTitle(), "T");
}

TEST(TarniqueEmbeddedBlock, RefusesProgramsWithoutOneCompleteBlock) {
    const std::string marker = blockMarker();
    Bytes none(9000, 0);
    Bytes twice(9000, 0);
    std::copy(marker.begin(), marker.end(), twice.begin());
    std::copy(marker.begin(), marker.end(), twice.begin() + 8000);
    Bytes cut(100, 0);
    std::copy(marker.begin(), marker.end(), cut.begin() + 10);
    const std::pair<Bytes*, const char*> cases[] = {
        {&none, "was not found"}, {&twice, "occurs more than once"}, {&cut, "ends before the block"}};
    for (const auto& [program, message] : cases) {
        const Bytes before = *program;
        const std::string error = embedBlock(*program, ConfigBlock());
        EXPECT_NE(error.find(message), std::string::npos) << error;
        EXPECT_EQ(*program, before);
    }
}

}  // namespace
}  // namespace tarnique
