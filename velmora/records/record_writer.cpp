#include "records/record_writer.hpp"

#include <algorithm>
#include <fstream>
#include <span>

#include "common/little_endian.hpp"
#include "records/record_files.hpp"

namespace velmora {

void appendRecord(Bytes& out, const RecordImage& record) {
    for (const std::string& text : record.Texts) {
        const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(text.size(), 0xFFFF));
        out.push_back(static_cast<std::uint8_t>(length & 0xFF));
        out.push_back(static_cast<std::uint8_t>(length >> 8));
        out.insert(out.end(), text.begin(), text.begin() + length);
    }
    out.insert(out.end(), record.Data.begin(), record.Data.end());
}

Bytes recordFileBytes(std::uint32_t count, CountWidth width, const std::vector<RecordImage>& records) {
    Bytes out(width == CountWidth::U16 ? 2 : 4);
    if (width == CountWidth::U16) le::write<std::uint16_t>(out, 0, static_cast<std::uint16_t>(count));
    else le::write<std::uint32_t>(out, 0, count);
    for (const RecordImage& record : records) appendRecord(out, record);
    return out;
}

RecordImage playerImage(const TPlayerRecord& player) {
    return {{player.FirstName, player.Surname}, Bytes(player.Data.begin(), player.Data.end())};
}

RecordImage teamImage(const TTeamRecord& team, const std::string& unused3, const std::string& unused4) {
    return {{team.FullName, team.TeamName, unused3, unused4, team.City, team.Stadium},
            Bytes(team.Data.begin(), team.Data.end())};
}

RecordImage nameImage(const std::string& name, std::uint32_t nameId, std::uint16_t nameCode) {
    RecordImage image{{name}, Bytes(kNameDataSize)};
    le::write<std::uint32_t>(image.Data, kNameIdOffset, nameId);
    le::write<std::uint16_t>(image.Data, kNameCodeOffset, nameCode);
    return image;
}

Bytes playerFileBytes(const std::vector<TPlayerRecord>& players) {
    Bytes out(2);
    le::write<std::uint16_t>(out, 0, static_cast<std::uint16_t>(players.size()));
    for (const TPlayerRecord& p : players) appendRecord(out, playerImage(p));
    return out;
}

Bytes teamFileBytes(const std::vector<TTeamRecord>& teams) {
    Bytes out(2);
    le::write<std::uint16_t>(out, 0, static_cast<std::uint16_t>(teams.size()));
    for (const TTeamRecord& t : teams) appendRecord(out, teamImage(t));
    return out;
}

void encodeTransferRecord(const TTransferEntry& entry, std::uint8_t* record) {
    const std::span<std::uint8_t> bytes(record, kTransferRecordSize);
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0});
    le::write<std::uint16_t>(bytes, kTransferOfferedPlayerOffset, entry.OfferedPlayer);
    bytes[kTransferBidCountOffset] = entry.BidCount;
    for (std::size_t k = 0; k < std::min<std::size_t>(entry.BidCount, kBidSlots); ++k) {
        const std::size_t slot = kTransferFirstBidOffset + kTransferBidSize * k;
        le::write<std::uint16_t>(bytes, slot + kBidTeamOffset, entry.Bids[k].BiddingTeam);
        bytes[slot + kBidFlagOffset] = entry.Bids[k].Flag;
        le::write<std::uint32_t>(bytes, slot + kBidValueOffset, entry.Bids[k].Value);
    }
}

Bytes transferFileBytes(const std::vector<TTransferEntry>& entries) {
    const std::size_t n = std::min(entries.size(), kTransferCapacity);
    Bytes out(static_cast<std::size_t>(kTransferCountOffset) + 2);
    for (std::size_t i = 0; i < n; ++i)
        encodeTransferRecord(entries[i], out.data() + kTransferRecordsOffset + i * kTransferRecordSize);
    le::write<std::uint16_t>(out, static_cast<std::size_t>(kTransferCountOffset), static_cast<std::uint16_t>(n));
    return out;
}

bool writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

}  // namespace velmora
