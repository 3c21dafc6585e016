#include "common/transaction.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include "common/little_endian.hpp"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace datafile {

namespace fs = std::filesystem;

#ifdef _WIN32
void fileEvent(const FileEvent&) {}
#else
// Weak, so that a test program's own definition takes its place.
[[gnu::weak]] void fileEvent(const FileEvent&) {}
#endif

namespace {

constexpr char kMagic[8] = {'S', 'U', 'I', 'T', 'E', 'J', 'N', 'L'};
constexpr std::uint32_t kVersion = 1;

std::string joined(const std::string& folder, const std::string& name) {
    return (fs::path(folder) / fs::path(name)).string();
}

// A name the journal may hold: a file of the journal's own folder, so a
// journal can never put bytes anywhere else.
bool plainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:") == std::string::npos && name.find('\0') == std::string::npos;
}

#ifdef _WIN32

HANDLE systemHandle(int handle) { return reinterpret_cast<HANDLE>(::_get_osfhandle(handle)); }

bool tryLock(int handle) {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(kLockOffset & 0xFFFFFFFFu);
    place.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
    return ::LockFileEx(systemHandle(handle), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                        &place) != 0;
}

void unlock(int handle) {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(kLockOffset & 0xFFFFFFFFu);
    place.OffsetHigh = static_cast<DWORD>(kLockOffset >> 32);
    ::UnlockFileEx(systemHandle(handle), 0, 1, 0, &place);
}

std::string removeFile(const std::string& path) {
    if (::DeleteFileW(fs::path(path).wstring().c_str())) return {};
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return {};
    return "Windows error " + std::to_string(error);
}

#else

std::string systemReason(int error) { return std::strerror(error); }

// An open-file-description lock where the system has one (it belongs to
// the opened file, so two opens in one program exclude each other as two
// programs do); a process lock elsewhere.
bool tryLock(int handle) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(kLockOffset);
    lock.l_len = 1;
#ifdef F_OFD_SETLK
    return ::fcntl(handle, F_OFD_SETLK, &lock) == 0;
#else
    return ::fcntl(handle, F_SETLK, &lock) == 0;
#endif
}

void unlock(int handle) {
    struct flock lock {};
    lock.l_type = F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(kLockOffset);
    lock.l_len = 1;
#ifdef F_OFD_SETLK
    (void)::fcntl(handle, F_OFD_SETLK, &lock);
#else
    (void)::fcntl(handle, F_SETLK, &lock);
#endif
}

std::string removeFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return {};
    return systemReason(errno);
}

#endif

// Reads the whole of a small file by path; nothing when it is not there.
struct JournalText {
    bool present = false;
    Bytes bytes;
    std::string problem;
};

JournalText readJournal(const std::string& path) {
    std::error_code error;
    const auto status = fs::symlink_status(path, error);
    if (error || status.type() == fs::file_type::not_found) return {};
    WholeFile whole = readWholeFile(path);
    if (!whole.bytes) return {true, {}, "the journal " + path + " cannot be read: " + whole.problem};
    return {true, std::move(*whole.bytes), {}};
}

// A journal taken apart, or nothing when it is not whole.
struct ParsedJournal {
    std::vector<std::pair<std::string, std::uint64_t>> files;  // name, size before
    struct Old {
        std::uint32_t file;
        std::uint64_t offset;
        std::span<const std::uint8_t> bytes;
    };
    std::vector<Old> blocks;
};

