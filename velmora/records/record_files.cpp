#include "records/record_files.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "common/little_endian.hpp"
#include "records/data_file.hpp"

namespace velmora {

namespace {

// The walk reads the file through a window of this size, so that a length
// word costs no system call of its own.
constexpr std::size_t kWindowSize = 64 * 1024;
// The window's storage goes on past its data by kNameViewSlack bytes, so
// that a name view at its very end may be read word by word.

// Opens an existing record or transfer file for reading and writing (see
// DataFile: no lock is taken, and only a regular file is opened).
// Opens a file of the slot for reading and writing, or, when the system
// refuses writing (read-only media, another user's files), for reading
// only: `readOnly` then gets why it cannot be written. `why` gets why it
// cannot be opened at all.
DataFile openShared(const std::filesystem::path& path, std::string* readOnly = nullptr, std::string* why = nullptr) {
    std::string refused;
    DataFile f = DataFile::open(path, DataFile::Access::ReadWrite, &refused);
    if (f.isOpen()) return f;
    f = DataFile::open(path, DataFile::Access::Read, why);
    if (f.isOpen() && readOnly != nullptr) *readOnly = refused;
    return f;
}

void report(const ProgressCallback& progress, ProgressPayload payload, std::int64_t value, ProgressCode code) {
    if (progress) progress(payload, value, code);
}

}  // namespace

// One open record file: the handle, the header count, the cursor (offset of
// the next record and records read so far) and the read window of the walk.
class RecordFile {
public:
    static std::unique_ptr<RecordFile> open(const std::filesystem::path& path, std::size_t countSize,
                                            std::int64_t firstRecord, std::string& readOnly, std::string& why) {
        DataFile f = openShared(path, &readOnly, &why);
        if (!f.isOpen()) return nullptr;
        why = "cannot read " + path.filename().string();
        std::array<std::uint8_t, 4> header{};
        if (!f.readExactly(0, std::span(header).first(countSize))) return nullptr;
        const auto size = f.size();
        if (!size) return nullptr;
        auto file = std::unique_ptr<RecordFile>(new RecordFile);
        file->handle_ = std::move(f);
        file->path_ = path;
        file->count_ = countSize == 2 ? le::read<std::uint16_t>(header, 0) : le::read<std::uint32_t>(header, 0);
        file->size_ = *size;
        file->next_ = firstRecord;
        return file;
    }

    [[nodiscard]] std::uint32_t count() const { return count_; }
    [[nodiscard]] std::int32_t recordsRead() const { return recordsRead_; }

    // True when the cursor is at or beyond the end of the file.
    [[nodiscard]] bool atEnd() const { return next_ >= size_; }

    // Indexes the next record: walks `textFields` length words, then the data
    // block. For name files `nameBlock` receives the 13-byte data block.
    StepOutcome next(int textFields, std::size_t dataSize, TRecordLocator& locator,
                     std::uint8_t* nameBlock) {
        if (atEnd() || static_cast<std::uint32_t>(recordsRead_) >= count_) return StepOutcome::AtEnd;
        std::int64_t offset = next_;
        for (int i = 0; i < textFields; ++i) {
            const std::uint8_t* word = fetch(offset, 2);
            if (word == nullptr) return StepOutcome::Failed;
            offset += 2 + le::read<std::uint16_t>(std::span<const std::uint8_t>(word, 2), 0);
        }
        if (offset > INT32_MAX) return StepOutcome::Failed;
        locator.RecordStart = static_cast<std::int32_t>(next_);
        locator.DataStart = static_cast<std::int32_t>(offset);
        if (nameBlock != nullptr) {
            const std::uint8_t* block = fetch(offset, dataSize);
            if (block == nullptr) return StepOutcome::Failed;
            std::copy_n(block, dataSize, nameBlock);
        }
        next_ = offset + static_cast<std::int64_t>(dataSize);
        ++recordsRead_;
        return StepOutcome::Indexed;
    }

    // Reads one text field at `offset`: its length word L, then L mod 256
    // bytes; a short text read gives an empty text. Returns the offset of the
    // next field (2 + the full L further on). Texts come through the read
    // window, so that a run over many records (a search) costs no system call
    // per text. Throws RecordIoError.
    std::int64_t readText(std::int64_t offset, std::string* text) {
        std::string_view view;
        const std::int64_t next = viewText(offset, text != nullptr ? &view : nullptr);
        if (text != nullptr) text->assign(view);
        return next;
    }

