// Writes the seed inputs of Tarnique's fuzz targets into FOLDER/<target>/:
// definitions of each statement and type, the blocks packed from them, bare
// and inside a small program behind the marker, with target bytes and typed
// texts for the editor.
#include <algorithm>
#include <string>
#include <vector>

#include "core/definition.hpp"
#include "core/embedded_block.hpp"
#include "seed_folder.hpp"

int main(int argc, char** argv) {
    using namespace fuzzsupport;
    const auto root = seedRoot(argc, argv);
    if (!root) return 2;
    SeedFolder definitions(*root, "tarnique_definition_fuzz");
    SeedFolder blocks(*root, "tarnique_block_fuzz");

    const std::vector<std::string> texts = {
        "# Gold and lives\ntitle   Dungeon Lord save editor\nmode    file\nrefresh pause\n"
        "notes   Choose the saved game with OPEN.\nnotes   Values change at once.\n"
        "entry   0x0040 0-255        Lives\nentry   0x0044 0-2147438647 Gold\nentry   0x0050 float        Speed\n"
        "entry   3 0-127 Small\nentry 0x10 0-32767 Word\nentry 0x12 4 Unsigned word\n"
        "patch   0x0060 0x01\npatch   0x0061 0x01\npatch 0x70 255\n",
        "title Process editor\r\nmode process\r\nrefresh continue\r\nentry 0x401000 6 Health\r\n",
        "mode inert\nentry 0 1\n",
        "title x\nmode file\nentry 0xFFFFFFFF 5 Far away\nentry 4294967295 2 Last byte\n",
        "entry 0x10 7 Unknown type\n",
        "patch 0 1\n",
        "",
    };
    const std::string marker = tarnique::blockMarker();
    for (const std::string& text : texts) {
        definitions.add(asPart(text));
        const tarnique::DefinitionResult result = tarnique::parseDefinition(text);
        if (!result.block) continue;
        const auto bytes = result.block->bytes();
        Bytes target(0x80);
        for (std::size_t i = 0; i < target.size(); ++i) target[i] = static_cast<std::uint8_t>(i * 13 + 5);
        const Bytes typed = {0, 3, '1', '2', '7', 5, '9', '9', 'x', '9', '9', 11, '4', '2', '9', '4', '9', '6', '7', '2',
                             '9', '5', '0'};
        Bytes processTyped = typed;
        processTyped[0] = 1;
        blocks.add(joinParts({bytes, target, typed}));
        blocks.add(joinParts({bytes, target, processTyped}));
        // The same block inside a program, behind its marker.
        constexpr std::size_t kCodeBefore = 64;
        Bytes program(kCodeBefore + marker.size() + bytes.size() + 32, 0xC3);
        std::fill_n(program.begin(), kCodeBefore, std::uint8_t{0x90});
        std::copy(marker.begin(), marker.end(), program.begin() + kCodeBefore);
        std::copy(bytes.begin(), bytes.end(), program.begin() + static_cast<std::ptrdiff_t>(kCodeBefore + marker.size()));
        blocks.add(joinParts({program, target, typed}));
    }
    const auto templ = tarnique::ConfigBlock::templateBlock();
    blocks.add(joinParts({templ.bytes(), {}, {}}));
    definitions.report();
    blocks.report();
    return 0;
}