std::optional<ParsedJournal> parseJournal(std::span<const std::uint8_t> text) {
    if (text.size() < sizeof kMagic + 4 + 4 + 4 + 8) return std::nullopt;
    const std::size_t body = text.size() - 8;
    if (le::read<std::uint64_t>(text, body) != journalChecksum(text.first(body))) return std::nullopt;
    if (!std::equal(std::begin(kMagic), std::end(kMagic), text.begin())) return std::nullopt;
    std::size_t at = sizeof kMagic;
    const auto need = [&](std::size_t n) { return at + n <= body; };
    if (!need(8) || le::read<std::uint32_t>(text, at) != kVersion) return std::nullopt;
    at += 4;
    const std::uint32_t fileCount = le::read<std::uint32_t>(text, at);
    at += 4;
    ParsedJournal parsed;
    for (std::uint32_t i = 0; i < fileCount; ++i) {
        if (!need(2)) return std::nullopt;
        const std::uint16_t length = le::read<std::uint16_t>(text, at);
        at += 2;
        if (!need(length + 8u)) return std::nullopt;
        std::string name(reinterpret_cast<const char*>(text.data() + at), length);
        at += length;
        if (!plainName(name)) return std::nullopt;
        parsed.files.emplace_back(std::move(name), le::read<std::uint64_t>(text, at));
        at += 8;
    }
    if (!need(4)) return std::nullopt;
    const std::uint32_t blockCount = le::read<std::uint32_t>(text, at);
    at += 4;
    for (std::uint32_t i = 0; i < blockCount; ++i) {
        if (!need(16)) return std::nullopt;
        ParsedJournal::Old old{};
        old.file = le::read<std::uint32_t>(text, at);
        old.offset = le::read<std::uint64_t>(text, at + 4);
        const std::uint32_t length = le::read<std::uint32_t>(text, at + 12);
        at += 16;
        if (old.file >= parsed.files.size() || !need(length)) return std::nullopt;
        old.bytes = text.subspan(at, length);
        at += length;
        parsed.blocks.push_back(old);
    }
    if (at != body) return std::nullopt;
    return parsed;
}

void put(Bytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

template <typename T>
void putNumber(Bytes& out, T value) {
    std::uint8_t bytes[sizeof(T)];
    le::write<T>(std::span<std::uint8_t>(bytes, sizeof(T)), 0, value);
    put(out, bytes);
}

// Writes a new file whole and syncs it; empty, or the reason.
std::string writeNewFile(const std::string& path, std::span<const std::uint8_t> content) {
    fileEvent({FileEventKind::JournalCreate, path, 0, 0});
    OpenedHandle made = openDataHandle(path, Access::CreateNew);
    if (!made) return "the journal " + path + " cannot be made (" + made.problem + ")";
    const int handle = made.release();
    const auto fail = [&](std::string reason) {
        (void)closeDataHandle(handle);
        (void)removeFile(path);
        return reason;
    };
    fileEvent({FileEventKind::JournalWrite, path, 0, content.size()});
    const HandleWrite written = writeAtHandle(handle, 0, content);
    if (!written.ok()) return fail("the journal " + path + " cannot be written (" + written.problem + ")");
    fileEvent({FileEventKind::JournalSync, path, 0, 0});
    if (std::string problem = syncHandle(handle); !problem.empty())
        return fail("the journal " + path + " cannot be synced to the disk (" + problem + ")");
    if (std::string problem = closeDataHandle(handle); !problem.empty()) {
        (void)removeFile(path);
        return "the journal " + path + " cannot be closed (" + problem + ")";
    }
    return {};
}

// Removes the journal. `syncFolder` makes the removal itself last; a
// commit leaves that to the system, as a database's rollback journal does:
// a removal lost to a power loss only brings the journal back, and the next
// opening puts the old bytes back whole, so the files are still either as
// before or as after the change. It saves a sync of the folder per change.
std::string removeJournal(const std::string& folder, const std::string& path, bool syncFolder) {
    fileEvent({FileEventKind::JournalRemove, path, 0, 0});
    if (std::string problem = removeFile(path); !problem.empty())
        return "the journal " + path + " cannot be removed (" + problem + ")";
    if (!syncFolder) return {};
    fileEvent({FileEventKind::FolderSync, folder, 0, 0});
    syncFolderEntries(folder);
    return {};
}

}  // namespace

// --- platform services ------------------------------------------------------

#ifdef _WIN32

std::string syncHandle(int handle) {
    if (::FlushFileBuffers(systemHandle(handle))) return {};
    return "Windows error " + std::to_string(::GetLastError());
}

std::string resizeHandle(int handle, std::uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (::SetFileInformationByHandle(systemHandle(handle), FileEndOfFileInfo, &end, sizeof end)) return {};
    return "Windows error " + std::to_string(::GetLastError());
}

