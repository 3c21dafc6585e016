#pragma once
// The files the tools keep a game's data in.
//
// A data file must be a regular file: a FIFO, a device, a folder or a socket
// would hold the program up for ever or hand it bytes that are no file's
// contents. Such a path is refused before anything opens it, and a file is
// opened without waiting and checked again through the opened handle, so
// that what was checked is what is used.
//
// Writes through FileStream reach the system at once, so a write that the
// system refuses fails the call that made it. replaceFile puts a whole new
// file in the place of an old one in one step, so that there is never a
// moment in which the old content is lost and the new one not yet whole.
//
// All that is asked of the operating system lies in data_file.cpp.

#include <cstdint>
#include <cstdio>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <streambuf>
#include <string>
#include <vector>

namespace datafile {

using Bytes = std::vector<std::uint8_t>;

enum class Access {
    Read,       // an existing file, for reading
    ReadWrite,  // an existing file, for reading and writing in place
    CreateNew,  // a file that must not exist yet, for writing
};

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// An opened data file, or why there is none.
struct Opened {
    File file;            // binary mode, positioned at the start; null when not opened
    std::string problem;  // when not opened: what is wrong, to be shown after the path
                          // ("it is a FIFO (named pipe), not a regular file", or the
                          // system's reason: "No such file or directory")

    [[nodiscard]] explicit operator bool() const { return file != nullptr; }
};

// What `path` names when that is not a regular file: "a folder", "a FIFO
// (named pipe)", "a character device", "a block device", "a socket" or
// "a special file". Empty when it is a regular file, when nothing is
// there, or when it cannot be examined. Links are followed.
[[nodiscard]] std::string specialFileKind(const std::string& path);

// The problem text for a path that names `kind`: "it is KIND, not a regular file".
[[nodiscard]] std::string notRegularProblem(const std::string& kind);

// An opened data file as the system's own handle (a POSIX file descriptor;
// on Windows a C runtime one), or why there is none. The handle is closed
// with this object unless release() hands it on.
struct OpenedHandle {
    int handle = -1;
    bool notRegular = false;  // refused because the path names no regular file
    std::string problem;      // when not opened: as for Opened

    OpenedHandle() = default;
    ~OpenedHandle();
    OpenedHandle(OpenedHandle&& other) noexcept;
    OpenedHandle& operator=(OpenedHandle&&) = delete;
    OpenedHandle(const OpenedHandle&) = delete;
    OpenedHandle& operator=(const OpenedHandle&) = delete;

    [[nodiscard]] explicit operator bool() const { return handle >= 0; }
    // The handle, now the caller's to close.
    [[nodiscard]] int release();
};

// Opens `path` for `access` without barring other programs from it. An
// existing file (Read, ReadWrite) must be a regular file: anything else is
// refused, without waiting and without being changed. CreateNew makes a new
// file and refuses whatever is at `path` already ("File exists"). Reads and
// writes through the handle wait for the disk as usual.
[[nodiscard]] OpenedHandle openDataHandle(const std::string& path, Access access);

// As openDataHandle, as a file in binary mode: for reading ("rb"), for
// reading and writing without creating or truncating it ("r+b"), or for
// writing a new file ("wb"). A file opened for writing is unbuffered.
[[nodiscard]] Opened openDataFile(const std::string& path, Access access);

// The size of an opened file in bytes, or nothing when the system cannot
// tell. The file's position is not moved.
[[nodiscard]] std::optional<std::uint64_t> sizeOf(std::FILE* file);
[[nodiscard]] std::optional<std::uint64_t> sizeOfHandle(int handle);

// Reads from an opened handle at byte `offset`, without moving its
// position, until `into` is full or the file ends: the number of bytes read,
// or nothing when a read fails.
[[nodiscard]] std::optional<std::size_t> readAtHandle(int handle, std::uint64_t offset, std::span<std::uint8_t> into);

// What a write through a handle did: every byte, or the first `written` of
// them and the system's reason for stopping.
struct HandleWrite {
    std::size_t written = 0;
    std::string problem;  // empty when every byte was written

