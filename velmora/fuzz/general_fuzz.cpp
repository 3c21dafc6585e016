// Fuzz target: the slot index (GAMESS16.IDX, the slots' captions) and the
// general data file of a slot (its game date), then the opening of the slot,
// which shows a player under that date.
//
// Input: two parts, the bytes of GAMESS16.IDX and of GNDATA1.S16; the rest
// of the game folder is the demo generator's. Checks that each caption is
// its record up to the first NUL, that the game date is the file's first
// eight bytes, and that every player shown under that date, however odd the
// date, lies within the editor's limits.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_game.hpp"

namespace {

class QuietLoad : public velmora::LoadObserver {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    using namespace velmorafuzz;
    const auto parts = fuzzsupport::splitParts({data, size}, 2);
    const Part index = parts[0];
    const Part general = parts[1];
    const std::string folder = runFolder({{std::string(kSlotIndexFile), index}, {slotFile(kGeneralFilePrefix), general}});

    GameFolder state;
    require(checkFolder(state, folder), "the folder stays a game folder");
    for (std::size_t k = 0; k < state.Captions.size(); ++k) {
        const std::size_t start = k * kCaptionRecordSize;
        if (start + kCaptionRecordSize > index.size()) {
            require(state.Captions[k].empty(), "a caption whose record is not whole stays empty");
            continue;
        }
        const auto record = index.subspan(start, kCaptionRecordSize);
        const auto end = std::find(record.begin(), record.end(), std::uint8_t{0});
        require(state.Captions[k] == std::string(record.begin(), end), "a caption is its record up to a NUL");
    }
    for (int slot = -1; slot <= kSlotButtonCount + 1; ++slot) (void)slotSelectable(state, slot);

    const auto date = readGameDate(folder, 1);
    require(date.has_value() == (general.size() >= kGameDateSize), "a date is read from eight bytes");
    if (!date) return 0;
    require(date->toBytes() == TGameDate::fromBytes(general.first(kGameDateSize)).toBytes(), "the date is its bytes");
    (void)gameDateText(*date);

    TSettings settings;
    settings.setFlag(SetupFlag::WarnIfBidding, false);
    Session session(settings, folder);
    QuietLoad quiet;
    require(session.openSlot(1, quiet), "the demo slot opens under any date");
    for (std::int32_t n = 1; n <= static_cast<std::int32_t>(session.PlayerIndex.size()); ++n) {
        require(session.loadPlayer(n), "a demo player loads");
        showPlayer(session);
    }
    return 0;
}
