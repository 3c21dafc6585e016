/*
 * Turns career history lines into fixed-size byte entries and back, and puts new entries at the
 * front of one record of a history file. A player or manager write encodes its lines, reads the
 * target record, shifts its bytes and writes the result back in place. Both the read and the write
 * go through openRecord, which checks the record number against the file's size and turns it into
 * a byte offset. Failures travel up as a HistoryWriteResult, so a failed read ends the job before
 * anything is written. No state is kept between calls, and the file is opened anew for the read
 * and for the write.
 */
#include "history_files.hpp"

#include <algorithm>
#include <span>
#include <vector>

#include "common/little_endian.hpp"
#include "records/data_file.hpp"

namespace velmora {

namespace {

// Player history entry layout.
namespace ph {
// Bytes 4 to 10 of the 20 have no name here: the encoder leaves them zero and the decoder skips
// them.
constexpr std::size_t DateByte6 = 0;
constexpr std::size_t Team = 1;
constexpr std::size_t OpensClub = 3;
constexpr std::size_t Appearances = 11;
constexpr std::size_t Goals = 12;
constexpr std::size_t Assists = 13;
constexpr std::size_t RatingTotal = 14;
constexpr std::size_t ManOfTheMatch = 16;
constexpr std::size_t YellowCards = 17;
constexpr std::size_t RedCards = 18;
constexpr std::size_t DisciplinePoints = 19;
}  // namespace ph

// Manager history entry layout.
namespace mh {
// The named fields end at byte 18, since OtherTeam takes four bytes from 15. Bytes 19 to 46 of the
// 47 are written as zero and not decoded.
constexpr std::size_t Team = 0;
constexpr std::size_t Kind = 2;
constexpr std::size_t DateWord0Low = 3;
constexpr std::size_t Day = 4;
constexpr std::size_t Month = 5;
constexpr std::size_t YearSince1900 = 6;
constexpr std::size_t FirstNameCode = 7;
constexpr std::size_t SurnameCode = 11;
constexpr std::size_t OtherTeam = 15;
}  // namespace mh

// Opens an existing history file for reading and writing and checks that
// record `recordNo` lies whole inside it; the record's offset on success.
HistoryWriteResult openRecord(const std::filesystem::path& path, std::uint64_t recordNo, std::size_t recordSize,
                              DataFile& file, std::int64_t& offset) {
    const std::string name = path.filename().string();
    std::string why;
    file = DataFile::open(path, DataFile::Access::ReadWrite, &why);
    if (!file.isOpen()) return {false, why};
    const auto size = file.size();
    // The zero test must come before the division. Dividing the file size, rather than multiplying
    // the record number, cannot overflow and leaves out a partial record at the end: 1500 bytes
    // hold two records of 600, so number 2 is refused. It also keeps the multiplication below
    // within the file's size.
    if (!size || recordSize == 0 || recordNo >= static_cast<std::uint64_t>(*size) / recordSize)
        return {false, name + " holds no record " + std::to_string(recordNo)};
    offset = static_cast<std::int64_t>(recordNo * recordSize);
    return {true, {}};
}

// Shifts a history record: the new entries in front, the newest old entries
// after them, the oldest dropping off its end. The whole record is read,
// then written in one write at its place; the file keeps its size.
HistoryWriteResult prependToRecord(const std::filesystem::path& path, std::uint64_t recordNo, std::size_t recordSize,
                                   std::span<const std::uint8_t> front) {
    std::vector<std::uint8_t> record;
    if (auto read = readHistoryRecord(path, recordNo, recordSize, record); !read) return read;
    // Old entries move as raw bytes without being decoded, so their unnamed bytes survive the
    // shift.
    return writeHistoryRecord(path, recordNo, prependToHistory(record, front));
}

}  // namespace

std::array<std::uint8_t, kPlayerHistoryEntrySize> encodePlayerHistoryLine(const PlayerHistoryLine& line) {
    // The braces zero the whole entry, which gives the unnamed bytes a fixed value.
    std::array<std::uint8_t, kPlayerHistoryEntrySize> b{};
    b[ph::DateByte6] = line.DateByte6;
    le::write<std::uint16_t>(b, ph::Team, line.Team);
    b[ph::OpensClub] = line.OpensClub;
    b[ph::Appearances] = line.Appearances;
    b[ph::Goals] = line.Goals;
    b[ph::Assists] = line.Assists;
    le::write<std::uint16_t>(b, ph::RatingTotal, line.RatingTotal);
    b[ph::ManOfTheMatch] = line.ManOfTheMatch;
    b[ph::YellowCards] = line.YellowCards;
    b[ph::RedCards] = line.RedCards;
    b[ph::DisciplinePoints] = line.DisciplinePoints;
    return b;
}

PlayerHistoryLine decodePlayerHistoryLine(const std::uint8_t* bytes) {
    // The pointer carries no length, so the caller must supply at least 20 readable bytes.
    const std::span<const std::uint8_t> b(bytes, kPlayerHistoryEntrySize);
    PlayerHistoryLine line;
    line.DateByte6 = b[ph::DateByte6];
    line.Team = le::read<std::uint16_t>(b, ph::Team);
    line.OpensClub = b[ph::OpensClub];
    line.Appearances = b[ph::Appearances];
    line.Goals = b[ph::Goals];
    line.Assists = b[ph::Assists];
    line.RatingTotal = le::read<std::uint16_t>(b, ph::RatingTotal);
    line.ManOfTheMatch = b[ph::ManOfTheMatch];
    line.YellowCards = b[ph::YellowCards];
    line.RedCards = b[ph::RedCards];
    line.DisciplinePoints = b[ph::DisciplinePoints];
    return line;
}

std::array<std::uint8_t, kManagerHistoryEntrySize> encodeManagerHistoryLine(const ManagerHistoryLine& line) {
    std::array<std::uint8_t, kManagerHistoryEntrySize> b{};
    le::write<std::uint16_t>(b, mh::Team, line.Team);
    b[mh::Kind] = line.Kind;
    b[mh::DateWord0Low] = line.DateWord0Low;
    b[mh::Day] = line.Day;
    b[mh::Month] = line.Month;
    b[mh::YearSince1900] = line.YearSince1900;
    le::write<std::int32_t>(b, mh::FirstNameCode, line.FirstNameCode);
    le::write<std::int32_t>(b, mh::SurnameCode, line.SurnameCode);
    le::write<std::int32_t>(b, mh::OtherTeam, line.OtherTeam);
    return b;
}

ManagerHistoryLine decodeManagerHistoryLine(const std::uint8_t* bytes) {
    // As with the player entry, the length is taken on faith: 47 bytes must be readable.
    const std::span<const std::uint8_t> b(bytes, kManagerHistoryEntrySize);
    ManagerHistoryLine line;
    line.Team = le::read<std::uint16_t>(b, mh::Team);
    line.Kind = b[mh::Kind];
    line.DateWord0Low = b[mh::DateWord0Low];
    line.Day = b[mh::Day];
    line.Month = b[mh::Month];
    line.YearSince1900 = b[mh::YearSince1900];
    line.FirstNameCode = le::read<std::int32_t>(b, mh::FirstNameCode);
    line.SurnameCode = le::read<std::int32_t>(b, mh::SurnameCode);
    line.OtherTeam = le::read<std::int32_t>(b, mh::OtherTeam);
    return line;
}

HistoryWriteResult readHistoryRecord(const std::filesystem::path& path, std::uint64_t recordNo,
                                     std::size_t recordSize, std::vector<std::uint8_t>& into) {
    into.clear();
    DataFile file;
    std::int64_t offset = 0;
    if (auto opened = openRecord(path, recordNo, recordSize, file, offset); !opened) return opened;
    // Reading into a local buffer keeps a partly filled record away from the caller, whose vector
    // is filled after the read has succeeded.
    std::vector<std::uint8_t> record(recordSize);
    if (!file.readExactly(offset, record)) return {false, "cannot read " + path.filename().string()};
    into = std::move(record);
    return {true, {}};
}

HistoryWriteResult writeHistoryRecord(const std::filesystem::path& path, std::uint64_t recordNo,
                                      std::span<const std::uint8_t> record) {
    const std::string name = path.filename().string();
    DataFile file;
    std::int64_t offset = 0;
    // The record's own size sets the stride, so the caller must pass a full record. A lone 20-byte
    // entry for record 3 would land at byte 60 instead of 1800.
    if (auto opened = openRecord(path, recordNo, record.size(), file, offset); !opened) return opened;
    // The bytes replaced, so that a write that stops part way can be undone.
    std::vector<std::uint8_t> before(record.size());
    if (!file.readExactly(offset, before)) return {false, "cannot read " + name};
    const BlockWrite written = replaceBlock(file, offset, record, before);
    // LeftWritten separates a write that was undone from one that left new bytes behind; the
    // latter sets wroteSome.
    if (!written) return {false, describeFailedWrite(name, offset, record.size(), written), written.LeftWritten > 0};
    // A failed close counts as a failure with bytes written, because the block had already been
    // handed over by then.
    if (const std::string closing = file.close(); !closing.empty())
        return {false,
                "cannot close " + name + " (" + closing + "); record " + std::to_string(recordNo) +
                    " may not have reached the disk",
                true};
    return {true, {}};
}

std::vector<std::uint8_t> prependToHistory(std::span<const std::uint8_t> record, std::span<const std::uint8_t> front) {
    std::vector<std::uint8_t> shifted(record.size());
    // With a 600-byte record and a 40-byte front, 40 new bytes are followed by the first 560 old
    // ones. A front longer than the record is cut to its size, and then no old byte is kept.
    const std::size_t lead = std::min(front.size(), record.size());
    std::copy_n(front.begin(), lead, shifted.begin());
    std::copy_n(record.begin(), record.size() - lead, shifted.begin() + static_cast<std::ptrdiff_t>(lead));
    return shifted;
}

std::array<std::uint8_t, 2 * kPlayerHistoryEntrySize> playerHistoryFront(const PlayerHistoryLine& newClub,
                                                                          const PlayerHistoryLine& closing) {
    std::array<std::uint8_t, 2 * kPlayerHistoryEntrySize> front{};
    const auto first = encodePlayerHistoryLine(newClub);
    const auto second = encodePlayerHistoryLine(closing);
    std::copy(first.begin(), first.end(), front.begin());
    // The new club's line fills bytes 0 to 19 and the closing line starts at byte 20, keeping the
    // newest-first order of the record.
    std::copy(second.begin(), second.end(), front.begin() + kPlayerHistoryEntrySize);
    return front;
}

HistoryWriteResult writePlayerHistory(const std::filesystem::path& path, std::uint32_t player,
                                      const PlayerHistoryLine& newClub, const PlayerHistoryLine& closing) {
    // The player number is the 0-based record number, so player 2 has the record at byte 1200.
    return prependToRecord(path, player, kPlayerHistoryRecordSize, playerHistoryFront(newClub, closing));
}

HistoryWriteResult writeManagerHistory(const std::filesystem::path& path, std::uint32_t manager,
                                       const ManagerHistoryLine& line) {
    // One 47-byte entry goes in front, so the record's last 47 bytes drop off.
    return prependToRecord(path, manager, kManagerHistoryRecordSize, encodeManagerHistoryLine(line));
}

}  // namespace velmora