// Windows makes a file's name last with the file (MOVEFILE_WRITE_THROUGH
// for renames); a folder cannot be synced on its own.
void syncFolderEntries(const std::string&) {}

#else

std::string syncHandle(int handle) {
    while (::fsync(handle) != 0) {
        if (errno != EINTR) return systemReason(errno);
    }
    return {};
}

std::string resizeHandle(int handle, std::uint64_t size) {
    while (::ftruncate(handle, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) return systemReason(errno);
    }
    return {};
}

void syncFolderEntries(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

#endif

namespace {
constexpr std::uint64_t kChecksumPrime = 0x100000001b3ull;
}  // namespace

void Checksum::add(std::span<const std::uint8_t> piece) {
    length_ += piece.size();
    std::size_t at = 0;
    if (pendingSize_ > 0) {
        while (pendingSize_ < 8 && at < piece.size()) pending_[pendingSize_++] = piece[at++];
        if (pendingSize_ < 8) return;
        hash_ = (hash_ ^ le::read<std::uint64_t>(std::span<const std::uint8_t>(pending_, 8), 0)) * kChecksumPrime;
        pendingSize_ = 0;
    }
    for (; at + 8 <= piece.size(); at += 8) hash_ = (hash_ ^ le::read<std::uint64_t>(piece, at)) * kChecksumPrime;
    while (at < piece.size()) pending_[pendingSize_++] = piece[at++];
}

std::uint64_t Checksum::value() const {
    std::uint64_t hash = hash_;
    if (pendingSize_ > 0) {
        std::uint8_t last[8] = {};
        std::copy(pending_, pending_ + pendingSize_, last);
        hash = (hash ^ le::read<std::uint64_t>(std::span<const std::uint8_t>(last, 8), 0)) * kChecksumPrime;
    }
    return (hash ^ length_) * kChecksumPrime;
}

std::uint64_t journalChecksum(std::span<const std::uint8_t> text) {
    Checksum sum;
    sum.add(text);
    return sum.value();
}

// --- the lock ----------------------------------------------------------------

WriteLock::~WriteLock() { release(); }

WriteLock::WriteLock(WriteLock&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

WriteLock& WriteLock::operator=(WriteLock&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

void WriteLock::release() {
    if (handle_ < 0) return;
    unlock(handle_);
    (void)closeDataHandle(std::exchange(handle_, -1));
}

LockAttempt lockForWriting(const std::string& lockFile, std::chrono::milliseconds wait) {
    LockAttempt attempt;
    OpenedHandle opened = openDataHandle(lockFile, Access::ReadWrite);
    if (!opened) {
        attempt.problem = fs::path(lockFile).filename().string() + " cannot be opened for writing (" +
                          opened.problem + ")";
        return attempt;
    }
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (tryLock(opened.handle)) {
            attempt.lock.handle_ = opened.release();
            return attempt;
        }
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    attempt.busy = true;
    attempt.problem = "the folder of " + fs::path(lockFile).filename().string() +
                      " is being written by another program";
    return attempt;
}

// --- the transaction ---------------------------------------------------------

struct Transaction::Open {
    std::string name;
    int handle = -1;
    std::uint64_t size = 0;
    bool dirty = false;
};

Transaction::Transaction(std::string folder, std::string journalName)
    : folder_(std::move(folder)), journalName_(std::move(journalName)) {}

Transaction::~Transaction() { closeAll(); }

Transaction::Transaction(Transaction&& other) noexcept
    : folder_(std::move(other.folder_)),
      journalName_(std::move(other.journalName_)),
      blocks_(std::move(other.blocks_)),
      sizes_(std::move(other.sizes_)),
      old_(std::move(other.old_)),
      open_(std::move(other.open_)),
      written_(std::move(other.written_)),
      begun_(std::exchange(other.begun_, false)) {
    other.open_.clear();
}

void Transaction::closeAll() {
    for (Open& open : open_) {
        if (open.handle >= 0) (void)closeDataHandle(std::exchange(open.handle, -1));
    }
    open_.clear();
}

std::size_t Transaction::add(std::string file, std::uint64_t offset, Bytes expected, Bytes bytes) {
    blocks_.push_back({std::move(file), offset, std::move(expected), std::move(bytes)});
    return blocks_.size() - 1;
}

void Transaction::resize(std::string file, std::uint64_t size) { sizes_.emplace_back(std::move(file), size); }

bool Transaction::replaceWhole(const std::string& file, const Bytes& current, const Bytes& wanted) {
    if (current == wanted) return false;
    const auto part = [](const Bytes& bytes, std::size_t from, std::size_t to) {
        return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
    };
    const std::size_t shared = std::min(current.size(), wanted.size());
    add(file, 0, part(current, 0, shared), wanted);
    if (current.size() > shared) {
        Bytes tail = part(current, shared, current.size());
        add(file, shared, tail, tail);
    }
    if (current.size() != wanted.size()) resize(file, wanted.size());
    return true;
}

Transaction::Open* Transaction::handleOf(const std::string& file, std::string& problem) {
    for (Open& open : open_) {
        if (open.name == file) return &open;
    }
    if (!plainName(file)) {
        problem = "\"" + file + "\" is not a file of the folder";
        return nullptr;
    }
    OpenedHandle opened = openDataHandle(joined(folder_, file), Access::ReadWrite);
    if (!opened) {
        problem = file + " cannot be opened for writing (" + opened.problem + ")";
        return nullptr;
    }
    const auto size = sizeOfHandle(opened.handle);
    if (!size) {
        problem = "the size of " + file + " cannot be read";
        return nullptr;
    }
    open_.push_back({file, opened.release(), *size, false});
    return &open_.back();
}

const Bytes& Transaction::oldBytes(std::size_t block) const {
    return blocks_[block].expected.empty() ? old_[block] : blocks_[block].expected;
}

Result Transaction::failed(std::string problem) {
    Result result;
    result.outcome = Outcome::Failed;
    result.problem = std::move(problem);
    return result;
}

Result Transaction::begin() {
    if (begun_) return failed("the change was begun already");
    const std::string journal = joined(folder_, journalName_);
    if (journalPresent(folder_, journalName_))
        return failed("an interrupted change must be undone first (" + journal + " is there)");
    old_.assign(blocks_.size(), {});
    written_.assign(blocks_.size(), 0);
    std::string problem;
    // Read and check every block before anything is written.
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        const Block& block = blocks_[i];
        Open* open = handleOf(block.file, problem);
        if (open == nullptr) {
            closeAll();
            return failed(problem + "; nothing was written");
        }
        // A block may reach past the end only up to the size the change sets.
        std::uint64_t end = open->size;
        for (const auto& [file, size] : sizes_) {
            if (file == block.file) end = std::max(end, size);
        }
        if (block.offset > end || block.bytes.size() > end - block.offset) {
            closeAll();
            return failed(block.file + " is too short for the block at offset " + std::to_string(block.offset) +
                          "; nothing was written");
        }
        // The bytes the file holds where the block goes: all of them, or for
        // a block that lengthens the file those up to its present end.
        const std::size_t present = block.offset >= open->size
                                        ? 0
                                        : static_cast<std::size_t>(std::min<std::uint64_t>(
                                              block.bytes.size(), open->size - block.offset));
        const bool lengthens = present < block.bytes.size();
        if (!block.expected.empty() && block.expected.size() != block.bytes.size() &&
            !(lengthens && block.expected.size() == present)) {
            closeAll();
            return failed("block " + std::to_string(i) + " of " + block.file +
                          " expects another length than it writes");
        }
        Bytes found(present);
        const auto read = readAtHandle(open->handle, block.offset, found);
        if (!read || *read != found.size()) {
            closeAll();
            return failed("cannot read " + block.file + " at offset " + std::to_string(block.offset) +
                          "; nothing was written");
        }
        if (!block.expected.empty() && found != block.expected) {
            closeAll();
            Result conflict;
            conflict.outcome = Outcome::Conflict;
            conflict.conflict = i;
            conflict.problem = block.file + " was changed by another program at offset " +
                               std::to_string(block.offset) + "; nothing was written";
            return conflict;
        }
        // What the caller expected is what lies there: kept once.
        if (block.expected.empty()) old_[i] = std::move(found);
    }
    for (const auto& [file, size] : sizes_) {
        if (handleOf(file, problem) == nullptr) {
            closeAll();
            return failed(problem + "; nothing was written");
        }
    }

    // The journal: every file's size and every block's present bytes, and
    // the tail that a shortening cuts off.
    Bytes text;
    std::size_t total = 0;
    for (const Block& block : blocks_) total += block.bytes.size() + 16;
    text.reserve(total + 64 + open_.size() * 32);
    put(text, std::span(reinterpret_cast<const std::uint8_t*>(kMagic), sizeof kMagic));
    putNumber<std::uint32_t>(text, kVersion);
    putNumber<std::uint32_t>(text, static_cast<std::uint32_t>(open_.size()));
    for (const Open& open : open_) {
        putNumber<std::uint16_t>(text, static_cast<std::uint16_t>(open.name.size()));
        put(text, std::span(reinterpret_cast<const std::uint8_t*>(open.name.data()), open.name.size()));
        putNumber<std::uint64_t>(text, open.size);
    }
    const auto fileNumber = [&](const std::string& name) {
        for (std::size_t k = 0; k < open_.size(); ++k) {
            if (open_[k].name == name) return static_cast<std::uint32_t>(k);
        }
        return std::uint32_t{0};
    };
    std::vector<std::pair<std::uint32_t, Bytes>> tails;
    for (const auto& [file, size] : sizes_) {
        Open* open = handleOf(file, problem);
        if (size >= open->size) continue;
        Bytes tail(open->size - size);
        const auto read = readAtHandle(open->handle, size, tail);
        if (!read || *read != tail.size()) {
            closeAll();
            return failed("cannot read the end of " + file + "; nothing was written");
        }
        tails.emplace_back(fileNumber(file), std::move(tail));
    }
    putNumber<std::uint32_t>(text, static_cast<std::uint32_t>(blocks_.size() + tails.size()));
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        putNumber<std::uint32_t>(text, fileNumber(blocks_[i].file));
        putNumber<std::uint64_t>(text, blocks_[i].offset);
        putNumber<std::uint32_t>(text, static_cast<std::uint32_t>(oldBytes(i).size()));
        put(text, oldBytes(i));
    }
    for (const auto& [file, tail] : tails) {
        // Not a lambda: clang before 16 cannot capture a structured binding.
        std::uint64_t from = 0;
        for (const auto& [name, size] : sizes_) {
            if (fileNumber(name) == file) {
                from = size;
                break;
            }
        }
        putNumber<std::uint32_t>(text, file);
        putNumber<std::uint64_t>(text, from);
        putNumber<std::uint32_t>(text, static_cast<std::uint32_t>(tail.size()));
        put(text, tail);
    }
    putNumber<std::uint64_t>(text, journalChecksum(text));

    if (std::string made = writeNewFile(journal, text); !made.empty()) {
        closeAll();
        return failed(made + "; nothing was written");
    }
    fileEvent({FileEventKind::FolderSync, folder_, 0, 0});
    syncFolderEntries(folder_);
    begun_ = true;
    return {};
}

Result Transaction::write(std::size_t index) {
    if (!begun_ || index >= blocks_.size()) return failed("the change was not begun");
    const Block& block = blocks_[index];
    std::string problem;
    Open* open = handleOf(block.file, problem);
    if (open == nullptr) return failed(problem);
    written_[index] = block.bytes.size();
    open->dirty = true;
    fileEvent({FileEventKind::BlockWrite, joined(folder_, block.file), block.offset, block.bytes.size()});
    const HandleWrite written = writeAtHandle(open->handle, block.offset, block.bytes);
    if (!written.ok()) {
        // Only the bytes that reached the file need putting back.
        written_[index] = written.written;
        return failed("cannot write " + block.file + " (" + written.problem + ")");
    }
    return {};
}

Result Transaction::finish() {
    if (!begun_) return failed("the change was not begun");
    std::string problem;
    for (const auto& [file, size] : sizes_) {
        Open* open = handleOf(file, problem);
        if (open == nullptr) return failed(problem);
        open->dirty = true;
        fileEvent({FileEventKind::FileResize, joined(folder_, file), size, 0});
        if (std::string resized = resizeHandle(open->handle, size); !resized.empty())
            return failed("cannot set the size of " + file + " (" + resized + ")");
    }
    for (Open& open : open_) {
        if (!open.dirty) continue;
        fileEvent({FileEventKind::FileSync, joined(folder_, open.name), 0, 0});
        if (std::string synced = syncHandle(open.handle); !synced.empty())
            return failed("cannot sync " + open.name + " to the disk (" + synced + ")");
    }
    // The commit point: without the journal the change stands.
    if (std::string removed = removeJournal(folder_, joined(folder_, journalName_), false); !removed.empty())
        return failed(removed);
    begun_ = false;
    closeAll();
    return {};
}

Result Transaction::rollback() {
    if (!begun_) {
        closeAll();
        return {};
    }
    std::string problem;
    for (std::size_t i = blocks_.size(); i-- > 0;) {
        if (written_[i] == 0) continue;
        Open* open = handleOf(blocks_[i].file, problem);
        if (open == nullptr) break;
        // A block that lengthened its file has fewer old bytes than it wrote;
        // the file's old size, set below, takes the rest away.
        const Bytes& before = oldBytes(i);
        const auto old = std::span<const std::uint8_t>(before).first(std::min(written_[i], before.size()));
        fileEvent({FileEventKind::BlockWrite, joined(folder_, blocks_[i].file), blocks_[i].offset, old.size()});
        const HandleWrite back = writeAtHandle(open->handle, blocks_[i].offset, old);
        if (!back.ok()) {
            problem = "cannot put back " + blocks_[i].file + " (" + back.problem + ")";
            break;
        }
    }
    for (Open& open : open_) {
        if (!problem.empty()) break;
        if (!open.dirty) continue;
        if (const auto size = sizeOfHandle(open.handle); !size || *size != open.size) {
            fileEvent({FileEventKind::FileResize, joined(folder_, open.name), open.size, 0});
            if (std::string resized = resizeHandle(open.handle, open.size); !resized.empty())
                problem = "cannot set the size of " + open.name + " back (" + resized + ")";
        }
        fileEvent({FileEventKind::FileSync, joined(folder_, open.name), 0, 0});
        if (std::string synced = syncHandle(open.handle); problem.empty() && !synced.empty())
            problem = "cannot sync " + open.name + " to the disk (" + synced + ")";
    }
    closeAll();
    if (problem.empty()) problem = removeJournal(folder_, joined(folder_, journalName_), true);
    begun_ = false;
    if (problem.empty()) return {};
    // The journal stays, and the next opening of the folder puts the old
    // bytes back.
    Result result = failed(problem);
    result.leftJournal = true;
    return result;
}

Result Transaction::commit() {
    // "the file was left as it was" for a change of one file.
    std::vector<std::string> files;
    for (const Block& block : blocks_) {
        if (std::find(files.begin(), files.end(), block.file) == files.end()) files.push_back(block.file);
    }
    const std::string leftAsItWas =
        files.size() == 1 ? "; the file was left as it was" : "; the files were left as they were";
    Result begun = begin();
    if (!begun.ok()) return begun;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        Result written = write(i);
        if (written.ok()) continue;
        Result back = rollback();
        if (back.ok()) {
            written.problem += leftAsItWas;
        } else {
            written.problem += "; " + back.problem + ": the change is undone when the folder is next opened";
            written.leftJournal = true;
        }
        return written;
    }
    Result finished = finish();
    if (finished.ok()) return finished;
    Result back = rollback();
    if (back.ok()) {
        finished.problem += leftAsItWas;
    } else {
        finished.problem += "; " + back.problem + ": the change is undone when the folder is next opened";
        finished.leftJournal = true;
    }
    return finished;
}

