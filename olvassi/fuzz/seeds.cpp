// Writes the seed inputs of Olvassi's fuzz targets into FOLDER/<target>/:
// saved games of the sizes around the side marker and both sides' money
// places, for each side choice, under ordinary and awkward file names.
#include <string>

#include "core/money_patch.hpp"
#include "seed_folder.hpp"

int main(int argc, char** argv) {
    using namespace fuzzsupport;
    const auto root = seedRoot(argc, argv);
    if (!root) return 2;
    SeedFolder seeds(*root, "olvassi_money_patch_fuzz");
    const std::size_t sizes[] = {0,
                                 olvassi::kSideMarkerOffset,
                                 olvassi::kSideMarkerOffset + 1,
                                 olvassi::requiredSizeFor(olvassi::Side::ED) - 1,
                                 olvassi::requiredSizeFor(olvassi::Side::ED),
                                 olvassi::requiredSizeFor(olvassi::Side::UCS) - 1,
                                 olvassi::requiredSizeFor(olvassi::Side::UCS)};
    const char* names[] = {"SAVE01.DAT", "abc", "SAVE01.bak"};
    std::size_t n = 0;
    for (std::size_t size : sizes) {
        for (std::uint8_t flags = 0; flags < 8; ++flags) {
            Bytes game(size);
            for (std::size_t i = 0; i < size; ++i) game[i] = static_cast<std::uint8_t>(i * 7 + 3);
            if (size > olvassi::kSideMarkerOffset) {
                game[olvassi::kSideMarkerOffset] = (flags & 1u) != 0 ? olvassi::kUcsMarker : 0;
            }
            const std::uint8_t flagByte[] = {flags};
            seeds.add(joinParts({asPart(names[n++ % std::size(names)]), flagByte, game}));
        }
    }
    seeds.report();
    return 0;
}
