#pragma once
// Access to the record files of a CM2 saved game (players, teams, names) and
// to its transfer file.
//
// A record file is a count followed by records without gaps; each record is
// a run of length-prefixed texts and a fixed data block. A load walks each
// file once, reading only the length words (and the 13-byte name blocks),
// and hands every record's locator to a progress callback. Texts and data
// blocks are read later, one record at a time. A write replaces only the data
// block of one record, so the file keeps its size and every locator stays
// valid.
//
// Files are opened for reading and writing without any lock, so the game or
// another tool may hold them open at the same time; only regular files are
// opened (see DataFile).

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/record_types.hpp"

namespace velmora {

// Raised when a record's texts cannot be read (seek or read failure, or a
// length word that is not there whole). The operation that asked is
// abandoned; the error reaches the program's top-level error report.
class RecordIoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Layout constants of the three record files and the transfer file.
inline constexpr std::int64_t kPlayerFirstRecord = 2;
inline constexpr std::int64_t kTeamFirstRecord = 2;
inline constexpr std::int64_t kNameFirstRecord = 4;
inline constexpr int kPlayerTextFields = 2;
inline constexpr int kTeamTextFields = 6;
inline constexpr int kNameTextFields = 1;
inline constexpr std::size_t kNameIdOffset = 0;
inline constexpr std::size_t kNameCodeOffset = 7;

inline constexpr std::int64_t kTransferCountOffset = 236252;
inline constexpr std::int64_t kTransferRecordsOffset = 68002;
inline constexpr std::size_t kTransferRecordSize = 673;
inline constexpr std::size_t kTransferOfferedPlayerOffset = 0;
inline constexpr std::size_t kTransferFirstBidOffset = 7;
inline constexpr std::size_t kTransferBidSize = 133;
inline constexpr std::size_t kTransferBidCountOffset = 672;
inline constexpr std::size_t kBidTeamOffset = 0;
inline constexpr std::size_t kBidFlagOffset = 5;
inline constexpr std::size_t kBidValueOffset = 6;
// Transfer records end where the count field begins: at most 250 fit.
inline constexpr std::size_t kTransferCapacity =
    static_cast<std::size_t>(kTransferCountOffset - kTransferRecordsOffset) / kTransferRecordSize;

// The moments a load reports, with their fixed code numbers.
enum class ProgressCode : int {
    PlayerFileOpened = 8,          // value: player count
    PlayerIndexed = 9,             // value: 1-based number, payload: locator
    PlayerWalkEnded = 10,          // value: records indexed, payload: player count
    TeamFileOpened = 24,           // value: team count
    TeamIndexed = 25,              // value: 1-based number, payload: locator
    TeamWalkEnded = 26,            // value: records indexed, payload: team count
    NameFileOpened = 72,           // value: name count
    NameIndexed = 73,              // value: 1-based number, payload: name entry
    NameWalkEnded = 74,            // value: records indexed, payload: name count
    TransferCountRead = 104,       // value: TransferCount
    TransferRead = 105,            // value: 1-based number, payload: entry
    TransfersEnded = 106,          // value: TransferCount, payload: records read
    WalkStarted = 32776,           // value: players + teams
    RecordsIndexed = 32777,        // value: players and teams indexed so far
    WalkEnded = 32778,             // value: records indexed, payload: players + teams
};

// What a report carries besides its value: nothing, the locator or entry
// just read (valid only during the call), or a plain number.
using ProgressPayload = std::variant<std::monostate, const TRecordLocator*, const TNameEntry*,
                                     const TTransferEntry*, std::int64_t>;
using ProgressCallback =
    std::function<void(const ProgressPayload& payload, std::int64_t value, ProgressCode code)>;

// How one step of a walk ended.
enum class StepOutcome {
    Indexed,  // a record was indexed; number and locator are set
    AtEnd,    // the file is at its end or the count is reached; nothing changed
    Failed,   // a seek or read failed or a length word was cut; the file is closed
};

struct RecordStep {
    StepOutcome outcome = StepOutcome::AtEnd;
    std::int32_t number = 0;  // 1-based number of the record read; -1 after a failure
    TRecordLocator locator;
};

struct NameStep {
    StepOutcome outcome = StepOutcome::AtEnd;
    std::int32_t number = 0;
    TNameEntry entry;
};

struct PlayerNames {
    std::string FirstName;
    std::string Surname;
};

// Bytes that may be read past the end of a name view (their values carry
// no meaning), so that a reader may take a view's bytes sixteen at a time.
inline constexpr std::size_t kNameViewSlack = 16;

// A player's texts as views into the player file's read window, for runs
// over many records: valid until the next read or write of that file. Each
// view may be read up to kNameViewSlack bytes past its end.
class PlayerNameViews {
public:
    [[nodiscard]] std::string_view firstName() const {
        return copied_ ? std::string_view(firstCopy_.data(), firstLength_) : firstView_;
    }
    [[nodiscard]] std::string_view surname() const { return surname_; }

private:
    friend class GameFiles;
    std::string_view firstView_;
    std::string_view surname_;
    std::array<char, kShortStringMax + kNameViewSlack> firstCopy_;  // filled only when copied_
    std::uint8_t firstLength_ = 0;
    bool copied_ = false;
};

struct TeamNames {
    std::string TeamName;
    std::string FullName;
    std::string City;
    std::string Stadium;
};

// Receives the names of each player of a run (GameFiles::walkPlayerNames).
class PlayerNameVisitor {
public:
    virtual ~PlayerNameVisitor() = default;
    // The names of the run's player `i` (0-based within the run) as views
    // valid during the call, each readable kNameViewSlack bytes past its
    // end; false ends the run.
    virtual bool visit(std::size_t i, std::string_view firstName, std::string_view surname) = 0;
};

class RecordFile;  // one open record file with its cursor and read window

// The open player, team and name files of one slot. The player and team
// files stay open from a successful load until closeGameFiles or the end of
// this object; the name file is open from loadNames until closeNameFile.
class GameFiles {
public:
    GameFiles();
    ~GameFiles();
    GameFiles(GameFiles&&) noexcept;
    GameFiles& operator=(GameFiles&&) noexcept;
    GameFiles(const GameFiles&) = delete;
    GameFiles& operator=(const GameFiles&) = delete;

