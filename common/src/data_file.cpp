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


// The new file of a replacement: made under a hidden random name beside the
// file it replaces, never opening anything that is there already.
struct NewFile {
    int fd = -1;
    fs::path named;  // its name while it is being written
};

NewFile platformCreateNew(const fs::path& folder, const fs::path& target, std::string& problem) {
    NewFile made;
    for (int attempt = 0; attempt < 16 && made.fd < 0; ++attempt) {
        made.named = folder / temporaryName(target.filename().string());
        made.fd = ::_wopen(made.named.wstring().c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                           _S_IREAD | _S_IWRITE);
        if (made.fd < 0 && errno != EEXIST) break;
    }
    if (made.fd < 0) problem = "the new file cannot be made beside it (" + systemReason(errno) + ")";
    return made;
}

std::optional<long long> platformWrite(int fd, std::span<const std::uint8_t> bytes) {
    const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const int n = ::_write(fd, bytes.data(), chunk);
    if (n < 0) return std::nullopt;
    return n;
}

// _commit asks FlushFileBuffers to put the bytes on the disk.
bool platformSync(int fd) { return ::_commit(fd) == 0; }

// The new file takes the name it is written under; nothing to do here.
std::string platformName(NewFile&, const fs::path&, const fs::path&) { return {}; }

std::string platformPutInPlace(const fs::path& from, const fs::path& target, bool synced) {
    if (!::MoveFileExW(from.wstring().c_str(), target.wstring().c_str(),
                       MOVEFILE_REPLACE_EXISTING | (synced ? MOVEFILE_WRITE_THROUGH : 0))) {
        return "the new file cannot take the old one's place (Windows error " + std::to_string(::GetLastError()) + ")";
    }
    return {};
}

void platformRemoveNamed(const fs::path& named) { ::_wunlink(named.wstring().c_str()); }

// Windows keeps no permission bits that a new file would lose.
std::string platformKeepMode(int, const fs::path&) { return {}; }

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

// The new file of a replacement. Where the system can, it is made without a
// name (O_TMPFILE) and named only once it is whole, so that a program killed
// while writing leaves nothing behind; elsewhere it is made under a hidden
// random name beside the file it replaces, never opening what is there.
struct NewFile {
    int fd = -1;
    fs::path named;  // its name; empty while it has none
};

// The name the system gives an open file of this process, for linkat.
std::string procName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

NewFile platformCreateNew(const fs::path& folder, const fs::path& target, std::string& problem) {
    NewFile made;
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) == 0) {
        made.fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (made.fd >= 0) return made;
        // A file system without unnamed files, or a folder that is none: the
        // named way says why, if it fails too.
    }
#endif
    for (int attempt = 0; attempt < 16 && made.fd < 0; ++attempt) {
        made.named = folder / temporaryName(target.filename().string());
        made.fd = ::open(made.named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (made.fd < 0 && errno != EEXIST) break;
    }
    if (made.fd < 0) {
        problem = "the new file cannot be made beside it (" + systemReason(errno) + ")";
        made.named.clear();
    }
    return made;
}

std::optional<long long> platformWrite(int fd, std::span<const std::uint8_t> bytes) {
    for (;;) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        return n;
    }
}

bool platformSync(int fd) { return ::fsync(fd) == 0; }

// Gives an unnamed new file its hidden random name, made exclusively as a
// named one would be: linkat never replaces what is there already.
std::string platformName(NewFile& made, const fs::path& folder, const fs::path& target) {
    if (!made.named.empty()) return {};
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path name = folder / temporaryName(target.filename().string());
        if (::linkat(AT_FDCWD, procName(made.fd).c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            made.named = name;
            return {};
        }
        if (errno != EEXIST) break;
    }
    return "the new file cannot be named beside it (" + systemReason(errno) + ")";
}

std::string platformPutInPlace(const fs::path& from, const fs::path& target, bool synced) {
    if (::rename(from.c_str(), target.c_str()) != 0) {
        return "the new file cannot take the old one's place (" + systemReason(errno) + ")";
    }
    if (synced) syncFolder(target.has_parent_path() ? target.parent_path() : fs::path("."));
    return {};
}

void platformRemoveNamed(const fs::path& named) { ::unlink(named.c_str()); }

// A file that is replaced keeps its permissions in the new one.
std::string platformKeepMode(int fd, const fs::path& target) {
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) return {};  // a new file: the usual mode
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
        return "the new file cannot take the old one's permissions (" + systemReason(errno) + ")";
    }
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

