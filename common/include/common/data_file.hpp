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

enum class Access { Read, ReadWrite };

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// An opened data file, or why there is none.
struct Opened {
    File file;            // binary mode, positioned at the start; null when not opened
    std::string problem;  // when not opened: what is wrong, to be shown after the path
                          // ("is a FIFO (named pipe), not a regular file", "cannot be
                          // opened: No such file or directory")

    [[nodiscard]] explicit operator bool() const { return file != nullptr; }
};

// What `path` names when that is not a regular file: "a folder", "a FIFO
// (named pipe)", "a character device", "a block device", "a socket" or
// "not a regular file". Empty when it is a regular file, when nothing is
// there, or when it cannot be examined. Links are followed.
[[nodiscard]] std::string specialFileKind(const std::string& path);

// The problem text for a path that names `kind`: "is KIND, not a regular file".
[[nodiscard]] std::string notRegularProblem(const std::string& kind);

// Opens an existing regular file in binary mode for reading ("rb"), or for
// reading and writing without creating or truncating it ("r+b"), without
// barring other programs from it. Anything but a regular file is refused
// without waiting and without being changed.
[[nodiscard]] Opened openDataFile(const std::string& path, Access access);

// The size of an opened file in bytes, or nothing when the system cannot
// tell. The file's position is not moved.
[[nodiscard]] std::optional<std::uint64_t> sizeOf(std::FILE* file);

// The whole content of a regular data file, or why it cannot be read.
struct WholeFile {
    std::optional<Bytes> bytes;
    std::string problem;  // as for Opened; "cannot be read: ..." when reading failed
};
[[nodiscard]] WholeFile readWholeFile(const std::string& path);

// Reads an opened file from its start to its end; nothing when a read fails.
[[nodiscard]] std::optional<Bytes> readAll(std::FILE* file);

// Puts a file holding exactly `content` at `path`: the content is written to
// a new file beside it, flushed and synced to the disk, and then renamed over
// `path` in one step. An old file at `path` keeps its permissions in the new
// one. On any failure the new file is removed again, whatever was at `path`
// stays exactly as it was, and the reason is given; empty on success. A
// `path` that names something other than a regular file is refused.
[[nodiscard]] std::string replaceFile(const std::string& path, std::span<const std::uint8_t> content);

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
