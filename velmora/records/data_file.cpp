// DataFile over the suite's common data-file layer, which opens the file,
// checks that it is a regular file, and reads, writes and closes it through
// the system's handle on every platform.

#include "records/data_file.hpp"

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

// Callers may pass no `why`; the text is then dropped.
void tell(std::string* why, std::string text) {
    if (why != nullptr) *why = std::move(text);
}

}  // namespace

// A destructor cannot report a failed close, so the reason is lost here. Call close() first after
// writing if it matters.
DataFile::~DataFile() { (void)datafile::closeDataHandle(handle_); }

// The source is left at -1, which isOpen() reads as closed, so just one object owns the handle.
DataFile::DataFile(DataFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

DataFile& DataFile::operator=(DataFile&& other) noexcept {
    // Without this test, moving an object onto itself would close its own handle and then keep the
    // dead number.
    if (this != &other) {
        (void)datafile::closeDataHandle(handle_);
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

DataFile DataFile::open(const std::filesystem::path& path, Access access, std::string* why) {
    // Messages carry the last path component only: "saves/PLDATA1.S16" is reported as
    // "PLDATA1.S16".
    const std::string name = path.filename().string();
    if (path.empty()) {
        tell(why, "no file name");
        return DataFile();
    }
    datafile::OpenedHandle opened = datafile::openDataHandle(path.string(), access);
    if (!opened) {
        const char* verb = access == Access::CreateNew ? "cannot create " : "cannot open ";
        tell(why, opened.notRegular ? name + " is not a regular file" : verb + name + ": " + opened.problem);
        return DataFile();
    }
    // release() passes ownership of the handle to the new DataFile, which closes it from then on.
    return DataFile(opened.release());
}

std::optional<std::int64_t> DataFile::size() const {
    if (handle_ < 0) return std::nullopt;
    const auto bytes = datafile::sizeOfHandle(handle_);
    if (!bytes) return std::nullopt;
    return static_cast<std::int64_t>(*bytes);
}

std::optional<std::size_t> DataFile::readAt(std::int64_t offset, std::span<std::uint8_t> into) const {
    // The sign is tested before the cast below, where -1 would turn into a huge unsigned offset.
    if (handle_ < 0 || offset < 0) return std::nullopt;
    return datafile::readAtHandle(handle_, static_cast<std::uint64_t>(offset), into);
}

bool DataFile::readExactly(std::int64_t offset, std::span<std::uint8_t> into) const {
    const auto n = readAt(offset, into);
    // Asking for 100 bytes at offset 950 of a 1000-byte file reads 50 and gives false; `into` may
    // have been partly overwritten by then.
    return n && *n == into.size();
}

DataFile::WriteResult DataFile::writeAt(std::int64_t offset, std::span<const std::uint8_t> from) {
    WriteResult result;
    if (handle_ < 0 || offset < 0) {
        result.Reason = "the file is not open";
        // Written stays 0, so replaceBlock reports an untouched file after this refusal.
        return result;
    }
    const datafile::HandleWrite written = datafile::writeAtHandle(handle_, static_cast<std::uint64_t>(offset), from);
    result.Written = written.written;
    result.Reason = written.problem;
    return result;
}

bool DataFile::isAt(const std::filesystem::path& path) const { return datafile::handleIsAt(handle_, path.string()); }

// The member becomes -1 before the close is tried, so the object counts as closed even when an
// error text comes back.
std::string DataFile::close() { return datafile::closeDataHandle(std::exchange(handle_, -1)); }

BlockWrite replaceBlock(DataFile& file, std::int64_t offset, std::span<const std::uint8_t> block,
                        std::span<const std::uint8_t> previous) {
    const DataFile::WriteResult written = file.writeAt(offset, block);
    if (written.ok()) return {true, 0, {}};
    BlockWrite failed{false, written.Written, written.Reason};
    if (written.Written == 0) return failed;
    // Put back the bytes that were replaced; they lay in the file a moment
    // ago, so this write normally goes through where the new one stopped.
    const std::size_t back = std::min(written.Written, previous.size());
    // If 40 of 100 bytes were written, the first 40 old bytes go back. Success sets LeftWritten to
    // 0 but Ok stays false, as the new block is not in the file. If this write fails too,
    // LeftWritten stays 40.
    if (file.writeAt(offset, previous.first(back)).ok()) failed.LeftWritten = 0;
    return failed;
}

// Expects a write that failed; LeftWritten picks between the two endings, and offset and size
// appear only when new bytes remain in the file.
std::string describeFailedWrite(const std::string& fileName, std::int64_t offset, std::size_t size,
                                const BlockWrite& write) {
    std::string text = "cannot write " + fileName + " (" + write.Reason + ")";
    if (write.LeftWritten == 0) return text + "; the file was left as it was";
    return text + "; only the first " + std::to_string(write.LeftWritten) + " of the " + std::to_string(size) +
           " bytes at offset " + std::to_string(offset) +
           " were written and could not be put back: that record now holds part new, part old values";
}

}  // namespace velmora
