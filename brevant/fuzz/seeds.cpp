// Writes the seed inputs of Brevant's fuzz targets into FOLDER/<target>/:
// unit tables in CSV as a spreadsheet writes them (quoted fields, CR LF,
// a byte-order mark, headings in another order) and in the walk target's
// tagged form, with saved games just long enough and too short for them.
#include <string>
#include <vector>

#include "core/walk.hpp"
#include "seed_folder.hpp"

namespace {

using fuzzsupport::Bytes;

// The walk target's tags: 1 a 16-bit integer, 3 a half-step real, 5 a text, 0 NULL.
void putInteger(Bytes& out, int value) {
    out.push_back(1);
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}
void putText(Bytes& out, const std::string& text) {
    out.push_back(5);
    out.push_back(static_cast<std::uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}
void putReal(Bytes& out, int halves) {
    putInteger(out, halves);
    out[out.size() - 3] = 3;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace fuzzsupport;
    const auto root = seedRoot(argc, argv);
    if (!root) return 2;
    SeedFolder csvSeeds(*root, "brevant_import_units_fuzz");
    SeedFolder walkSeeds(*root, "brevant_walk_fuzz");

    const std::vector<std::string> csvs = {
        "HeroName,Hero,UnitNum,UnitStat,HeroStat\n100,,,,\nMorgan,no,120,140,160\nCarlsson,yes,,200,\n",
        "\xEF\xBB\xBF" "UnitStat,HeroStat,HeroName,UnitNum,Hero\r\n50,60,\"4\",40,0\r\n\r\n70,80,\"Ulrich, the \"\"Bold\"\"\",90,-1\r\n",
        "heroname , HERO,unitnum,unitstat,herostat\n32760,,,,\nx,true,32767,1,1\n",
        "HeroName,Hero,UnitNum,UnitStat,HeroStat\n\"open\n",
        "HeroName,Hero,UnitNum\n1,2,3\n",
        "",
    };
    for (const std::string& csv : csvs) csvSeeds.add(asPart(csv));

    for (std::uint8_t shape : {std::uint8_t{0x1F}, std::uint8_t{0x3F}, std::uint8_t{0x17}}) {
        Bytes table{shape};
        // Values in column order: HeroName, Hero, UnitNum, UnitStat (only
        // when bit 3 makes it a column), HeroStat.
        const bool unitStat = (shape & 0x08u) != 0;
        // Row 1: the gold's offset in HeroName; the other fields unused.
        putInteger(table, 100);
        putText(table, "yes");
        table.push_back(0);
        if (unitStat) table.push_back(0);
        table.push_back(0);
        // A troop row: every field used.
        putText(table, "Morgan");
        putText(table, "no");
        putInteger(table, 120);
        if (unitStat) putReal(table, 280);
        putText(table, "160");
        // A hero row (Hero empty): only the unit statistics are written.
        putText(table, "Carlsson");
        table.push_back(0);
        putInteger(table, 30000);
        if (unitStat) putInteger(table, 200);
        table.push_back(0);
        for (std::size_t size : {std::size_t{0}, std::size_t{150}, std::size_t{400}}) {
            Bytes game(size);
            for (std::size_t i = 0; i < size; ++i) game[i] = static_cast<std::uint8_t>(i * 7 + 3);
            walkSeeds.add(joinParts({table, game}));
        }
    }
    csvSeeds.report();
    walkSeeds.report();
    return 0;
}
