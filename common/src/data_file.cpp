#include "common/data_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace datafile {

namespace fs = std::filesystem;

namespace {

std::string kindOf(fs::file_type type) {
    switch (type) {
        case fs::file_type::regular:
        case fs::file_type::not_found:
        case fs::file_type::none: return {};
        case fs::file_type::directory: return "a folder";
        case fs::file_type::fifo: return "a FIFO (named pipe)";
        case fs::file_type::character: return "a character device";
        case fs::file_type::block: return "a block device";
        case fs::file_type::socket: return "a socket";
        default: break;
    }
    return "a special file";
}

std::string systemReason(int error) { return std::strerror(error); }

// A name for the new file beside `name` that no one else uses: hidden, and
// random so that two writers never pick the same one.
std::string temporaryName(const std::string& name) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::string suffix;
    for (int i = 0; i < 12; ++i) suffix += kDigits[random() % 16];
    return "." + name + ".new-" + suffix;
}

constexpr std::size_t kReadChunk = 64 * 1024;

#ifdef _WIN32

Opened platformOpen(const std::string& path, Access access) {
    // Windows has no FIFOs in the file system; a device or a pipe is told by
    // the kind of its handle.
    const int flags = (access == Access::Read ? _O_RDONLY : _O_RDWR) | _O_BINARY | _O_NOINHERIT;
    const int fd = ::_wopen(fs::path(path).wstring().c_str(), flags);
    if (fd < 0) return {nullptr, systemReason(errno)};
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::_close(fd);
        return {nullptr, notRegularProblem("a special file")};
    }
    std::FILE* file = ::_fdopen(fd, access == Access::Read ? "rb" : "r+b");
    if (file == nullptr) {
        const int error = errno;
        ::_close(fd);
        return {nullptr, systemReason(error)};
    }
    return {File(file), {}};
}

std::optional<std::uint64_t> platformSize(std::FILE* file) {
    struct _stat64 status {};
    if (::_fstat64(::_fileno(file), &status) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

std::string platformReplace(const fs::path& target, std::span<const std::uint8_t> content) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = folder / temporaryName(target.filename().string());
        fd = ::_wopen(temporary.wstring().c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                      _S_IREAD | _S_IWRITE);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return "the new file cannot be made beside it: " + systemReason(errno);
    const auto fail = [&](const std::string& reason) {
        if (fd >= 0) ::_close(fd);
        ::_wunlink(temporary.wstring().c_str());
        return reason;
    };
    std::size_t written = 0;
    while (written < content.size()) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(content.size() - written, 1u << 30));
        const int n = ::_write(fd, content.data() + written, chunk);
        if (n <= 0) {
            return fail("writing the new file failed after " + std::to_string(written) + " of " +
                        std::to_string(content.size()) + " bytes (" + systemReason(errno) + ")");
        }
        written += static_cast<std::size_t>(n);
    }
    // _commit asks FlushFileBuffers to put the bytes on the disk.
    if (::_commit(fd) != 0) return fail("syncing the new file to the disk failed (" + systemReason(errno) + ")");
    const int closed = ::_close(fd);
    fd = -1;
    if (closed != 0) return fail("closing the new file failed (" + systemReason(errno) + ")");
    if (!::MoveFileExW(temporary.wstring().c_str(), target.wstring().c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return fail("the new file cannot take the old one's place (Windows error " +
                    std::to_string(::GetLastError()) + ")");
    }
    return {};
}

#else

std::string kindOfMode(mode_t mode) {
    if (S_ISDIR(mode)) return kindOf(fs::file_type::directory);
    if (S_ISFIFO(mode)) return kindOf(fs::file_type::fifo);
    if (S_ISCHR(mode)) return kindOf(fs::file_type::character);
    if (S_ISBLK(mode)) return kindOf(fs::file_type::block);
    if (S_ISSOCK(mode)) return kindOf(fs::file_type::socket);
    return kindOf(fs::file_type::unknown);
}

Opened platformOpen(const std::string& path, Access access) {
    // O_NONBLOCK: should the path have become a FIFO since it was checked,
    // opening it does not wait for a writer; the check through the handle
    // then refuses it.
    const int flags = (access == Access::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return {nullptr, systemReason(errno)};
    const auto refuse = [fd](std::string reason) {
        ::close(fd);
        return Opened{nullptr, std::move(reason)};
    };
    struct stat status {};
    if (::fstat(fd, &status) != 0) return refuse(systemReason(errno));
    if (!S_ISREG(status.st_mode)) return refuse(notRegularProblem(kindOfMode(status.st_mode)));
    // Reads and writes of a regular file wait for the disk as usual.
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) return refuse(systemReason(errno));
    std::FILE* file = ::fdopen(fd, access == Access::Read ? "rb" : "r+b");
    if (file == nullptr) return refuse(systemReason(errno));
    return {File(file), {}};
}