    // Opens a record file and reads its header count; an empty path, a file
    // that cannot be opened for reading, or a short count fails. A file that
    // can be read but not written is opened for reading (readOnlyReason).
    // A file of the same kind that was open is closed first.
    [[nodiscard]] std::optional<std::uint32_t> openPlayerFile(const std::filesystem::path& path);
    [[nodiscard]] std::optional<std::uint32_t> openTeamFile(const std::filesystem::path& path);
    [[nodiscard]] std::optional<std::uint32_t> openNameFile(const std::filesystem::path& path);

    // Indexes the next record of the open file (see StepOutcome).
    [[nodiscard]] RecordStep nextPlayer();
    [[nodiscard]] RecordStep nextTeam();
    [[nodiscard]] NameStep nextName();

    // The texts of one record, cut to 40 characters. Throws RecordIoError.
    [[nodiscard]] PlayerNames readPlayerNames(const TRecordLocator& locator);
    [[nodiscard]] TeamNames readTeamNames(const TRecordLocator& locator);
    // The player's texts without copying them out of the read window (see
    // PlayerNameViews). Throws RecordIoError as readPlayerNames does.
    [[nodiscard]] PlayerNameViews viewPlayerNames(const TRecordLocator& locator);
    // The names of the players at `locators`, in that order, to `visitor`,
    // each read as viewPlayerNames reads it: the walk of a search. Throws
    // RecordIoError as viewPlayerNames does, ending the run.
    void walkPlayerNames(std::span<const TRecordLocator> locators, PlayerNameVisitor& visitor);