    // The same, giving the text as a view into the read window (valid until
    // the next read or write of this file).
    std::int64_t viewText(std::int64_t offset, std::string_view* text) {
        const std::uint8_t* word = fetchOrThrow(offset, 2);
        if (word == nullptr) throw RecordIoError("cannot read the length of a record text");
        const std::uint16_t length = lengthWord(word);
        if (text != nullptr) {
            const std::size_t wanted = length % 256u;
            const std::uint8_t* bytes = wanted == 0 ? word + 2 : fetchOrThrow(offset + 2, wanted);
            if (bytes != nullptr)
                *text = std::string_view(reinterpret_cast<const char*>(bytes), std::min(wanted, kShortStringMax));
            else
                *text = {};
        }
        return offset + 2 + length;
    }

    // The two texts from `offset` on, as viewText gives them, straight from
    // the window when it holds both whole with their length words: the way
    // of a run over many records. False, and nothing read, when it does not.
    bool viewTwoTextsInWindow(std::int64_t offset, std::string_view& first, std::string_view& second) const {
        const std::int64_t end = windowStart_ + static_cast<std::int64_t>(windowLength_);
        if (offset < windowStart_ || offset + 2 > end) return false;
        const std::uint8_t* firstWord = window_.data() + (offset - windowStart_);
        const std::uint16_t firstLength = lengthWord(firstWord);
        const std::int64_t secondAt = offset + 2 + firstLength;
        if (secondAt + 2 > end) return false;
        const std::uint8_t* secondWord = window_.data() + (secondAt - windowStart_);
        const std::uint16_t secondLength = lengthWord(secondWord);
        const std::size_t firstWanted = firstLength % 256u;
        const std::size_t secondWanted = secondLength % 256u;
        if (offset + 2 + static_cast<std::int64_t>(firstWanted) > end ||
            secondAt + 2 + static_cast<std::int64_t>(secondWanted) > end)
            return false;
        first = std::string_view(reinterpret_cast<const char*>(firstWord + 2), std::min(firstWanted, kShortStringMax));
        second =
            std::string_view(reinterpret_cast<const char*>(secondWord + 2), std::min(secondWanted, kShortStringMax));
        return true;
    }

    // True when the window holds the `n` bytes at `offset`, so that reading
    // them does not refill it.
    [[nodiscard]] bool holds(std::int64_t offset, std::size_t n) const {
        return offset >= windowStart_ &&
               offset + static_cast<std::int64_t>(n) <= windowStart_ + static_cast<std::int64_t>(windowLength_);
    }

    bool readBlock(std::int32_t offset, std::uint8_t* into, std::size_t n) {
        return handle_.readExactly(offset, std::span(into, n));
    }

    // The same through the read window: no system call while the window
    // holds the block, as it does in a run over consecutive records.
    bool readBlockWindowed(std::int32_t offset, std::uint8_t* into, std::size_t n) {
        const std::uint8_t* bytes = fetch(offset, n);
        if (bytes == nullptr) return false;
        std::copy(bytes, bytes + n, into);
        return true;
    }

    bool readBlock(std::int32_t offset, std::uint8_t* into, std::size_t n, bool windowed) {
        return windowed ? readBlockWindowed(offset, into, n) : readBlock(offset, into, n);
    }

    [[nodiscard]] bool isAt(const std::filesystem::path& path) const { return handle_.isAt(path); }
    void forgetWindow() { windowLength_ = 0; }

    // Replaces the data block at `offset` with `from`. The write goes only
    // to the file still found under the name it was opened by: one removed
    // or replaced since would take the change where the game never reads
    // it. Returns an empty text on success, else what failed and what the
    // file holds now.
    std::string writeBlock(std::int32_t offset, const std::uint8_t* from, std::size_t n) {
        windowLength_ = 0;
        const std::string name = path_.filename().string();
        if (!handle_.isAt(path_))
            return name + " was removed or replaced since it was opened; nothing was written";
        std::vector<std::uint8_t> previous(n);
        if (offset < 0 || !handle_.readExactly(offset, previous))
            return "cannot read the block at offset " + std::to_string(offset) + " of " + name +
                   "; nothing was written";
        const BlockWrite written = replaceBlock(handle_, offset, std::span(from, n), previous);
        return written ? std::string() : describeFailedWrite(name, offset, n, written);
    }

private:
    RecordFile() = default;