namespace {

// The file a replacement puts its content in: `path` itself, or the file a
// link at `path` leads to. Anything that is not a regular file, and a link
// that leads to nothing, is refused.
std::optional<fs::path> destinationOf(const std::string& path, std::string& problem) {
    if (path.empty()) {
        problem = "no file name was given";
        return std::nullopt;
    }
    std::error_code ec;
    fs::path destination(path);
    const fs::file_status own = fs::symlink_status(destination, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        problem = ec.message();
        return std::nullopt;
    }
    if (fs::is_symlink(own)) {
        destination = fs::canonical(destination, ec);
        if (ec) {
            std::error_code unread;
            const fs::path leadsTo = fs::read_symlink(path, unread);
            problem = "it is a link to " + (unread ? std::string("a name that cannot be read") : leadsTo.string()) +
                      ", which " + (ec == std::errc::no_such_file_or_directory ? std::string("does not exist")
                                                                               : "cannot be followed (" + ec.message() + ")");
            return std::nullopt;
        }
    }
    if (const std::string kind = specialFileKind(destination.string()); !kind.empty()) {
        problem = notRegularProblem(kind);
        return std::nullopt;
    }
    return destination;
}

}  // namespace

struct Replacement::State {
    fs::path destination;
    fs::path folder;
    NewFile file;
    std::optional<std::uint64_t> size;
    std::uint64_t written = 0;
    bool committed = false;
    Durability durability = Durability::Synced;
};

Replacement::Replacement(const std::string& path, std::optional<std::uint64_t> size, Durability durability) {
    std::optional<fs::path> destination = destinationOf(path, problem_);
    if (!destination) return;
    auto state = std::make_unique<State>();
    state->destination = std::move(*destination);
    state->folder = state->destination.has_parent_path() ? state->destination.parent_path() : fs::path(".");
    state->size = size;
    state->durability = durability;
    state->file = platformCreateNew(state->folder, state->destination, problem_);
    if (state->file.fd < 0) return;
    state_ = std::move(state);
    if (std::string kept = platformKeepMode(state_->file.fd, state_->destination); !kept.empty()) fail(std::move(kept));
}

Replacement::~Replacement() { fail({}); }

void Replacement::fail(std::string problem) {
    if (problem_.empty()) problem_ = std::move(problem);
    if (!state_) return;
    if (state_->file.fd >= 0) (void)platformClose(state_->file.fd);
    if (!state_->committed && !state_->file.named.empty()) platformRemoveNamed(state_->file.named);
    state_.reset();
}

bool Replacement::write(std::span<const std::uint8_t> bytes) {
    if (!state_) return false;
    while (!bytes.empty()) {
        const std::optional<long long> n = platformWrite(state_->file.fd, bytes);
        if (!n || *n <= 0) {
            const int error = n ? ENOSPC : errno;
            fail("writing the new file failed after " + std::to_string(state_->written) +
                 (state_->size ? " of " + std::to_string(*state_->size) : std::string()) + " bytes (" +
                 systemReason(error) + ")");
            return false;
        }
        state_->written += static_cast<std::uint64_t>(*n);
        bytes = bytes.subspan(static_cast<std::size_t>(*n));
    }
    return true;
}

std::string Replacement::commit() {
    if (!state_) return problem_.empty() ? "the new file was already put in place" : problem_;
    const bool synced = state_->durability == Durability::Synced;
    if (synced && !platformSync(state_->file.fd)) {
        fail("syncing the new file to the disk failed (" + systemReason(errno) + ")");
        return problem_;
    }
    if (std::string named = platformName(state_->file, state_->folder, state_->destination); !named.empty()) {
        fail(std::move(named));
        return problem_;
    }
    const std::string closed = platformClose(std::exchange(state_->file.fd, -1));
    if (!closed.empty()) {
        fail("closing the new file failed (" + closed + ")");
        return problem_;
    }
    if (std::string placed = platformPutInPlace(state_->file.named, state_->destination, synced); !placed.empty()) {
        fail(std::move(placed));
        return problem_;
    }
    state_->committed = true;
    state_.reset();
    return {};
}

std::string replaceFile(const std::string& path, std::span<const std::uint8_t> content, Durability durability) {
    Replacement replacement(path, content.size(), durability);
    if (!replacement) return replacement.problem();
    if (!replacement.write(content)) return replacement.problem();
    return replacement.commit();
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
