// Process services on Linux: the process list from /proc, memory access
// through process_vm_readv/process_vm_writev with /proc/PID/mem as the
// fallback (it also reaches pages that are not writable, such as code).
#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <fstream>
#include <iterator>

#include "core/process_services.hpp"

namespace tarnique {

namespace {

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string linkTarget(const std::string& path) {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

bool isProcessIdName(const char* name) {
    if (*name == '\0') return false;
    for (const char* p = name; *p != '\0'; ++p) {
        if (std::isdigit(static_cast<unsigned char>(*p)) == 0) return false;
    }
    return true;
}

class LinuxProcess final : public OpenedProcess {
public:
    LinuxProcess(pid_t pid, int memFd) : pid_(pid), memFd_(memFd) {}
    ~LinuxProcess() override { ::close(memFd_); }
    LinuxProcess(const LinuxProcess&) = delete;
    LinuxProcess& operator=(const LinuxProcess&) = delete;

    bool read(std::uint64_t address, std::span<std::uint8_t> out) override {
        if (out.empty()) return true;
        iovec local{out.data(), out.size()};
        iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), out.size()};
        if (::process_vm_readv(pid_, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(out.size())) return true;
        return ::pread(memFd_, out.data(), out.size(), static_cast<off_t>(address)) ==
               static_cast<ssize_t>(out.size());
    }

    bool write(std::uint64_t address, std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return true;
        iovec local{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
        iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), bytes.size()};
        if (::process_vm_writev(pid_, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(bytes.size())) return true;
        return ::pwrite(memFd_, bytes.data(), bytes.size(), static_cast<off_t>(address)) ==
               static_cast<ssize_t>(bytes.size());
    }

private:
    pid_t pid_;
    int memFd_;
};

// Opens a process's memory file for reading and writing; -1 when refused.
// Opening it checks the same permission that reading and writing another
// process's memory needs.
int openMemoryFile(const std::string& path) { return ::open(path.c_str(), O_RDWR | O_CLOEXEC); }

class LinuxProcessServices final : public ProcessServices {
public:
    std::vector<ProcessSnapshotRow> snapshot() override { return choosableProcesses("/proc"); }

    std::unique_ptr<OpenedProcess> open(std::uint32_t processId) override {
        if (processId == 0 || processId > static_cast<std::uint32_t>(INT_MAX)) return nullptr;
        const int fd = openMemoryFile("/proc/" + std::to_string(processId) + "/mem");
        if (fd < 0) return nullptr;
        return std::make_unique<LinuxProcess>(static_cast<pid_t>(processId), fd);
    }
};

}  // namespace

std::vector<ProcessSnapshotRow> choosableProcesses(const std::string& procRoot) {
    std::vector<ProcessSnapshotRow> rows;
    DIR* proc = ::opendir(procRoot.c_str());
    if (proc == nullptr) return rows;
    while (const dirent* item = ::readdir(proc)) {
        if (!isProcessIdName(item->d_name)) continue;
        const std::string dir = procRoot + "/" + item->d_name;
        // Kernel threads, and processes that have ended but not yet been
        // reaped, have no command line: nothing a user could pick.
        const std::string cmdline = readWholeFile(dir + "/cmdline");
        if (cmdline.empty()) continue;
        // Nor could a process be edited whose memory this user may not open.
        const int memory = openMemoryFile(dir + "/mem");
        if (memory < 0) continue;
        ::close(memory);
        const std::string firstArgument = cmdline.substr(0, cmdline.find('\0'));
        std::string shortName = readWholeFile(dir + "/comm");
        if (!shortName.empty() && shortName.back() == '\n') shortName.pop_back();
        rows.push_back({static_cast<std::uint32_t>(std::stoul(item->d_name)),
                        processDisplayName(firstArgument, linkTarget(dir + "/exe"), shortName)});
    }
    ::closedir(proc);
    return rows;
}

std::unique_ptr<ProcessServices> systemProcessServices() { return std::make_unique<LinuxProcessServices>(); }

}  // namespace tarnique