std::optional<std::uint64_t> platformSize(std::FILE* file) {
    struct stat status {};
    if (::fstat(::fileno(file), &status) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

// Makes the rename itself last: the folder's entry is synced too. Not every
// file system syncs a folder; the new file is in place either way.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    ::close(fd);
}

std::string platformReplace(const fs::path& target, std::span<const std::uint8_t> content) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    struct stat old {};
    const bool hadOld = ::stat(target.c_str(), &old) == 0;

    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = folder / temporaryName(target.filename().string());
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return "the new file cannot be made beside it (" + systemReason(errno) + ")";
    const auto fail = [&](const std::string& reason) {
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return reason;
    };
    if (hadOld && ::fchmod(fd, old.st_mode & 07777) != 0) {
        return fail("the new file cannot take the old one's permissions (" + systemReason(errno) + ")");
    }
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            return fail("writing the new file failed after " + std::to_string(written) + " of " +
                        std::to_string(content.size()) + " bytes (" + systemReason(n < 0 ? errno : ENOSPC) + ")");
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("syncing the new file to the disk failed (" + systemReason(errno) + ")");
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return fail("closing the new file failed (" + systemReason(errno) + ")");
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        return fail("the new file cannot take the old one's place (" + systemReason(errno) + ")");
    }
    syncFolder(folder);
    return {};
}

#endif

}  // namespace

std::string specialFileKind(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) return {};
    return kindOf(status.type());
}

std::string notRegularProblem(const std::string& kind) { return "it is " + kind + ", not a regular file"; }

Opened openDataFile(const std::string& path, Access access) {
    if (path.empty()) return {nullptr, "no file name was given"};
    // Checked before opening: opening a device may already act on it.
    if (const std::string kind = specialFileKind(path); !kind.empty()) return {nullptr, notRegularProblem(kind)};
    Opened opened = platformOpen(path, access);
    // Unbuffered, so that each write reaches the system when it is made and
    // no refused bytes wait in a buffer to be written at close.
    if (opened && access == Access::ReadWrite) std::setvbuf(opened.file.get(), nullptr, _IONBF, 0);
    return opened;
}

std::optional<std::uint64_t> sizeOf(std::FILE* file) { return platformSize(file); }

std::optional<Bytes> readAll(std::FILE* file) {
    if (std::fseek(file, 0, SEEK_SET) != 0) return std::nullopt;
    Bytes bytes;
    std::size_t got = 0;
    do {
        bytes.resize(bytes.size() + kReadChunk);
        got = std::fread(bytes.data() + bytes.size() - kReadChunk, 1, kReadChunk, file);
        bytes.resize(bytes.size() - kReadChunk + got);
    } while (got == kReadChunk);
    if (std::ferror(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0) return std::nullopt;
    return bytes;
}

WholeFile readWholeFile(const std::string& path) {
    Opened opened = openDataFile(path, Access::Read);
    if (!opened) return {std::nullopt, std::move(opened.problem)};
    errno = 0;
    auto bytes = readAll(opened.file.get());
    if (!bytes) return {std::nullopt, "reading failed" + (errno != 0 ? " (" + systemReason(errno) + ")" : std::string())};
    return {std::move(bytes), {}};
}

std::string replaceFile(const std::string& path, std::span<const std::uint8_t> content) {
    if (path.empty()) return "no file name was given";
    if (const std::string kind = specialFileKind(path); !kind.empty()) return notRegularProblem(kind);
    return platformReplace(fs::path(path), content);
}

bool FileBuf::close() {
    if (!file_) return true;
    return std::fclose(file_.release()) == 0;
}

FileBuf::int_type FileBuf::underflow() {
    if (!file_) return traits_type::eof();
    lastWasRead_ = true;
    const int c = std::fgetc(file_.get());
    if (c == EOF) return traits_type::eof();
    // Looked at, not taken: the next uflow or read takes it.
    std::ungetc(c, file_.get());
    return c;
}

FileBuf::int_type FileBuf::uflow() {
    if (!file_) return traits_type::eof();
    lastWasRead_ = true;
    const int c = std::fgetc(file_.get());
    return c == EOF ? traits_type::eof() : c;
}

std::streamsize FileBuf::xsgetn(char* buffer, std::streamsize count) {
    if (!file_ || count <= 0) return 0;
    lastWasRead_ = true;
    return static_cast<std::streamsize>(std::fread(buffer, 1, static_cast<std::size_t>(count), file_.get()));
}

void FileBuf::beforeWrite() {
    if (lastWasRead_) (void)std::fseek(file_.get(), 0, SEEK_CUR);
    lastWasRead_ = false;
}

FileBuf::int_type FileBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize FileBuf::xsputn(const char* bytes, std::streamsize count) {
    if (!file_ || count <= 0) return 0;
    beforeWrite();
    const std::size_t written = std::fwrite(bytes, 1, static_cast<std::size_t>(count), file_.get());
    // A buffered file is emptied at once; bytes it cannot hand on count as
    // not written.
    if (std::fflush(file_.get()) != 0) return 0;
    return static_cast<std::streamsize>(written);
}

FileBuf::pos_type FileBuf::seekoff(off_type offset, std::ios_base::seekdir dir, std::ios_base::openmode) {
    if (!file_) return pos_type(off_type(-1));
    const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    lastWasRead_ = false;
    if (std::fseek(file_.get(), static_cast<long>(offset), whence) != 0) return pos_type(off_type(-1));
    const long position = std::ftell(file_.get());
    return position < 0 ? pos_type(off_type(-1)) : pos_type(off_type(position));
}

FileBuf::pos_type FileBuf::seekpos(pos_type position, std::ios_base::openmode which) {
    return seekoff(off_type(position), std::ios_base::beg, which);
}

int FileBuf::sync() { return file_ && std::fflush(file_.get()) != 0 ? -1 : 0; }

bool FileStream::close() {
    const bool closed = buf_.close();
    if (!closed) setstate(std::ios_base::failbit);
    return closed;
}

}  // namespace datafile
