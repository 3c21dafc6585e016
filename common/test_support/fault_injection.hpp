#pragma once
// Test helpers that make writing fail the way disks and streams fail:
//
// - FailingBuffer: a stream over bytes in memory that takes a given number
//   of writes and refuses every later one;
// - WriteLimit: while it lives the system refuses every write of this
//   process, and of the programs it starts, that reaches a given offset of
//   any file, so a command's write fails part way ("File too large");
// - SmallDisk: a tiny file system that fills up ("No space left on
//   device"); it can only be made by root, so tests skip without it;
// - makeFifo: a FIFO (named pipe), which no program may wait on for ever.

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "temp_dir.hpp"

namespace testsupport {

class FailingBuffer : public std::stringbuf {
public:
    // Reads `bytes`; takes the first `acceptedWrites` writes (one call of
    // write or put each) and refuses all later ones.
    FailingBuffer(const std::string& bytes, std::size_t acceptedWrites)
        : std::stringbuf(bytes, std::ios::in | std::ios::out | std::ios::binary), accepted_(acceptedWrites) {}

    [[nodiscard]] std::size_t writesTaken() const { return taken_; }

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        if (taken_ >= accepted_) return 0;
        ++taken_;
        inWrite_ = true;
        const std::streamsize put = std::stringbuf::xsputn(bytes, count);
        inWrite_ = false;
        return put;
    }
    int_type overflow(int_type c) override {
        if (!inWrite_) {
            if (taken_ >= accepted_) return traits_type::eof();
            ++taken_;
        }
        return std::stringbuf::overflow(c);
    }

private:
    std::size_t accepted_;
    std::size_t taken_ = 0;
    bool inWrite_ = false;
};

class WriteLimit {
public:
    explicit WriteLimit(std::uint64_t firstRefusedOffset) {
        // Past the limit the system would also send SIGXFSZ, which ends a
        // program; ignored, the write fails instead. Programs started from
        // here inherit both.
        oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("getrlimit failed");
        rlimit limit = saved_;
        limit.rlim_cur = static_cast<rlim_t>(firstRefusedOffset);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
    }
    ~WriteLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldHandler_);
    }
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;

private:
    rlimit saved_{};
    sighandler_t oldHandler_ = SIG_DFL;
};

class SmallDisk {
public:
    // A tmpfs of `bytes` bytes on a new folder, or null when mounting is not
    // permitted here.
    static std::unique_ptr<SmallDisk> mount(std::size_t bytes) {
        auto disk = std::unique_ptr<SmallDisk>(new SmallDisk);
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", disk->dir_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) return nullptr;
        disk->mounted_ = true;
        return disk;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return dir_.path(); }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }

    // Fills the disk with a file `name` until the system refuses more bytes.
    void fill(const std::string& name) const {
        std::FILE* f = std::fopen((dir_ / name).c_str(), "wb");
        if (f == nullptr) throw std::runtime_error("cannot make the filler file");
        const std::string block(512, 'F');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
        }
        std::fclose(f);
    }

private:
    SmallDisk() = default;
    TempDir dir_;  // destroyed after the unmount
    bool mounted_ = false;
};

inline void makeFifo(const std::filesystem::path& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed for " + path.string());
}

}  // namespace testsupport
