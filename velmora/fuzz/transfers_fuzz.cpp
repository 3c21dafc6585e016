// Fuzz target: the transfer file of a slot, loaded as opening a slot loads
// it when bids are to be warned about, and the bidding text a recruitment
// question builds from it.
//
// Input: a 16-bit TransferCount, a flag byte, then the bytes that lie from
// the first transfer record on. The file holds those bytes at the records'
// place; unless flag bit 0 is set, TransferCount is then written at its own
// place (the file grows to reach it), else the file ends with the given
// bytes and the count is whatever they hold there, if anything. The rest of
// the game folder is the demo generator's. Checks that no more transfers
// are read than counted, that a bid count never passes the five slots and
// that bids beyond it stay empty, and that a load whose count cannot be
// read fails.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/little_endian.hpp"
#include "fuzz_game.hpp"
#include "model/recruitment.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmora;
    using namespace velmorafuzz;
    fuzzsupport::Reader input({data, size});
    const auto count = input.number<std::uint16_t>();
    const std::uint8_t flags = input.byte();
    const Part records = input.rest();

    const auto recordsAt = static_cast<std::size_t>(kTransferRecordsOffset);
    const auto countAt = static_cast<std::size_t>(kTransferCountOffset);
    Bytes file(recordsAt + records.size(), 0);
    std::copy(records.begin(), records.end(), file.begin() + static_cast<std::ptrdiff_t>(recordsAt));
    const bool countWritten = (flags & 1u) == 0;
    if (countWritten) {
        if (file.size() < countAt + 2) file.resize(countAt + 2, 0);
        le::write<std::uint16_t>(file, countAt, count);
    }
    const bool countReadable = file.size() >= countAt + 2;
    const std::uint16_t stored = countReadable ? le::read<std::uint16_t>(file, countAt) : 0;

    const std::string folder = runFolder({{slotFile(kTransferFilePrefix), file}});
    TSettings settings;
    settings.setFlag(SetupFlag::WarnIfBidding, true);
    Session session(settings, folder);
    const bool loaded = session.loadSlot(1);
    if (!countReadable) require(!loaded, "a transfer file without its count does not load");
    if (!loaded) return 0;

    require(session.TransfersLoaded, "a slot that opens has its transfers");
    require(session.TransferCount == stored, "the count is the one stored");
    require(session.TransferIndex.size() == stored, "every counted transfer is read");
    for (const TTransferEntry& entry : session.TransferIndex) {
        require(entry.BidCount <= kBidSlots, "a bid count stays within the five slots");
        for (std::size_t k = entry.BidCount; k < kBidSlots; ++k) {
            require(entry.Bids[k] == TBid{}, "bids beyond the count stay empty");
        }
    }
    // The warning text for the first transfers, as a recruitment asks it.
    const std::size_t shown = std::min<std::size_t>(session.TransferIndex.size(), 64);
    for (std::size_t i = 0; i < shown; ++i) {
        const TTransferEntry& entry = session.TransferIndex[i];
        const auto found = findTransfer(session, entry.OfferedPlayer);
        require(found.has_value() && found->OfferedPlayer == entry.OfferedPlayer, "an offered player is found");
        (void)biddingTeamsText(session, entry);
    }
    return 0;
}
