// Writes the seed inputs of Quillet's fuzz targets into FOLDER/<target>/:
// character files just short of, at and past the last stat byte, with stat
// texts that are and are not stats.
#include "core/stat_patch.hpp"
#include "seed_folder.hpp"

int main(int argc, char** argv) {
    using namespace fuzzsupport;
    const auto root = seedRoot(argc, argv);
    if (!root) return 2;
    SeedFolder seeds(*root, "quillet_stat_patch_fuzz");
    const std::size_t sizes[] = {0, quillet::kMinimumFileSize - 1, quillet::kMinimumFileSize, 5000};
    const char* texts[] = {"5", " 255\t", "256", "na", "007", "-1"};
    const std::uint8_t stats[] = {10, 9, 8, 7, 6, 5, 4};
    for (std::size_t size : sizes) {
        for (const char* text : texts) {
            Bytes file(size);
            for (std::size_t i = 0; i < size; ++i) file[i] = static_cast<std::uint8_t>(i * 7 + 3);
            seeds.add(joinParts({stats, asPart(text), file}));
        }
    }
    seeds.report();
    return 0;
}
