#include "common/data_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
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

OpenedHandle refusal(bool notRegular, std::string problem) {
    OpenedHandle refused;
    refused.notRegular = notRegular;
    refused.problem = std::move(problem);
    return refused;
}

OpenedHandle openedHandle(int handle) {
    OpenedHandle result;
    result.handle = handle;
    return result;
}

#ifdef _WIN32

// The C runtime's reason for the commonest refusals, so that they read as
// on other systems ("No such file or directory"); others by their number.
std::string openReason(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: return systemReason(ENOENT);
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return systemReason(EACCES);
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return systemReason(EEXIST);
        default: break;
    }
    return "Windows error " + std::to_string(error);
}

OpenedHandle platformOpenHandle(const std::string& path, Access access) {
    // Other programs may read, write, rename and remove the file while it
    // is open, as on other systems. The handle is not inherited.
    // A read-only file is refused for writing as Windows refuses it, also
    // to an administrator, and under Wine to root, whom the system's own
    // permission bits would let through.
    const std::wstring name = fs::path(path).wstring();
    if (access == Access::ReadWrite) {
        const DWORD attributes = ::GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            return refusal(false, systemReason(EACCES));
        }
    }
    const DWORD wanted = access == Access::Read        ? GENERIC_READ
                         : access == Access::ReadWrite ? GENERIC_READ | GENERIC_WRITE
                                                       : GENERIC_WRITE;
    const HANDLE file = ::CreateFileW(name.c_str(), wanted,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      access == Access::CreateNew ? CREATE_NEW : OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return refusal(false, openReason(::GetLastError()));
    // Windows has no FIFOs in the file system; a device or a pipe is told by
    // the kind of its handle.
    if (::GetFileType(file) != FILE_TYPE_DISK) {
        ::CloseHandle(file);
        return refusal(true, notRegularProblem(kindOf(fs::file_type::unknown)));
    }
    const int flags = access == Access::Read ? _O_RDONLY : access == Access::ReadWrite ? _O_RDWR : _O_WRONLY;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), flags | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(file);
        return refusal(false, systemReason(errno));
    }
    return openedHandle(fd);
}

void closeHandle(int handle) { ::_close(handle); }

std::FILE* fileOnHandle(int handle, const char* mode) { return ::_fdopen(handle, mode); }

int handleOfFile(std::FILE* file) { return ::_fileno(file); }