    [[nodiscard]] bool ok() const { return problem.empty(); }
};
// Writes `from` at byte `offset` of an opened handle, without moving its
// position; a write past the end lengthens the file.
[[nodiscard]] HandleWrite writeAtHandle(int handle, std::uint64_t offset, std::span<const std::uint8_t> from);

// True when `path` names the very file that `handle` has open (not merely an
// equal copy), so that a file replaced since it was opened is noticed.
[[nodiscard]] bool handleIsAt(int handle, const std::string& path);

// Closes an opened handle; empty, or the system's reason when closing failed.
[[nodiscard]] std::string closeDataHandle(int handle);

// The whole content of a regular data file, or why it cannot be read.
struct WholeFile {
    std::optional<Bytes> bytes;
    std::string problem;  // as for Opened; "cannot be read: ..." when reading failed
};
[[nodiscard]] WholeFile readWholeFile(const std::string& path);

// Reads an opened file from its start to its end; nothing when a read fails.
[[nodiscard]] std::optional<Bytes> readAll(std::FILE* file);

// A whole new file written, piece by piece, to take the place of the file at
// a path in one step, so that there is never a moment in which the old
// content is lost and the new one not yet whole.
//
// The destination is `path`, or, when `path` is a symbolic link, the file
// the link leads to (the link stays as it is); a link that leads to nothing,
// and anything that is not a regular file, is refused. The new file is made
// in the destination's folder without opening anything that is there: where
// the system allows, without a name until it is whole (a program killed
// while writing leaves nothing behind); elsewhere under a hidden random name
// made exclusively, never through a link. It takes the old file's
// permissions. commit() syncs it to the disk, renames it over the
// destination and syncs the folder (a cache: the rename alone, see
// Durability).
//
// On any failure, and when the object goes without a commit, the new file is
// removed, whatever was at the destination stays exactly as it was, and
// problem() says why.
//
// A cache (Durability::Cache) is replaced the same way, by a whole new file
// renamed over the old one, but nothing is synced: the rename still never
// shows a half-written file to a reader while the system runs, and a loss of
// power can at worst leave a file whose bytes did not all reach the disk.
// That is safe only for a file that checks itself when read (a checksum
// over its content) and can be made again: a torn cache is refused by its
// check, never used. Data files are always Durability::Synced.
enum class Durability {
    Synced,  // synced to the disk, the folder too, before commit() returns
    Cache,   // renamed into place without syncs; only for self-checking files
};

class Replacement {
public:
    // `size`, when known, is named in the message of a write that fails.
    explicit Replacement(const std::string& path, std::optional<std::uint64_t> size = std::nullopt,
                         Durability durability = Durability::Synced);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // False once anything has failed (problem() says what).
    [[nodiscard]] explicit operator bool() const { return state_ != nullptr; }
    [[nodiscard]] const std::string& problem() const { return problem_; }

    // Appends `bytes` to the new file; false when the system refused them.
    bool write(std::span<const std::uint8_t> bytes);
    // Puts the new file in the destination's place: empty, or why not.
    [[nodiscard]] std::string commit();

private:
    struct State;
    void fail(std::string problem);

    std::unique_ptr<State> state_;
    std::string problem_;
};

// Puts a file holding exactly `content` at `path` as one Replacement: empty
// on success, else the reason, with whatever was at `path` left as it was.
[[nodiscard]] std::string replaceFile(const std::string& path, std::span<const std::uint8_t> content,
                                      Durability durability = Durability::Synced);

// A stream buffer over an opened file whose writes are handed to the system
// at once: a write reports success only once the system has taken its bytes.
class FileBuf : public std::streambuf {
public:
    explicit FileBuf(File file) : file_(std::move(file)) {}
    ~FileBuf() override = default;
    FileBuf(const FileBuf&) = delete;
    FileBuf& operator=(const FileBuf&) = delete;

    // Closes the file; false when the system reports a failure.
    bool close();

protected:
    int_type underflow() override;
    int_type uflow() override;
    std::streamsize xsgetn(char* buffer, std::streamsize count) override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    int sync() override;

private:
    // The C library needs a positioning call between a read and a write.
    void beforeWrite();

    File file_;
    bool lastWasRead_ = false;
};

// A stream for reading and writing an opened data file (see FileBuf).
class FileStream : public std::iostream {
public:
    explicit FileStream(File file) : std::iostream(nullptr), buf_(std::move(file)) { rdbuf(&buf_); }

    // Closes the file; false, and the stream failed, when the system reports
    // a failure.
    bool close();

private:
    FileBuf buf_;
};

}  // namespace datafile
