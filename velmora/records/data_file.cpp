// POSIX file services behind DataFile. A Windows build puts CreateFileW
// (FILE_SHARE_READ | FILE_SHARE_WRITE, refusing any handle whose
// GetFileType is not FILE_TYPE_DISK), ReadFile and WriteFile with an
// OVERLAPPED offset, and GetFileInformationByHandle (volume serial number and
// file index) in the places of open, fstat, pread, pwrite and the identity
// test below.

#include "records/data_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velmora {

namespace {

std::string systemReason(int error) { return std::strerror(error); }

void tell(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
}

int openFlags(DataFile::Access access) {
    // Non-blocking, so that a FIFO or device swapped in after the check
    // cannot make the open wait; the flag is taken off again before use.
    const int common = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    switch (access) {
        case DataFile::Access::Read: return O_RDONLY | common;
        case DataFile::Access::ReadWrite: return O_RDWR | common;
        case DataFile::Access::CreateNew: return O_WRONLY | O_CREAT | O_EXCL | common;
    }
    return O_RDONLY | common;
}

}  // namespace

DataFile::~DataFile() {
    if (handle_ >= 0) ::close(handle_);
}

DataFile::DataFile(DataFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

DataFile& DataFile::operator=(DataFile&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(handle_);
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

DataFile DataFile::open(const std::filesystem::path& path, Access access, std::string* why) {
    const std::string name = path.filename().string();
    if (path.empty()) {
        tell(why, "no file name");
        return DataFile();
    }
    struct stat before {};
    if (access != Access::CreateNew) {
        if (::stat(path.c_str(), &before) != 0) {
            tell(why, "cannot open " + name + ": " + systemReason(errno));
            return DataFile();
        }
        if (!S_ISREG(before.st_mode)) {
            tell(why, name + " is not a regular file");
            return DataFile();
        }
    }
    const int handle = ::open(path.c_str(), openFlags(access), 0666);
    if (handle < 0) {
        const int error = errno;
        const char* verb = access == Access::CreateNew ? "cannot create " : "cannot open ";
        tell(why, error == ENXIO ? name + " is not a regular file" : verb + name + ": " + systemReason(error));
        return DataFile();
    }
    DataFile file(handle);
    struct stat opened {};
    if (::fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        tell(why, name + " is not a regular file");
        return DataFile();
    }
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags < 0 || ::fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        tell(why, "cannot open " + name + ": " + systemReason(errno));
        return DataFile();
    }
    return file;
}

std::optional<std::int64_t> DataFile::size() const {
    struct stat st {};
    if (handle_ < 0 || ::fstat(handle_, &st) != 0) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

std::optional<std::size_t> DataFile::readAt(std::int64_t offset, std::span<std::uint8_t> into) const {
    if (handle_ < 0 || offset < 0) return std::nullopt;
    std::size_t done = 0;
    while (done < into.size()) {
        const ssize_t n = ::pread(handle_, into.data() + done, into.size() - done,
                                  static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool DataFile::readExactly(std::int64_t offset, std::span<std::uint8_t> into) const {
    const auto n = readAt(offset, into);
    return n && *n == into.size();
}

DataFile::WriteResult DataFile::writeAt(std::int64_t offset, std::span<const std::uint8_t> from) {
    WriteResult result;
    if (handle_ < 0 || offset < 0) {
        result.Reason = "the file is not open";
        return result;
    }
    while (result.Written < from.size()) {
        const ssize_t n = ::pwrite(handle_, from.data() + result.Written, from.size() - result.Written,
                                   static_cast<off_t>(offset + static_cast<std::int64_t>(result.Written)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            result.Reason = n < 0 ? systemReason(errno) : "the system wrote nothing";
            return result;
        }
        result.Written += static_cast<std::size_t>(n);
    }
    return result;
}

bool DataFile::isAt(const std::filesystem::path& path) const {
    struct stat opened {};
    struct stat named {};
    return handle_ >= 0 && ::fstat(handle_, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

std::string DataFile::close() {
    if (handle_ < 0) return {};
    const int result = ::close(handle_);
    handle_ = -1;
    return result == 0 || errno == EINTR ? std::string() : systemReason(errno);
}

BlockWrite replaceBlock(DataFile& file, std::int64_t offset, std::span<const std::uint8_t> block,
                        std::span<const std::uint8_t> previous) {
    const DataFile::WriteResult written = file.writeAt(offset, block);
    if (written.ok()) return {true, 0, {}};
    BlockWrite failed{false, written.Written, written.Reason};
    if (written.Written == 0) return failed;
    // Put back the bytes that were replaced; they lay in the file a moment
    // ago, so this write normally goes through where the new one stopped.
    const std::size_t back = std::min(written.Written, previous.size());
    if (file.writeAt(offset, previous.first(back)).ok()) failed.LeftWritten = 0;
    return failed;
}

std::string describeFailedWrite(const std::string& fileName, std::int64_t offset, std::size_t size,
                                const BlockWrite& write) {
    std::string text = "cannot write " + fileName + " (" + write.Reason + ")";
    if (write.LeftWritten == 0) return text + "; the file was left as it was";
    return text + "; only the first " + std::to_string(write.LeftWritten) + " of the " + std::to_string(size) +
           " bytes at offset " + std::to_string(offset) +
           " were written and could not be put back: that record now holds part new, part old values";
}

}  // namespace velmora