    // Texts and data block of one record; false on any seek or read failure.
    [[nodiscard]] bool readPlayer(const TRecordLocator& locator, TPlayerRecord& record);
    [[nodiscard]] bool readTeam(const TRecordLocator& locator, TTeamRecord& record);
    // The data block of one record alone, leaving the read window as it
    // is; false on any seek or read failure.
    [[nodiscard]] bool readPlayerData(const TRecordLocator& locator, PlayerData& data);
    // The same with the data block taken through the read window as the
    // texts are, so that a run over every record (a query over the slot)
    // makes no system call per record. Writes through these files empty the
    // window, but a change another program makes to the file is not seen
    // while the window holds the bytes: read a record to be shown and
    // edited with readPlayer or readTeam.
    [[nodiscard]] bool scanPlayer(const TRecordLocator& locator, TPlayerRecord& record);
    [[nodiscard]] bool scanTeam(const TRecordLocator& locator, TTeamRecord& record);

    // Writes the record's data block at DataStart and nothing else. False
    // when the file is not open, was removed or replaced since it was
    // opened, or the write fails; a write that stops part way is undone by
    // writing back the bytes it replaced, so a failure leaves the file as it
    // was unless lastWriteError says otherwise.
    [[nodiscard]] bool writePlayer(const TRecordLocator& locator, const TPlayerRecord& record);
    [[nodiscard]] bool writeTeam(const TRecordLocator& locator, const TTeamRecord& record);
    // Why the last writePlayer or writeTeam failed and what the file holds
    // now; empty when it succeeded.
    [[nodiscard]] const std::string& lastWriteError() const { return lastWriteError_; }

    // Why the open player or team file cannot be written (it was opened for
    // reading only: read-only media, another user's files), or empty when
    // both can be. Cleared by closeGameFiles.
    [[nodiscard]] const std::string& readOnlyReason() const { return readOnlyReason_; }
    // Why the last open...File failed ("cannot open PLDATA1.S16: No such
    // file or directory"), or empty.
    [[nodiscard]] const std::string& lastOpenError() const { return lastOpenError_; }

    // True while `path` names the very player (team) file that is open.
    [[nodiscard]] bool playerFileIsAt(const std::filesystem::path& path) const;
    [[nodiscard]] bool teamFileIsAt(const std::filesystem::path& path) const;
    // Empties the read windows, after the files were written through
    // another opening of them (a change, see common/transaction.hpp).
    void forgetReadWindows();

    void closeGameFiles();
    void closeNameFile();

    [[nodiscard]] bool playerFileOpen() const;
    [[nodiscard]] bool teamFileOpen() const;
    [[nodiscard]] bool nameFileOpen() const;

    // Opens both files and walks them, reporting 8, 24, 32776, then 9/32777
    // per player, 10, 25/32777 per team, 26 and 32778. A file that ends
    // before its count still loads with the records found. On failure a
    // player file that was opened stays open until closeGameFiles.
    [[nodiscard]] bool loadPlayersAndTeams(const std::filesystem::path& playerPath,
                                           const std::filesystem::path& teamPath,
                                           const ProgressCallback& progress);

    // Opens the name file and walks it, reporting 72, 73 per name and 74.
    // The caller closes the name file after a successful load.
    [[nodiscard]] bool loadNames(const std::filesystem::path& path, const ProgressCallback& progress);

private:
    bool readPlayer(const TRecordLocator& locator, TPlayerRecord& record, bool windowed);
    bool readTeam(const TRecordLocator& locator, TTeamRecord& record, bool windowed);

    std::unique_ptr<RecordFile> players_;
    std::unique_ptr<RecordFile> teams_;
    std::unique_ptr<RecordFile> names_;
    std::string lastWriteError_;
    std::string readOnlyReason_;
    std::string lastOpenError_;
};

// Reads the transfer file: reports 104 with TransferCount, 105 per transfer
// record and 106 at the end; true when every read succeeded. The file is
// opened and closed within the call.
[[nodiscard]] bool loadTransfers(const std::filesystem::path& path, const ProgressCallback& progress);

// Decodes one 673-byte transfer record; bids at or beyond BidCount stay zero.
[[nodiscard]] TTransferEntry decodeTransferRecord(const std::uint8_t* record);

}  // namespace velmora
