// Writes the seed inputs of Velmora's fuzz targets into FOLDER/<target>/,
// from demo game folders made by the demo generator: whole slots, slots cut
// short, odd dates and captions, and settings as a first start and a later
// one store them.
#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/little_endian.hpp"
#include "fuzz_game.hpp"
#include "seed_folder.hpp"
#include "model/settings.hpp"

namespace {

using namespace velmora;
using namespace velmorafuzz;
using fuzzsupport::joinParts;
using fuzzsupport::SeedFolder;

// The size is clamped to what is there, so a cut past the end gives the whole file, and a wrapped
// `names.size() - 5` does too. The result is a view: the bytes must outlive its use.
Part cut(const Bytes& bytes, std::size_t size) { return Part(bytes).first(std::min(size, bytes.size())); }

}  // namespace

int main(int argc, char** argv) {
    const auto folder = fuzzsupport::seedRoot(argc, argv);
    if (!folder) return 2;
    const std::filesystem::path& root = *folder;
    DemoOptions tiny;
    tiny.Slots = 1;
    tiny.Players = 6;
    tiny.Teams = 6;
    tiny.Seed = 3;
    const std::vector<std::map<std::string, Bytes>> games = {baseFiles(), demoFiles(tiny, "tiny")};

    SeedFolder walk(root, "velmora_record_walk_fuzz");
    SeedFolder transfers(root, "velmora_transfers_fuzz");
    SeedFolder general(root, "velmora_general_fuzz");
    for (const auto& files : games) {
        // `at` throws when a game lacks one of these files, so a missing file ends the run instead
        // of yielding an empty seed.
        const Bytes& players = files.at(slotFile(kPlayerFilePrefix));
        const Bytes& teams = files.at(slotFile(kTeamFilePrefix));
        const Bytes& names = files.at(slotFile(kNameFilePrefix));
        // The order of the parts is fixed by the target, which writes part 0 as the player file,
        // part 1 as the team file and part 2 as the name file.
        walk.add(joinParts({players, teams, names}));
        // Files that end inside a record, right after the count, or hold nothing.
        walk.add(joinParts({cut(players, players.size() / 2 + 3), cut(teams, 2), cut(names, names.size() - 5)}));
        walk.add(joinParts({cut(players, 1), teams, {}}));

        const Bytes& transfer = files.at(slotFile(kTransferFilePrefix));
        const auto count = le::read<std::uint16_t>(transfer, static_cast<std::size_t>(kTransferCountOffset));
        const auto recordsAt = static_cast<std::size_t>(kTransferRecordsOffset);
        // Copies exactly `count` records, which relies on the demo file holding as many as its
        // count says.
        Bytes records(transfer.begin() + static_cast<std::ptrdiff_t>(recordsAt),
                      transfer.begin() + static_cast<std::ptrdiff_t>(recordsAt + count * kTransferRecordSize));
        // With 0 the target writes the count at its own place in the file; with 1 it ignores the
        // input's count and takes whatever the record bytes hold there, if they reach that far.
        for (const std::uint8_t countLeftOut : {std::uint8_t{0}, std::uint8_t{1}}) {
            // The count, the byte left out, then the records.
            Bytes input(3 + records.size());
            // Low byte first: a count of 300 (0x012C) is stored as 0x2C, 0x01.
            input[0] = static_cast<std::uint8_t>(count & 0xFFu);
            input[1] = static_cast<std::uint8_t>(count >> 8);
            input[2] = countLeftOut;
            std::copy(records.begin(), records.end(), input.begin() + 3);
            transfers.add(input);
        }
        // Without a record there is nothing to copy below. The count of 1 and flag 0 make the
        // target read exactly this one record, whose fields start at byte 3 of the input.
        if (!records.empty()) {
            Bytes input{1, 0, 0};
            input.insert(input.end(), records.begin(), records.begin() + kTransferRecordSize);
            input[3 + kTransferBidCountOffset] = 9;  // more bids than the record has slots
            transfers.add(input);
        }

        const Bytes& index = files.at(std::string(kSlotIndexFile));
        const Bytes& gen = files.at(slotFile(kGeneralFilePrefix));
        general.add(joinParts({index, gen}));
        general.add(joinParts({cut(index, kCaptionRecordSize + 7), cut(gen, 7)}));
        // Dates no calendar holds: weekday 0, month 13, day 0, 29 February
        // 1900, 31 April 2155.
        const std::array<std::array<std::uint8_t, 4>, 5> dates{{{0, 12, 13, 97}, {8, 0, 2, 98}, {1, 29, 2, 0},
                                                                 {3, 31, 4, 255}, {7, 255, 255, 255}}};
        // The four bytes are weekday, day, month and year less 1900, so {3, 31, 4, 255} is 31
        // April 2155. They replace bytes 2 to 5 of the general file, and the rest stays as
        // generated.
        for (const auto& d : dates) {
            Bytes odd = gen;
            std::copy(d.begin(), d.end(), odd.begin() + 2);
            general.add(joinParts({index, odd}));
        }
    }

    SeedFolder settings(root, "velmora_settings_fuzz");
    const LastPositionData positions = defaultLastPositions();
    const SetupFlagsData flags = defaultSetupFlags();
    LastPositionData remembered = positions;
    (void)setLastPosition(remembered, 2, LastPosition{19, 7, 5, 2});
    (void)setLastPosition(remembered, 1, LastPosition{-4, 100000, 200, 9});
    // Builds part 2 of a settings input: the byte of presence bits, then three 32-bit numbers, low
    // byte first, 13 bytes in all. The cast to unsigned gives negatives their two's complement
    // bytes, so -3 becomes FD FF FF FF.
    const auto numbers = [](std::uint8_t present, std::int32_t page, std::int32_t game, std::int32_t format) {
        Bytes b{present};
        for (std::int32_t v : {page, game, format}) {
            for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFFu));
        }
        return b;
    };
    // No presence bit is set, so the target stores nothing and must end up with the defaults,
    // whatever the numbers say.
    settings.add(joinParts({{}, {}, numbers(0, 0, 1, 0)}));
    settings.add(joinParts({positions, flags, numbers(0x1F, 0, 1, 3)}));
    // 0x1F stores both blobs and all three numbers. Default Game 2 picks the slot whose position
    // was set above.
    settings.add(joinParts({remembered, flags, numbers(0x1F, 1, 2, 6)}));
    settings.add(joinParts({remembered, flags, numbers(0x1F, 0, 1, 9)}));
    // 0x0B stores both blobs and Default Game, but neither page 7 nor format -1. The short blobs
    // replace only the first 45 and 3 bytes of their layouts. The temporary copies live until the
    // whole statement ends, so the views into them hold.
    settings.add(joinParts({cut(Bytes(remembered.begin(), remembered.end()), 45), cut(Bytes(flags.begin(), flags.end()), 3),
                            numbers(0x0B, 7, 8, -1)}));
    Bytes longer(remembered.begin(), remembered.end());
    longer.push_back(0);
    // Bits 5 and 6 override bits 0 and 1 in the target: Last Position is stored as the page number
    // and Setup Flags as text.
    settings.add(joinParts({longer, flags, numbers(0x7F, 1, -3, 0)}));

    SeedFolder json(root, "velmora_json_reader_fuzz");
    for (const std::string_view text :
         {R"([{"Number": 1, "Skills": {"Pace": 18}, "ShortName": "Jo\u00e3o"}])",
          R"([{"Number": 40000, "Contract": {"Wage": -1.5e+3}}, {"Number": 2, "Injured": true}])",
          R"({"a": [null, false, "\"\\\/\b\f\n\r\t", "\ud83d\ude00"], "b": {}})", "[[[[]]]]", "[1,]"}) {
        json.add(Part(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    SeedFolder ini(root, "velmora_ini_settings_fuzz");
    for (const std::string_view text :
         {"[2.0%3A9798]\nDefault%20Page=1\nLast%20Position=@ByteArray(\\0\\x1\\xff)\n"
          "Setup\\CM2%20Path%20Name=\"/games/cm2, \\\"here\\\"/\"\nSetup\\Recent%20Folders=/a/\\n/b/\n",
          "\xEF\xBB\xBF; comment\r\n[2.0%3A9798\\Setup]\r\nFormat%20Name= +2 \r\nSetup%20Flags=@ByteArray()\r\n",
          "[General]\nx=a, b\n[%General]\ny=@Invalid()\n[2.0%3A9798]\nSetup\\CM2%20Path%20Name=\\xd800\\101\\\n",
          "[2.0%3A9798\nDefault%20Game=@String(x\nSetup\\CM2%20Path%20Name=\xC3\xA9\xF0\x9F\x98\x80\xFF"}) {
        // A doubled backslash above reaches the text as a backslash, while \xEF\xBB\xBF are real
        // bytes, the UTF-8 byte order mark. The last text leaves its section header unclosed and
        // ends in 0xFF, which is never valid UTF-8.
        ini.add(Part(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

    for (const SeedFolder* seeds : {&walk, &transfers, &general, &settings, &json, &ini}) seeds->report();
    return 0;
}
