#pragma once
// The POSIX system faults of fault_injection.hpp: a write limit
// (RLIMIT_FSIZE), a tiny tmpfs, FIFOs, and an alarm that ends a hung test.

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace testsupport {

// While it lives, this process (and every program it starts) cannot write
// to any file at or beyond byte `firstRefusedOffset`: a write that starts
// below it is cut short there, one that starts at or beyond it fails.
class WriteLimit {
public:
    explicit WriteLimit(std::uint64_t firstRefusedOffset) {
        if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("getrlimit failed");
        // Past the limit the system would also send SIGXFSZ, which ends a
        // program; ignored, the write fails instead. Programs started from
        // here inherit both.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        if (::sigaction(SIGXFSZ, &ignore, &savedAction_) != 0) throw std::runtime_error("sigaction failed");
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(firstRefusedOffset);
        if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) {
            ::sigaction(SIGXFSZ, &savedAction_, nullptr);
            throw std::runtime_error("setrlimit failed");
        }
    }
    ~WriteLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::sigaction(SIGXFSZ, &savedAction_, nullptr);
    }
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;

private:
    rlimit saved_{};
    struct sigaction savedAction_ {};
};

class SmallDisk {
public:
    // A tmpfs of `bytes` bytes on a new folder, or null when mounting is not
    // permitted here (it needs root): the test then skips.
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

    // Takes every byte still free with a file `name`, so that the next write
    // that needs space fails: blocks are written until one is refused, then
    // ever smaller ones down to a single byte.
    void fill(const std::string& name) const {
        const int fd = ::open((dir_ / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error("cannot make the filler file");
        const std::vector<char> block(4096, 'F');
        for (std::size_t size = block.size(); size > 0; size /= 2)
            while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        ::close(fd);
    }

    // Mounts the disk again for reading only, as read-only media are: even
    // root cannot write to it then. False when the system refuses.
    [[nodiscard]] bool makeReadOnly() const {
        return ::mount(nullptr, dir_.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // True when not even one byte more fits in a new file.
    [[nodiscard]] bool full() const {
        const std::filesystem::path probe = dir_ / "probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool refused = fd < 0 || ::write(fd, "x", 1) != 1;
        if (fd >= 0) ::close(fd);
        std::error_code ec;
        std::filesystem::remove(probe, ec);
        return refused;
    }

private:
    SmallDisk() = default;
    TempDir dir_;  // destroyed after the unmount
    bool mounted_ = false;
};

// Puts a FIFO at `path`, replacing a file there.
inline void makeFifo(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed for " + path.string());
}

// Ends the whole test program (SIGALRM) when the scope is not left within
// `seconds`: a read that blocks on a FIFO fails the test instead of
// hanging it.
class HangGuard {
public:
    explicit HangGuard(unsigned seconds = 20) { ::alarm(seconds); }
    ~HangGuard() { ::alarm(0); }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

}  // namespace testsupport
