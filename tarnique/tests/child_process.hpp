#pragma once
// A child process started by a test, holding two pages of memory at an
// address below 4 GiB that the parent learns: the first page writable, the
// second read-only, both filled with byte i = (i * 7 + 3) mod 256. The child
// ends when the fixture is destroyed, and also when the test process dies
// (its end of the pipe closes).

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarnique::testing {

class ChildProcess {
public:
    static constexpr std::size_t kPageSize = 4096;

    ChildProcess() {
        int ready[2];
        int hold[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            std::uint64_t found = 0;
            for (std::uint64_t candidate : {0x10000000ull, 0x20000000ull, 0x30000000ull, 0x50000000ull}) {
                void* p = ::mmap(reinterpret_cast<void*>(candidate), 2 * kPageSize, PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
                if (p == reinterpret_cast<void*>(candidate)) {
                    found = candidate;
                    auto* bytes = static_cast<std::uint8_t*>(p);
                    for (std::size_t i = 0; i < 2 * kPageSize; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
                    ::mprotect(bytes + kPageSize, kPageSize, PROT_READ);
                    break;
                }
                if (p != MAP_FAILED) ::munmap(p, 2 * kPageSize);
            }
            (void)!::write(ready[1], &found, sizeof found);
            char c;
            (void)!::read(hold[0], &c, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        holdFd_ = hold[1];
        std::uint64_t found = 0;
        const bool got = ::read(ready[0], &found, sizeof found) == static_cast<ssize_t>(sizeof found);
        ::close(ready[0]);
        if (!got || found == 0) {
            stop();
            throw std::runtime_error("the child found no free address below 4 GiB");
        }
        address_ = static_cast<std::uint32_t>(found);
    }

    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    [[nodiscard]] std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }
    // The first byte of the writable page; the read-only page follows it.
    [[nodiscard]] std::uint32_t address() const { return address_; }

    // The child's memory as it is now, read independently of the code under test.
    [[nodiscard]] std::vector<std::uint8_t> peek(std::uint32_t address, std::size_t count) const {
        std::vector<std::uint8_t> bytes(count);
        const std::string path = "/proc/" + std::to_string(pid_) + "/mem";
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0 || ::pread(fd, bytes.data(), count, static_cast<off_t>(address)) != static_cast<ssize_t>(count)) {
            if (fd >= 0) ::close(fd);
            throw std::runtime_error("cannot peek at the child");
        }
        ::close(fd);
        return bytes;
    }

    // Ends the child and reaps it; afterwards its ID names no process.
    void stop() {
        if (pid_ <= 0) return;
        if (holdFd_ >= 0) ::close(holdFd_);
        holdFd_ = -1;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int holdFd_ = -1;
    std::uint32_t address_ = 0;
};

}  // namespace tarnique::testing