    static std::uint16_t lengthWord(const std::uint8_t* at) {
        return le::read<std::uint16_t>(std::span<const std::uint8_t>(at, 2), 0);
    }

    // Gives `n` bytes at `offset` from the window, refilling it from there
    // when they are not in it; null when the file does not hold them whole.
    const std::uint8_t* fetch(std::int64_t offset, std::size_t n) {
        if (offset >= windowStart_ &&
            offset + static_cast<std::int64_t>(n) <= windowStart_ + static_cast<std::int64_t>(windowLength_))
            return window_.data() + (offset - windowStart_);
        if (window_.empty()) window_.resize(kWindowSize + kNameViewSlack);
        windowLength_ = 0;
        const auto read = handle_.readAt(offset, std::span(window_).first(kWindowSize));
        if (!read) return nullptr;
        windowStart_ = offset;
        windowLength_ = *read;
        return windowLength_ >= n ? window_.data() : nullptr;
    }

    // Like fetch, but a seek or read failure raises RecordIoError; null only
    // when the file does not hold the `n` bytes whole.
    const std::uint8_t* fetchOrThrow(std::int64_t offset, std::size_t n) {
        if (offset >= windowStart_ &&
            offset + static_cast<std::int64_t>(n) <= windowStart_ + static_cast<std::int64_t>(windowLength_))
            return window_.data() + (offset - windowStart_);
        return refillOrThrow(offset, n);
    }

    // Refills the window from `offset` on (the slow path of fetchOrThrow).
    [[gnu::noinline]] const std::uint8_t* refillOrThrow(std::int64_t offset, std::size_t n) {
        if (window_.empty()) window_.resize(kWindowSize + kNameViewSlack);
        windowLength_ = 0;
        if (offset < 0) throw RecordIoError("cannot seek to a record text");
        const auto read = handle_.readAt(offset, std::span(window_).first(kWindowSize));
        if (!read) throw RecordIoError("cannot read a record text");
        windowStart_ = offset;
        windowLength_ = *read;
        return windowLength_ >= n ? window_.data() : nullptr;
    }

