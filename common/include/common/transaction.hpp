#pragma once
// Changes to game files that are made whole or not at all, and that two
// programs never make over each other.
//
// Every change a tool makes in place goes through a Transaction: a list of
// blocks (a file of one folder, an offset, the bytes the caller expects to
// find there and the bytes to put there). Committing it
//   1. checks, under the folder's write lock, that every block still holds
//      the bytes the caller expects (a change another program made since
//      is a conflict, and nothing is written);
//   2. writes a rollback journal beside the files, holding each block's
//      present bytes and each file's size, with a checksum, and syncs it and
//      the folder;
//   3. writes the blocks and syncs the files;
//   4. removes the journal: from here on the change is made. (The folder is
//      not synced for it: should a power loss take the removal back, the
//      journal undoes the change whole at the next opening.)
// A program stopped anywhere in between (killed, or the machine losing
// power) leaves either no journal, or a journal whose checksum holds: then
// recover() puts the old bytes back, or one whose checksum fails: then no
// block was written yet and the journal is only removed. Every program that
// opens the folder calls recover() first.
//
// The write lock is an advisory lock on a file the folder already has (a
// game's slot index, or the data file itself), so nothing new stays in the
// game's folder once a change is done or undone. It covers one byte far
// past the end of any game file, so where locks are binding (Windows) the
// game still reads and writes every byte of the file.
//
// The journal's layout (all numbers little-endian):
//   "SUITEJNL", u32 version (1), u32 file count,
//   per file: u16 name length, the name (a file of the journal's folder),
//             u64 size before the change,
//   u32 block count,
//   per block: u32 file number, u64 offset, u32 length, the old bytes,
//   u64 checksum of everything before it (see journalChecksum).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/data_file.hpp"

namespace datafile {

// The place of the lock byte in the lock file: far past the end of any file
// a game writes.
inline constexpr std::uint64_t kLockOffset = 0x4000000000000000ull;
// How long a program waits for another one's write to end.
inline constexpr std::chrono::milliseconds kLockWait{5000};

struct LockAttempt;

// Held while a program changes a folder's files; released with this object.
class WriteLock {
public:
    WriteLock() = default;
    ~WriteLock();
    WriteLock(WriteLock&& other) noexcept;
    WriteLock& operator=(WriteLock&& other) noexcept;
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    [[nodiscard]] bool held() const { return handle_ >= 0; }
    // True while `path` names the very file the lock was taken on (not one
    // put in its place since, nor one about to be deleted).
    [[nodiscard]] bool isAt(const std::string& path) const { return held() && handleIsAt(handle_, path); }
    void release();

private:
    friend LockAttempt lockForWriting(const std::string& lockFile, std::chrono::milliseconds wait);
    int handle_ = -1;
};

struct LockAttempt {
    WriteLock lock;
    bool busy = false;    // another program held it for the whole wait
    std::string problem;  // when not held: why ("... is being written by another program", or the
                          // reason the lock file cannot be opened)
    [[nodiscard]] explicit operator bool() const { return lock.held(); }
};

// Takes the write lock on `lockFile` (a regular file that exists), waiting
// up to `wait` while another program holds it. A program that holds the lock
// and asks again through another call waits for itself: ask once.
[[nodiscard]] LockAttempt lockForWriting(const std::string& lockFile, std::chrono::milliseconds wait = kLockWait);

// How a commit, a rollback or a recovery ended.
enum class Outcome {
    Done,      // every block is written (a commit) or put back (a rollback, a recovery)
    Conflict,  // a block no longer held the expected bytes; nothing was written
    Failed,    // the change could not be made; see the text for what the files hold
};

struct Result {
    Outcome outcome = Outcome::Done;
    std::string problem;         // when not Done: what went wrong, as a sentence part
    std::size_t conflict = 0;    // with Conflict: the number of the first block found changed
    bool leftJournal = false;    // with Failed: a journal was left, and the next recover() undoes the change
    [[nodiscard]] bool ok() const { return outcome == Outcome::Done; }
};

// One block of a change.
struct Block {
    std::string file;           // a file name in the transaction's folder
    std::uint64_t offset = 0;
    Bytes expected;             // what must lie there now (same length as bytes); empty: anything
    Bytes bytes;                // what is to lie there
};

// A change to files of one folder, journalled in `journalName` there.
class Transaction {
public:
    Transaction(std::string folder, std::string journalName);

    // Adds a block; its number (from 0) is returned. A block past the end of
    // its file would lengthen it, which the commit refuses unless the change
    // also resizes that file to at least the block's end (a whole file put
    // back from a longer copy). Such a block's `expected` is either as long
    // as its bytes or exactly what the file holds from `offset` to its end.
    std::size_t add(std::string file, std::uint64_t offset, Bytes expected, Bytes bytes);
    // Makes `file` `size` bytes long after the blocks are written (a whole
    // file put back from a copy); the bytes cut off are journalled, and the
    // journalled size undoes a lengthening.
    void resize(std::string file, std::uint64_t size);
    // Puts `wanted` in the place of the whole of `file`, which holds
    // `current` now: a block over the bytes the two share in length, the
    // rest of a longer file kept as it is until the size cuts it off (so
    // that every byte of it is expected too), and the size set when it
    // differs. False, and nothing added, when the two are equal already.
    bool replaceWhole(const std::string& file, const Bytes& current, const Bytes& wanted);