std::optional<std::uint64_t> platformSize(int handle) {
    struct _stat64 status {};
    if (::_fstat64(handle, &status) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

HANDLE systemHandle(int handle) { return reinterpret_cast<HANDLE>(::_get_osfhandle(handle)); }

std::string windowsReason(DWORD error) { return "Windows error " + std::to_string(error); }

// Reads and writes at an offset through an OVERLAPPED record, which the
// system takes as the place of the transfer.
OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return place;
}

constexpr std::size_t kMostPerCall = 1u << 30;

std::optional<std::size_t> platformReadAt(int handle, std::uint64_t offset, std::span<std::uint8_t> into) {
    const HANDLE file = systemHandle(handle);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::size_t done = 0;
    while (done < into.size()) {
        OVERLAPPED place = at(offset + done);
        DWORD got = 0;
        const auto chunk = static_cast<DWORD>(std::min(into.size() - done, kMostPerCall));
        if (!::ReadFile(file, into.data() + done, chunk, &got, &place)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            return std::nullopt;
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

HandleWrite platformWriteAt(int handle, std::uint64_t offset, std::span<const std::uint8_t> from) {
    HandleWrite result;
    const HANDLE file = systemHandle(handle);
    if (file == INVALID_HANDLE_VALUE) return {0, "the file is not open"};
    while (result.written < from.size()) {
        OVERLAPPED place = at(offset + result.written);
        DWORD put = 0;
        const auto chunk = static_cast<DWORD>(std::min(from.size() - result.written, kMostPerCall));
        if (!::WriteFile(file, from.data() + result.written, chunk, &put, &place)) {
            result.problem = windowsReason(::GetLastError());
            return result;
        }
        if (put == 0) {
            result.problem = "the system wrote nothing";
            return result;
        }
        result.written += put;
    }
    return result;
}

// A file is told by its volume's serial number and its index on the volume.
std::optional<std::pair<DWORD, std::uint64_t>> identityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (file == INVALID_HANDLE_VALUE || !::GetFileInformationByHandle(file, &info)) return std::nullopt;
    return std::make_pair(info.dwVolumeSerialNumber,
                          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
}

bool platformIsAt(int handle, const std::string& path) {
    const auto opened = identityOf(systemHandle(handle));
    if (!opened) return false;
    // A file removed while it is open keeps its name until the last handle
    // closes; it is only marked for deletion.
    FILE_STANDARD_INFO standard{};
    if (!::GetFileInformationByHandleEx(systemHandle(handle), FileStandardInfo, &standard, sizeof standard) ||
        standard.DeletePending) {
        return false;
    }
    // Opened for no access at all: only to ask which file the name leads to.
    const HANDLE named = ::CreateFileW(fs::path(path).wstring().c_str(), 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) return false;
    const auto found = identityOf(named);
    ::CloseHandle(named);
    return found && *found == *opened;
}

std::string platformClose(int handle) { return ::_close(handle) == 0 ? std::string() : systemReason(errno); }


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

int openFlags(Access access) {
    // O_NONBLOCK: should the path have become a FIFO or a device since it
    // was checked, opening it does not wait; the check through the handle
    // then refuses it.
    const int common = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    switch (access) {
        case Access::Read: return O_RDONLY | common;
        case Access::ReadWrite: return O_RDWR | common;
        case Access::CreateNew: return O_WRONLY | O_CREAT | O_EXCL | common;
    }
    return O_RDONLY | common;
}

OpenedHandle platformOpenHandle(const std::string& path, Access access) {
    const int fd = ::open(path.c_str(), openFlags(access), 0666);
    if (fd < 0) {
        const int error = errno;
        // "No such device or address" comes from a socket, or a device
        // without its driver, put in the checked place since the check.
        if (error == ENXIO) {
            const std::string kind = specialFileKind(path);
            return refusal(true, notRegularProblem(kind.empty() ? kindOf(fs::file_type::unknown) : kind));
        }
        return refusal(false, systemReason(error));
    }
    const auto refuse = [fd](bool notRegular, std::string reason) {
        ::close(fd);
        return refusal(notRegular, std::move(reason));
    };
    struct stat status {};
    if (::fstat(fd, &status) != 0) return refuse(false, systemReason(errno));
    if (!S_ISREG(status.st_mode)) return refuse(true, notRegularProblem(kindOfMode(status.st_mode)));
    // Reads and writes of a regular file wait for the disk as usual.
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (fileFlags < 0 || ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0) return refuse(false, systemReason(errno));
    return openedHandle(fd);
}

void closeHandle(int handle) { ::close(handle); }

std::FILE* fileOnHandle(int handle, const char* mode) { return ::fdopen(handle, mode); }

int handleOfFile(std::FILE* file) { return ::fileno(file); }

std::optional<std::uint64_t> platformSize(int handle) {
    struct stat status {};
    if (::fstat(handle, &status) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

std::optional<std::size_t> platformReadAt(int handle, std::uint64_t offset, std::span<std::uint8_t> into) {
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t n = ::pread(handle, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

HandleWrite platformWriteAt(int handle, std::uint64_t offset, std::span<const std::uint8_t> from) {
    HandleWrite result;
    while (result.written < from.size()) {
        const ssize_t n = ::pwrite(handle, from.data() + result.written, from.size() - result.written,
                                   static_cast<off_t>(offset + result.written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            result.problem = n < 0 ? systemReason(errno) : "the system wrote nothing";
            return result;
        }
        result.written += static_cast<std::size_t>(n);
    }
    return result;
}

bool platformIsAt(int handle, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(handle, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

std::string platformClose(int handle) {
    const int result = ::close(handle);
    return result == 0 || errno == EINTR ? std::string() : systemReason(errno);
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

OpenedHandle::~OpenedHandle() {
    if (handle >= 0) closeHandle(handle);
}

OpenedHandle::OpenedHandle(OpenedHandle&& other) noexcept
    : handle(std::exchange(other.handle, -1)), notRegular(other.notRegular), problem(std::move(other.problem)) {}

int OpenedHandle::release() { return std::exchange(handle, -1); }

OpenedHandle openDataHandle(const std::string& path, Access access) {
    if (path.empty()) return refusal(false, "no file name was given");
    // Checked before opening: opening a device may already act on it. A new
    // file is made exclusively, which opens nothing that is there already.
    if (access != Access::CreateNew) {
        const std::string kind = specialFileKind(path);
        if (!kind.empty()) return refusal(true, notRegularProblem(kind));
    }
    return platformOpenHandle(path, access);
}

Opened openDataFile(const std::string& path, Access access) {
    OpenedHandle handle = openDataHandle(path, access);
    if (!handle) return {nullptr, std::move(handle.problem)};
    const char* mode = access == Access::Read ? "rb" : access == Access::ReadWrite ? "r+b" : "wb";
    std::FILE* file = fileOnHandle(handle.handle, mode);
    if (file == nullptr) return {nullptr, systemReason(errno)};
    (void)handle.release();  // the file closes it now
    // Unbuffered, so that each write reaches the system when it is made and
    // no refused bytes wait in a buffer to be written at close.
    if (access != Access::Read) std::setvbuf(file, nullptr, _IONBF, 0);
    return {File(file), {}};
}

std::optional<std::uint64_t> sizeOf(std::FILE* file) { return platformSize(handleOfFile(file)); }

std::optional<std::uint64_t> sizeOfHandle(int handle) { return platformSize(handle); }

std::optional<std::size_t> readAtHandle(int handle, std::uint64_t offset, std::span<std::uint8_t> into) {
    if (handle < 0) return std::nullopt;
    return platformReadAt(handle, offset, into);
}

HandleWrite writeAtHandle(int handle, std::uint64_t offset, std::span<const std::uint8_t> from) {
    if (handle < 0) return {0, "the file is not open"};
    return platformWriteAt(handle, offset, from);
}

bool handleIsAt(int handle, const std::string& path) { return handle >= 0 && platformIsAt(handle, path); }

std::string closeDataHandle(int handle) { return handle < 0 ? std::string() : platformClose(handle); }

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