    DataFile handle_;
    std::filesystem::path path_;
    std::uint32_t count_ = 0;
    std::int64_t size_ = 0;
    std::int64_t next_ = 0;
    std::int32_t recordsRead_ = 0;
    std::vector<std::uint8_t> window_;
    std::int64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
};

namespace {

RecordStep stepRecord(std::unique_ptr<RecordFile>& file, int textFields, std::size_t dataSize) {
    RecordStep step;
    if (!file) {
        step.outcome = StepOutcome::Failed;
        step.number = -1;
        return step;
    }
    step.outcome = file->next(textFields, dataSize, step.locator, nullptr);
    if (step.outcome == StepOutcome::Failed) {
        file.reset();
        step.number = -1;
        step.locator = {};
    } else if (step.outcome == StepOutcome::Indexed) {
        step.number = file->recordsRead();
    } else {
        step.number = file->recordsRead();
        step.locator = {};
    }
    return step;
}

// Walks one open file to its end or count, reporting each record; returns
// false when a step failed.
bool walk(std::unique_ptr<RecordFile>& file, int textFields, std::size_t dataSize, ProgressCode indexed,
          std::int64_t& running, const ProgressCallback& progress) {
    while (file && !file->atEnd() && static_cast<std::uint32_t>(file->recordsRead()) < file->count()) {
        const RecordStep step = stepRecord(file, textFields, dataSize);
        if (step.outcome == StepOutcome::Failed) return false;
        if (step.outcome == StepOutcome::AtEnd) break;
        ++running;
        report(progress, &step.locator, step.number, indexed);
        report(progress, std::monostate{}, running, ProgressCode::RecordsIndexed);
    }
    return file != nullptr;
}

}  // namespace

GameFiles::GameFiles() = default;
GameFiles::~GameFiles() = default;
GameFiles::GameFiles(GameFiles&&) noexcept = default;
GameFiles& GameFiles::operator=(GameFiles&&) noexcept = default;

std::optional<std::uint32_t> GameFiles::openPlayerFile(const std::filesystem::path& path) {
    std::string readOnly;
    players_ = RecordFile::open(path, 2, kPlayerFirstRecord, readOnly, lastOpenError_);
    if (!players_) return std::nullopt;
    lastOpenError_.clear();
    if (readOnlyReason_.empty()) readOnlyReason_ = readOnly;
    return players_->count();
}

std::optional<std::uint32_t> GameFiles::openTeamFile(const std::filesystem::path& path) {
    std::string readOnly;
    teams_ = RecordFile::open(path, 2, kTeamFirstRecord, readOnly, lastOpenError_);
    if (!teams_) return std::nullopt;
    lastOpenError_.clear();
    if (readOnlyReason_.empty()) readOnlyReason_ = readOnly;
    return teams_->count();
}

std::optional<std::uint32_t> GameFiles::openNameFile(const std::filesystem::path& path) {
    std::string readOnly;
    names_ = RecordFile::open(path, 4, kNameFirstRecord, readOnly, lastOpenError_);
    if (!names_) return std::nullopt;
    lastOpenError_.clear();
    return names_->count();
}

RecordStep GameFiles::nextPlayer() { return stepRecord(players_, kPlayerTextFields, kPlayerDataSize); }

RecordStep GameFiles::nextTeam() { return stepRecord(teams_, kTeamTextFields, kTeamDataSize); }

NameStep GameFiles::nextName() {
    NameStep step;
    if (!names_) {
        step.outcome = StepOutcome::Failed;
        step.number = -1;
        return step;
    }
    std::array<std::uint8_t, kNameDataSize> block{};
    TRecordLocator locator;
    step.outcome = names_->next(kNameTextFields, kNameDataSize, locator, block.data());
    if (step.outcome == StepOutcome::Failed) {
        names_.reset();
        step.number = -1;
        return step;
    }
    step.number = names_->recordsRead();
    if (step.outcome == StepOutcome::Indexed) {
        step.entry.RecordStart = locator.RecordStart;
        step.entry.DataStart = locator.DataStart;
        step.entry.NameId = le::read<std::uint32_t>(block, kNameIdOffset);
        step.entry.NameCode = le::read<std::uint16_t>(block, kNameCodeOffset);
    }
    return step;
}

PlayerNames GameFiles::readPlayerNames(const TRecordLocator& locator) {
    if (!players_) throw RecordIoError("the player file is not open");
    PlayerNames names;
    std::int64_t offset = players_->readText(locator.RecordStart, &names.FirstName);
    players_->readText(offset, &names.Surname);
    return names;
}

PlayerNameViews GameFiles::viewPlayerNames(const TRecordLocator& locator) {
    if (!players_) throw RecordIoError("the player file is not open");
    PlayerNameViews names;
    if (players_->viewTwoTextsInWindow(locator.RecordStart, names.firstView_, names.surname_)) return names;
    std::string_view first;
    const std::int64_t offset = players_->viewText(locator.RecordStart, &first);
    // Reading the surname may refill the window under the first name's view:
    // keep a copy of the first name then.
    if (players_->holds(offset, 2 + 255)) {
        names.firstView_ = first;
    } else {
        std::fill(std::copy(first.begin(), first.end(), names.firstCopy_.begin()), names.firstCopy_.end(), '\0');
        names.firstLength_ = static_cast<std::uint8_t>(first.size());
        names.copied_ = true;
    }
    players_->viewText(offset, &names.surname_);
    return names;
}

void GameFiles::walkPlayerNames(std::span<const TRecordLocator> locators, PlayerNameVisitor& visitor) {
    for (std::size_t i = 0; i < locators.size(); ++i) {
        // Checked for each record: a visitor may have closed the files.
        if (!players_) throw RecordIoError("the player file is not open");
        std::string_view first;
        std::string_view surname;
        if (players_->viewTwoTextsInWindow(locators[i].RecordStart, first, surname)) {
            if (!visitor.visit(i, first, surname)) return;
        } else {
            const PlayerNameViews names = viewPlayerNames(locators[i]);
            if (!visitor.visit(i, names.firstName(), names.surname())) return;
        }
    }
}

TeamNames GameFiles::readTeamNames(const TRecordLocator& locator) {
    if (!teams_) throw RecordIoError("the team file is not open");
    TeamNames names;
    std::int64_t offset = teams_->readText(locator.RecordStart, &names.FullName);
    offset = teams_->readText(offset, &names.TeamName);
    offset = teams_->readText(offset, nullptr);
    offset = teams_->readText(offset, nullptr);
    offset = teams_->readText(offset, &names.City);
    teams_->readText(offset, &names.Stadium);
    return names;
}

bool GameFiles::readPlayer(const TRecordLocator& locator, TPlayerRecord& record) {
    return readPlayer(locator, record, false);
}

bool GameFiles::readPlayerData(const TRecordLocator& locator, PlayerData& data) {
    return players_ && players_->readBlock(locator.DataStart, data.data(), data.size(), false);
}

bool GameFiles::scanPlayer(const TRecordLocator& locator, TPlayerRecord& record) {
    return readPlayer(locator, record, true);
}

bool GameFiles::readTeam(const TRecordLocator& locator, TTeamRecord& record) { return readTeam(locator, record, false); }

bool GameFiles::scanTeam(const TRecordLocator& locator, TTeamRecord& record) { return readTeam(locator, record, true); }

bool GameFiles::readPlayer(const TRecordLocator& locator, TPlayerRecord& record, bool windowed) {
    if (!players_) return false;
    TPlayerRecord read;
    try {
        PlayerNames names = readPlayerNames(locator);
        read.FirstName = std::move(names.FirstName);
        read.Surname = std::move(names.Surname);
    } catch (const RecordIoError&) {
        return false;  // reported by the result, as every record read is
    }
    if (!players_->readBlock(locator.DataStart, read.Data.data(), read.Data.size(), windowed)) return false;
    record = std::move(read);
    return true;
}

bool GameFiles::readTeam(const TRecordLocator& locator, TTeamRecord& record, bool windowed) {
    if (!teams_) return false;
    TTeamRecord read;
    try {
        TeamNames names = readTeamNames(locator);
        read.TeamName = std::move(names.TeamName);
        read.FullName = std::move(names.FullName);
        read.City = std::move(names.City);
        read.Stadium = std::move(names.Stadium);
    } catch (const RecordIoError&) {
        return false;
    }
    if (!teams_->readBlock(locator.DataStart, read.Data.data(), read.Data.size(), windowed)) return false;
    record = std::move(read);
    return true;
}

bool GameFiles::writePlayer(const TRecordLocator& locator, const TPlayerRecord& record) {
    lastWriteError_ = players_ ? players_->writeBlock(locator.DataStart, record.Data.data(), record.Data.size())
                               : "the player file is not open; nothing was written";
    return lastWriteError_.empty();
}

bool GameFiles::writeTeam(const TRecordLocator& locator, const TTeamRecord& record) {
    lastWriteError_ = teams_ ? teams_->writeBlock(locator.DataStart, record.Data.data(), record.Data.size())
                             : "the team file is not open; nothing was written";
    return lastWriteError_.empty();
}

bool GameFiles::playerFileIsAt(const std::filesystem::path& path) const { return players_ && players_->isAt(path); }
bool GameFiles::teamFileIsAt(const std::filesystem::path& path) const { return teams_ && teams_->isAt(path); }

void GameFiles::forgetReadWindows() {
    for (RecordFile* file : {players_.get(), teams_.get(), names_.get()}) {
        if (file) file->forgetWindow();
    }
}

void GameFiles::closeGameFiles() {
    players_.reset();
    teams_.reset();
    readOnlyReason_.clear();
}

void GameFiles::closeNameFile() { names_.reset(); }

bool GameFiles::playerFileOpen() const { return players_ != nullptr; }
bool GameFiles::teamFileOpen() const { return teams_ != nullptr; }
bool GameFiles::nameFileOpen() const { return names_ != nullptr; }

bool GameFiles::loadPlayersAndTeams(const std::filesystem::path& playerPath,
                                    const std::filesystem::path& teamPath, const ProgressCallback& progress) {
    std::int64_t total = 0;
    const auto playerCount = openPlayerFile(playerPath);
    if (!playerCount) return false;
    report(progress, std::monostate{}, *playerCount, ProgressCode::PlayerFileOpened);
    total += *playerCount;
    const auto teamCount = openTeamFile(teamPath);
    if (!teamCount) return false;
    report(progress, std::monostate{}, *teamCount, ProgressCode::TeamFileOpened);
    total += *teamCount;

    report(progress, std::monostate{}, total, ProgressCode::WalkStarted);
    std::int64_t running = 0;
    bool ok = walk(players_, kPlayerTextFields, kPlayerDataSize, ProgressCode::PlayerIndexed, running, progress);
    report(progress, static_cast<std::int64_t>(*playerCount), running, ProgressCode::PlayerWalkEnded);
    if (ok) {
        const std::int64_t playersIndexed = running;
        ok = walk(teams_, kTeamTextFields, kTeamDataSize, ProgressCode::TeamIndexed, running, progress);
        report(progress, static_cast<std::int64_t>(*teamCount), running - playersIndexed,
               ProgressCode::TeamWalkEnded);
    }
    report(progress, total, running, ProgressCode::WalkEnded);
    return ok;
}

bool GameFiles::loadNames(const std::filesystem::path& path, const ProgressCallback& progress) {
    const auto count = openNameFile(path);
    if (!count) return false;
    report(progress, std::monostate{}, *count, ProgressCode::NameFileOpened);
    bool ok = true;
    std::int64_t indexed = 0;
    while (names_ && !names_->atEnd() && static_cast<std::uint32_t>(names_->recordsRead()) < names_->count()) {
        const NameStep step = nextName();
        if (step.outcome == StepOutcome::Failed) {
            ok = false;
            break;
        }
        if (step.outcome == StepOutcome::AtEnd) break;
        ++indexed;
        report(progress, &step.entry, step.number, ProgressCode::NameIndexed);
    }
    report(progress, static_cast<std::int64_t>(*count), indexed, ProgressCode::NameWalkEnded);
    return ok;
}

TTransferEntry decodeTransferRecord(const std::uint8_t* record) {
    const std::span<const std::uint8_t> bytes(record, kTransferRecordSize);
    TTransferEntry entry;
    entry.OfferedPlayer = le::read<std::uint16_t>(bytes, kTransferOfferedPlayerOffset);
    // A count beyond the five slots would reach past the record: only the
    // five slots exist, so the count is held to them.
    entry.BidCount = static_cast<std::uint8_t>(
        std::min<std::size_t>(bytes[kTransferBidCountOffset], kBidSlots));
    for (std::size_t k = 0; k < entry.BidCount; ++k) {
        const std::size_t slot = kTransferFirstBidOffset + kTransferBidSize * k;
        entry.Bids[k].BiddingTeam = le::read<std::uint16_t>(bytes, slot + kBidTeamOffset);
        entry.Bids[k].Value = le::read<std::uint32_t>(bytes, slot + kBidValueOffset);
        entry.Bids[k].Flag = bytes[slot + kBidFlagOffset];
    }
    return entry;
}

bool loadTransfers(const std::filesystem::path& path, const ProgressCallback& progress) {
    std::string readOnly;
    const DataFile f = openShared(path, &readOnly);
    if (!f.isOpen()) return false;
    std::array<std::uint8_t, 2> word{};
    if (!f.readExactly(kTransferCountOffset, word)) return false;
    const std::uint16_t count = le::read<std::uint16_t>(word, 0);
    report(progress, std::monostate{}, count, ProgressCode::TransferCountRead);
    bool ok = true;
    std::int64_t read = 0;
    // The records are read many at a time (a file of a few hundred costs a
    // few system calls, not one a record); a batch that cannot be read is
    // read again one record at a time, so that every record before the one
    // that fails is reported as before.
    constexpr std::int64_t kBatchRecords = 64;
    std::vector<std::uint8_t> batch(static_cast<std::size_t>(kBatchRecords) * kTransferRecordSize);
    while (ok && read < count) {
        const std::int64_t wanted = std::min<std::int64_t>(count - read, kBatchRecords);
        const std::int64_t at = kTransferRecordsOffset + read * static_cast<std::int64_t>(kTransferRecordSize);
        const auto got = f.readAt(at, std::span(batch).first(static_cast<std::size_t>(wanted) * kTransferRecordSize));
        std::int64_t whole = got ? static_cast<std::int64_t>(*got / kTransferRecordSize) : 0;
        if (!got) {
            for (; whole < wanted; ++whole) {
                const std::size_t from = static_cast<std::size_t>(whole) * kTransferRecordSize;
                if (!f.readExactly(at + static_cast<std::int64_t>(from), std::span(batch).subspan(from, kTransferRecordSize)))
                    break;
            }
        }
        for (std::int64_t k = 0; k < whole; ++k) {
            ++read;
            const TTransferEntry entry = decodeTransferRecord(batch.data() + static_cast<std::size_t>(k) * kTransferRecordSize);
            report(progress, &entry, read, ProgressCode::TransferRead);
        }
        if (whole < wanted) ok = false;
    }
    report(progress, read, count, ProgressCode::TransfersEnded);
    return ok;
}

}  // namespace velmora
