#pragma once
// The one way Velmora opens the files of a game folder. Every file it reads
// or writes for its data must be a regular file: a FIFO, a device, a socket
// or a folder in its place is refused, with a message, before anything is
// read. The check is made on the path before opening (so that opening a
// device has no effect on it) and again on the opened file (so that a file
// swapped in between is caught); opening never waits, so a FIFO without a
// writer cannot hold a command line or the editor for ever.
//
// Reads and writes take their offset with them and move no shared cursor.
// The interface uses standard types only; the operating system's file
// services stay in data_file.cpp.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace velmora {

class DataFile {
public:
    enum class Access {
        Read,       // an existing file, for reading
        ReadWrite,  // an existing file, for reading and writing in place
        CreateNew,  // a file that must not exist yet, for writing
    };

    // How a write ended: `Written` bytes reached the file before it stopped
    // (all of them on success); `Reason` is the system's reason otherwise.
    struct WriteResult {
        std::size_t Written = 0;
        std::string Reason;
        [[nodiscard]] bool ok() const { return Reason.empty(); }
    };

    DataFile() = default;
    ~DataFile();
    DataFile(DataFile&& other) noexcept;
    DataFile& operator=(DataFile&& other) noexcept;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Opens `path`. No lock is taken: other programs may read and write the
    // file at the same time. On failure the result is closed and `why` (when
    // given) receives a text such as "PLDATA1.S16 is not a regular file".
    [[nodiscard]] static DataFile open(const std::filesystem::path& path, Access access, std::string* why = nullptr);

    [[nodiscard]] bool isOpen() const { return handle_ >= 0; }
    // The file's size now; nothing when it cannot be queried.
    [[nodiscard]] std::optional<std::int64_t> size() const;

    // Reads up to into.size() bytes at `offset`: the count read (fewer only
    // at the end of the file), or nothing on an error.
    [[nodiscard]] std::optional<std::size_t> readAt(std::int64_t offset, std::span<std::uint8_t> into) const;
    // Reads exactly into.size() bytes at `offset`.
    [[nodiscard]] bool readExactly(std::int64_t offset, std::span<std::uint8_t> into) const;

    // Writes all of `from` at `offset`, going on after short writes until
    // every byte is written or the system refuses.
    [[nodiscard]] WriteResult writeAt(std::int64_t offset, std::span<const std::uint8_t> from);

    // True while `path` names this very file: false once it was removed,
    // or another file was put in its place, since it was opened.
    [[nodiscard]] bool isAt(const std::filesystem::path& path) const;

    // Closes the file; the system's reason when closing reported an error
    // (a write that did not reach the disk), empty otherwise.
    [[nodiscard]] std::string close();

private:
    explicit DataFile(int handle) : handle_(handle) {}
    int handle_ = -1;
};

// How replacing a block of a file ended.
struct BlockWrite {
    bool Ok = false;
    // When not Ok: how many bytes of the new block were left in the file
    // (0: the file is as it was, either because nothing was written or
    // because the bytes written were put back) and the reason.
    std::size_t LeftWritten = 0;
    std::string Reason;
    explicit operator bool() const { return Ok; }
};

// Writes `block` at `offset` over `previous`, the bytes that lay there
// before (the same size). A write that stops part way is undone by writing
// the replaced bytes back, so that on failure the file is as it was unless
// that too fails (see LeftWritten).
[[nodiscard]] BlockWrite replaceBlock(DataFile& file, std::int64_t offset, std::span<const std::uint8_t> block,
                                      std::span<const std::uint8_t> previous);

// A failed BlockWrite of `size` bytes at `offset` of `fileName` as a
// sentence: why it failed and what the file holds now.
[[nodiscard]] std::string describeFailedWrite(const std::string& fileName, std::int64_t offset, std::size_t size,
                                              const BlockWrite& write);

}  // namespace velmora