// --- recovery -----------------------------------------------------------------

bool journalPresent(const std::string& folder, const std::string& journalName) {
    std::error_code error;
    return fs::symlink_status(joined(folder, journalName), error).type() != fs::file_type::not_found && !error;
}

Recovery recover(const std::string& folder, const std::string& journalName) {
    Recovery recovery;
    const std::string path = joined(folder, journalName);
    JournalText text = readJournal(path);
    if (!text.present) return recovery;
    recovery.found = true;
    if (!text.problem.empty()) {
        recovery.problem = text.problem;
        return recovery;
    }
    const std::optional<ParsedJournal> parsed = parseJournal(text.bytes);
    if (parsed) {
        std::vector<int> handles(parsed->files.size(), -1);
        const auto closeHandles = [&] {
            for (int& handle : handles) {
                if (handle >= 0) (void)closeDataHandle(std::exchange(handle, -1));
            }
        };
        for (std::size_t k = 0; k < parsed->files.size(); ++k) {
            const std::string file = joined(folder, parsed->files[k].first);
            OpenedHandle opened = openDataHandle(file, Access::ReadWrite);
            if (!opened) {
                closeHandles();
                recovery.problem = parsed->files[k].first + " cannot be opened to undo an interrupted change (" +
                                   opened.problem + ")";
                return recovery;
            }
            handles[k] = opened.release();
        }
        for (const ParsedJournal::Old& old : parsed->blocks) {
            const std::string file = joined(folder, parsed->files[old.file].first);
            fileEvent({FileEventKind::BlockWrite, file, old.offset, old.bytes.size()});
            const HandleWrite back = writeAtHandle(handles[old.file], old.offset, old.bytes);
            if (!back.ok()) {
                closeHandles();
                recovery.problem = "cannot put back " + parsed->files[old.file].first + " (" + back.problem + ")";
                return recovery;
            }
        }
        for (std::size_t k = 0; k < parsed->files.size(); ++k) {
            const std::string file = joined(folder, parsed->files[k].first);
            const auto size = sizeOfHandle(handles[k]);
            if (size && *size != parsed->files[k].second) {
                fileEvent({FileEventKind::FileResize, file, parsed->files[k].second, 0});
                if (std::string resized = resizeHandle(handles[k], parsed->files[k].second); !resized.empty()) {
                    closeHandles();
                    recovery.problem = "cannot set the size of " + parsed->files[k].first + " back (" + resized + ")";
                    return recovery;
                }
            }
            fileEvent({FileEventKind::FileSync, file, 0, 0});
            if (std::string synced = syncHandle(handles[k]); !synced.empty()) {
                closeHandles();
                recovery.problem = "cannot sync " + parsed->files[k].first + " to the disk (" + synced + ")";
                return recovery;
            }
            recovery.files.push_back(parsed->files[k].first);
        }
        closeHandles();
        recovery.undone = true;
        recovery.blocks = parsed->blocks.size();
    }
    // A journal whose checksum fails was never finished, so no block was
    // written after it: it only goes.
    if (std::string removed = removeJournal(folder, path, true); !removed.empty()) {
        recovery.problem = removed;
        recovery.undone = false;
    }
    return recovery;
}

// --- one data file ------------------------------------------------------------

std::string fileJournalName(const std::string& fileName) { return fileName + "-journal"; }

FileLock lockFileForChange(const std::string& path, std::chrono::milliseconds wait) {
    FileLock held;
    LockAttempt attempt = lockForWriting(path, wait);
    if (!attempt) {
        held.busy = attempt.busy;
        held.problem = attempt.problem;
        return held;
    }
    held.lock = std::move(attempt.lock);
    const fs::path file(path);
    const std::string name = file.filename().string();
    const Recovery recovery = recover(file.parent_path().string(), fileJournalName(name));
    if (!recovery.ok()) {
        held.unrecovered = true;
        held.problem = recovery.problem;
    } else if (recovery.undone) {
        held.undone = "An interrupted change to " + name + " was undone: " + std::to_string(recovery.blocks) +
                      (recovery.blocks == 1 ? " block" : " blocks") + " put back.";
    }
    return held;
}

}  // namespace datafile
