// Fuzz target: the stored settings blobs "Last Position" and "Setup Flags"
// with the numbers stored beside them, loaded at start-up, used to open a
// slot at the remembered player or team, and written back at the end of
// the run.
//
// Input: part 0 is the "Last Position" blob, part 1 the "Setup Flags" blob,
// part 2 a byte that says which values are stored (bit 0 Last Position, bit
// 1 Setup Flags, bit 2 Default Page, bit 3 Default Game, bit 4 Format Name;
// bit 5 stores Last Position as a number instead, bit 6 Setup Flags as a
// text), then Default Page, Default Game and Format Name as 32-bit numbers.
// The game folder is the demo generator's. Checks that a blob no longer than
// its layout replaces the layout from its start and a longer one is ignored,
// that the slot opens at a record that exists, and that the position saved
// at the end is the one loaded next time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_game.hpp"

namespace {

using namespace velmora;
using namespace velmorafuzz;

// The layout after a stored blob was taken over `defaults`.
template <std::size_t N>
std::array<std::uint8_t, N> expectedLayout(std::array<std::uint8_t, N> defaults, Part stored, bool present) {
    if (present && stored.size() <= N) std::copy(stored.begin(), stored.end(), defaults.begin());
    return defaults;
}

class QuietLoad : public LoadObserver {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzzsupport::splitParts({data, size}, 3);
    const Part lastBlob = parts[0];
    const Part flagsBlob = parts[1];
    fuzzsupport::Reader numbers(parts[2]);
    const std::uint8_t present = numbers.byte();
    const auto page = numbers.number<std::int32_t>();
    const auto game = numbers.number<std::int32_t>();
    const auto format = numbers.number<std::int32_t>();

    MemorySettingsStore store;
    require(store.openKey(kMainKey) && store.openKey(kSetupKey), "a memory store opens its keys");
    const bool lastStored = (present & 1u) != 0 && (present & 32u) == 0;
    const bool flagsStored = (present & 2u) != 0 && (present & 64u) == 0;
    if (lastStored) (void)store.writeBinary(kMainKey, kLastPositionValue, lastBlob);
    else if ((present & 32u) != 0) (void)store.writeInteger(kMainKey, kLastPositionValue, page);
    if (flagsStored) (void)store.writeBinary(kSetupKey, kSetupFlagsValue, flagsBlob);
    else if ((present & 64u) != 0) (void)store.writeString(kSetupKey, kSetupFlagsValue, fuzzsupport::asText(flagsBlob));
    if ((present & 4u) != 0) (void)store.writeInteger(kMainKey, kDefaultPageValue, page);
    if ((present & 8u) != 0) (void)store.writeInteger(kMainKey, kDefaultGameValue, game);
    if ((present & 16u) != 0) (void)store.writeInteger(kSetupKey, kFormatNameValue, format);

    TSettings settings;
    require(loadSettings(store, settings).Ok, "a memory store loads");
    require(settings.LastPosition == expectedLayout(defaultLastPositions(), lastBlob, lastStored),
            "Last Position is its stored blob over the defaults");
    require(settings.SetupFlags == expectedLayout(defaultSetupFlags(), flagsBlob, flagsStored),
            "Setup Flags is its stored blob over the defaults");
    require(settings.FormatName >= 0 && settings.FormatName <= kFormatNameMax, "the name format is limited");
    for (int slot = -1; slot <= static_cast<int>(kLastPositionRecords) + 1; ++slot) (void)lastPosition(settings.LastPosition, slot);
    for (const SetupOption& option : setupOptions()) (void)settings.flag(option.Flag);

    // Open the slot of Default Game as the slot buttons do, with no
    // question answered "Yes" so that nothing is written.
    const std::string folder = runFolder({});
    Session session(settings, folder);
    QuietLoad quiet;
    const int slot = std::clamp(settings.DefaultGame, 1, kSlotButtonCount);
    const bool opened = session.openSlot(slot, quiet);
    require(opened == (slot <= baseOptions().Slots), "every demo slot opens, no other");
    if (opened) {
        const auto players = static_cast<std::int32_t>(session.PlayerIndex.size());
        const auto teams = static_cast<std::int32_t>(session.TeamIndex.size());
        if (session.Page == EditorPage::Player) {
            require(session.CurrentPlayerNo >= 1 && session.CurrentPlayerNo <= players, "the remembered player exists");
        } else {
            require(session.Page == EditorPage::Team, "an opened slot shows an editor");
            require(session.CurrentTeamNo >= 1 && session.CurrentTeamNo <= teams, "the remembered team exists");
        }
        require(session.PlayerTab >= 0 && session.PlayerTab < kPlayerTabCount && session.TeamTab >= 0 &&
                    session.TeamTab < kTeamTabCount,
                "the remembered tab pages exist");
        const auto no = [] { return false; };
        (void)session.nextPlayer(no);
        (void)session.previousTeam(no);
    }

    const std::int32_t playerNo = session.CurrentPlayerNo;
    const std::int32_t teamNo = session.CurrentTeamNo;
    const int defaultGame = settings.DefaultGame;
    const SettingsResult saved = session.saveRunState(store);
    require(saved.Ok, "a memory store saves");
    TSettings reloaded;
    require(loadSettings(store, reloaded).Ok, "a memory store loads again");
    if (playerNo > 0 || teamNo > 0) {
        require(reloaded.DefaultGame == defaultGame, "the slot opened is remembered");
        if (defaultGame >= 1 && defaultGame <= static_cast<int>(kLastPositionRecords)) {
            const LastPosition last = lastPosition(reloaded.LastPosition, defaultGame);
            require(last.PlayerNo == playerNo && last.TeamNo == teamNo, "the position shown is remembered");
        }
    }
    return 0;
}