    [[nodiscard]] const std::vector<Block>& blocks() const { return blocks_; }
    [[nodiscard]] bool empty() const { return blocks_.empty() && sizes_.empty(); }

    // The commit in steps, for callers that show each write as it is made:
    // begin() checks and journals, write(i) writes block i, finish() syncs
    // and removes the journal; rollback() puts back whatever was written.
    // The caller holds the folder's write lock from before begin() until
    // after finish() or rollback().
    [[nodiscard]] Result begin();
    [[nodiscard]] Result write(std::size_t block);
    [[nodiscard]] Result finish();
    [[nodiscard]] Result rollback();

    // begin, every write and finish; a failure after begin is rolled back.
    [[nodiscard]] Result commit();

    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction(Transaction&&) noexcept;
    Transaction& operator=(Transaction&&) = delete;

private:
    struct Open;
    Result failed(std::string problem);
    // The bytes block `block` held when the change began.
    [[nodiscard]] const Bytes& oldBytes(std::size_t block) const;
    Open* handleOf(const std::string& file, std::string& problem);
    void closeAll();

    std::string folder_;
    std::string journalName_;
    std::vector<Block> blocks_;
    std::vector<std::pair<std::string, std::uint64_t>> sizes_;
    std::vector<Bytes> old_;  // per block without expected bytes: the bytes found by begin()
    std::vector<Open> open_;
    std::vector<std::size_t> written_;  // per block: how many of its bytes may have reached the file
    bool begun_ = false;
};

// What recover() did.
struct Recovery {
    bool found = false;          // a journal was there
    bool undone = false;         // it was whole: its old bytes are back
    std::size_t blocks = 0;      // with undone: how many blocks were put back
    std::vector<std::string> files;  // with undone: the files put back, in the journal's order
    std::string problem;         // not empty: the journal could not be dealt with; it stays for the next try
    [[nodiscard]] bool ok() const { return problem.empty(); }
};

// Undoes an interrupted change: see the top of this file. The caller holds
// the folder's write lock.
[[nodiscard]] Recovery recover(const std::string& folder, const std::string& journalName);

// True when a journal lies in `folder` (it cannot tell whether it is whole).
[[nodiscard]] bool journalPresent(const std::string& folder, const std::string& journalName);

// --- one data file ------------------------------------------------------------
// A tool that changes a single file keeps the journal beside it, named after
// it ("SAVE01.GCD-journal"), and takes the write lock on the file itself.
[[nodiscard]] std::string fileJournalName(const std::string& fileName);

// The write lock of one data file, with an interrupted change to it undone.
struct FileLock {
    WriteLock lock;
    bool busy = false;         // another program held the lock for the whole wait
    bool unrecovered = false;  // held, but an interrupted change could not be undone: see problem
    std::string problem;       // not held, or unrecovered: the system's or the recovery's reason
    std::string undone;        // "An interrupted change to NAME was undone: 3 blocks put back."
};
// Takes the lock of the file at `path` and undoes an interrupted change
// beside it. A file that cannot be opened for writing is not held.
[[nodiscard]] FileLock lockFileForChange(const std::string& path, std::chrono::milliseconds wait = kLockWait);

// The journal's checksum: 64-bit words of the text (the last one padded
// with zeros) folded by FNV-1a's step (xor, then multiply by 0x100000001b3)
// from 0xcbf29ce484222325, then the length folded in the same way.
[[nodiscard]] std::uint64_t journalChecksum(std::span<const std::uint8_t> text);

// The same checksum of a text given in pieces (a file read a part at a
// time): equal to journalChecksum of the pieces put together.
class Checksum {
public:
    void add(std::span<const std::uint8_t> piece);
    [[nodiscard]] std::uint64_t value() const;

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ull;
    std::uint64_t length_ = 0;
    std::uint8_t pending_[8] = {};  // the bytes of a word not yet whole
    std::size_t pendingSize_ = 0;
};

// The moments of a change at which a program may stop, handed to
// fileEvent() just before each one happens. A test build of a program
// defines fileEvent to stop there, as a kill or a power loss would.
enum class FileEventKind {
    JournalCreate,   // the journal file is made (empty)
    JournalWrite,    // its content is written
    JournalSync,     // it is synced
    FolderSync,      // the folder is synced
    BlockWrite,      // a block of a data file is written
    FileResize,      // a data file's size is set
    FileSync,        // a data file is synced
    JournalRemove,   // the journal is removed
};
struct FileEvent {
    FileEventKind kind;
    const std::string& path;  // the file (or for FolderSync the folder)
    std::uint64_t offset;     // BlockWrite: where; FileResize: the new size
    std::size_t size;         // BlockWrite: how many bytes
};
// Does nothing in the programs; see FileEvent.
void fileEvent(const FileEvent& event);

// Platform services of the layer, for tests and for tools that copy files.
// Syncs an opened handle's bytes to the disk: empty, or the reason.
[[nodiscard]] std::string syncHandle(int handle);
// Sets an opened handle's file size: empty, or the reason.
[[nodiscard]] std::string resizeHandle(int handle, std::uint64_t size);
// Syncs a folder's entries (a made, renamed or removed file) to the disk;
// where the system cannot sync a folder this does nothing.
void syncFolderEntries(const std::string& folder);

}  // namespace datafile
