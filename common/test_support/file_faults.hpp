#pragma once
// Test helpers that make the file system fail on purpose: special files in
// a file's place, writes refused from a given offset on (a write that
// crosses it stops part way, as on a failing disk), a small file system
// that fills up, and a guard that ends a test that would wait for ever.

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace testsupport {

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

// Puts a FIFO at `path` (replacing a file there).
inline void makeFifo(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed for " + path.string());
}

// While it lives, this process (and every program it starts) cannot write
// to any file at or beyond byte `limit`: a write that starts below it is cut
// short there, one that starts at or beyond it fails ("File too large").
// The signal such a write raises is ignored, so the write merely fails.
class WriteLimit {
public:
    explicit WriteLimit(std::uint64_t limit) {
        if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) throw std::runtime_error("getrlimit failed");
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        if (::sigaction(SIGXFSZ, &ignore, &savedAction_) != 0) throw std::runtime_error("sigaction failed");
        rlimit lowered = saved_;
        lowered.rlim_cur = static_cast<rlim_t>(limit);
        if (::setrlimit(RLIMIT_FSIZE, &lowered) != 0) throw std::runtime_error("setrlimit failed");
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

// A tmpfs of `kilobytes` mounted on a temporary folder, for a disk that is
// full. Mounting needs root: check mounted() and skip the test otherwise.
class SmallDisk {
public:
    explicit SmallDisk(unsigned kilobytes) {
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    [[nodiscard]] bool mounted() const { return mounted_; }
    [[nodiscard]] const std::filesystem::path& path() const { return dir_.path(); }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return dir_.path() / name; }

    // Takes every byte still free with a filler file, so that the next write
    // that needs space fails with "No space left on device".
    void fill() const {
        const int fd = ::open((dir_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error("cannot create the filler file");
        const std::vector<char> block(4096, 'f');
        for (std::size_t size = block.size(); size > 0; size /= 2)
            while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
            }
        ::close(fd);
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
    TempDir dir_;
    bool mounted_ = false;
};

}  // namespace testsupport
