// Process services on Linux: the process list from /proc, memory access
// through process_vm_readv/process_vm_writev with /proc/PID/mem as the
// fallback (it also reaches pages that are not writable, such as code).
#include <dirent.h>
#include <fcntl.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <limits.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <sstream>

#include "core/process_services.hpp"

namespace tarnique {

namespace {

// The whole of a small file of /proc; empty when it cannot be read. A
// process can end while its files are read (the read then fails with
// ESRCH), which is no error of ours: it is one less process to list.
std::string readWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            text.clear();
            break;
        }
    }
    ::close(fd);
    return text;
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

// One line of a /proc/PID/maps text: start-end perms offset device inode
// [path].
struct MapsLine {
    MemoryRange range;
    std::string perms;
    std::string path;
};

// Calls `f` with each well-formed line of a /proc/PID/maps text.
template <typename F>
void forEachMapsLine(std::string_view mapsText, F&& f) {
    while (!mapsText.empty()) {
        const std::size_t eol = mapsText.find('\n');
        const std::string line(mapsText.substr(0, eol));
        mapsText = eol == std::string_view::npos ? std::string_view{} : mapsText.substr(eol + 1);
        std::istringstream fields(line);
        std::string span, offset, device, inode;
        MapsLine m;
        if (!(fields >> span >> m.perms >> offset >> device >> inode)) continue;
        std::getline(fields >> std::ws, m.path);
        const std::size_t dash = span.find('-');
        if (dash == std::string::npos || m.perms.size() < 2) continue;
        m.range = {std::strtoull(span.c_str(), nullptr, 16), std::strtoull(span.c_str() + dash + 1, nullptr, 16)};
        f(m);
    }
}

// The mappings the process may write, those that touch joined into one.
std::vector<MemoryRange> writableRangesOfMaps(std::string_view mapsText) {
    std::vector<MemoryRange> ranges;
    forEachMapsLine(mapsText, [&](const MapsLine& m) {
        if (m.perms[1] != 'w') return;
        if (!ranges.empty() && ranges.back().end == m.range.start) {
            ranges.back().end = m.range.end;
        } else {
            ranges.push_back(m.range);
        }
    });
    return ranges;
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

    std::vector<MemoryRange> dataRegions() override {
        return dataRegionsOfMaps(readWholeFile("/proc/" + std::to_string(pid_) + "/maps"));
    }

    std::size_t readRanges(std::span<const MemoryRange> ranges, std::uint8_t* into) override {
        if (!vmReadWorks_) return OpenedProcess::readRanges(ranges, into);
        // One system call per batch of ranges, as many as one call takes.
        constexpr std::size_t kMostPerCall = IOV_MAX;
        iovec remote[kMostPerCall];
        std::size_t done = 0;
        for (std::size_t first = 0; first < ranges.size(); first += kMostPerCall) {
            const std::size_t count = std::min(kMostPerCall, ranges.size() - first);
            std::size_t wanted = 0;
            for (std::size_t k = 0; k < count; ++k) {
                const MemoryRange& r = ranges[first + k];
                remote[k] = {reinterpret_cast<void*>(static_cast<std::uintptr_t>(r.start)),
                             static_cast<std::size_t>(r.size())};
                wanted += static_cast<std::size_t>(r.size());
            }
            iovec local{into + done, wanted};
            const ssize_t n = ::process_vm_readv(pid_, &local, 1, remote, count, 0);
            if (n < 0 && (errno == ENOSYS || errno == EPERM)) {
                // The call is not available here: /proc/PID/mem serves instead.
                vmReadWorks_ = false;
                return done + OpenedProcess::readRanges(ranges.subspan(first), into + done);
            }
            if (n < 0) return done;
            done += static_cast<std::size_t>(n);
            if (static_cast<std::size_t>(n) < wanted) return done;
        }
        return done;
    }

    bool write(std::uint64_t address, std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return true;
        iovec local{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
        iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), bytes.size()};
        if (::process_vm_writev(pid_, &local, 1, &remote, 1, 0) == static_cast<ssize_t>(bytes.size())) return true;
        return ::pwrite(memFd_, bytes.data(), bytes.size(), static_cast<off_t>(address)) ==
               static_cast<ssize_t>(bytes.size());
    }

    // process_vm_writev honours the page's protection; where the call is
    // not available the memory file, which does not, serves only for a
    // stretch that the process's map shows writable.
    bool writeData(std::uint64_t address, std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return true;
        iovec local{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
        iovec remote{reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), bytes.size()};
        const ssize_t n = ::process_vm_writev(pid_, &local, 1, &remote, 1, 0);
        if (n == static_cast<ssize_t>(bytes.size())) return true;
        if (n >= 0 || (errno != ENOSYS && errno != EPERM)) return false;
        const std::uint64_t end = address + bytes.size();
        for (const MemoryRange& r : writableRangesOfMaps(readWholeFile("/proc/" + std::to_string(pid_) + "/maps"))) {
            if (r.start <= address && end <= r.end) {
                return ::pwrite(memFd_, bytes.data(), bytes.size(), static_cast<off_t>(address)) ==
                       static_cast<ssize_t>(bytes.size());
            }
        }
        return false;
    }

    // The memory file reads as empty once the process's memory is gone (it
    // ended, even while not yet reaped, or it started another program),
    // while a running process answers a read of its unmapped address 0 with
    // an error, or with the byte where something is mapped there.
    bool ended() override {
        std::uint8_t byte = 0;
        return ::pread(memFd_, &byte, 1, 0) == 0;
    }

private:
    pid_t pid_;
    int memFd_;
    bool vmReadWorks_ = true;
};

// The first three IDs (real, effective, saved) of a "Uid:" or "Gid:" line of
// /proc/PID/status; the one that differs from `own`, else `own`.
std::uint32_t differingId(const std::string& status, const char* key, std::uint32_t own) {
    const std::size_t at = status.find(key);
    if (at == std::string::npos) return own;
    std::istringstream line(status.substr(at + std::strlen(key), status.find('\n', at) - at));
    for (int k = 0; k < 3; ++k) {
        std::uint32_t id = own;
        if (!(line >> id)) break;
        if (id != own) return id;
    }
    return own;
}

// Whether this program may trace every process: root, or CAP_SYS_PTRACE
// among its effective capabilities.
bool mayTraceAnyProcess() {
    if (::geteuid() == 0) return true;
    const std::string status = readWholeFile("/proc/self/status");
    const std::size_t at = status.find("CapEff:");
    if (at == std::string::npos) return false;
    constexpr int kSysPtrace = 19;
    const unsigned long long caps = std::strtoull(status.c_str() + at + 7, nullptr, 16);
    return ((caps >> kSysPtrace) & 1u) != 0;
}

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

    AccessFacts accessFacts(std::uint32_t processId) override {
        LinuxAccessFacts facts;
        const std::string dir = "/proc/" + std::to_string(processId);
        struct stat info {};
        facts.exists = processId != 0 && ::stat(dir.c_str(), &info) == 0;
        if (facts.exists) {
            const int fd = openMemoryFile(dir + "/mem");
            facts.openError = fd < 0 ? errno : 0;
            if (fd >= 0) ::close(fd);
            facts.ownUser = ::geteuid();
            const std::string status = readWholeFile(dir + "/status");
            facts.processUser = differingId(status, "Uid:", facts.ownUser);
            facts.privileged = mayTraceAnyProcess();
            // A process that is not dumpable has its /proc files owned by
            // root whoever runs it.
            const std::uint32_t realUser = differingId(status, "Uid:", UINT32_MAX);
            struct stat memInfo {};
            facts.dumpable = ::stat((dir + "/mem").c_str(), &memInfo) != 0 || memInfo.st_uid == realUser ||
                             realUser == 0 || realUser == UINT32_MAX;
            const std::string scope = readWholeFile("/proc/sys/kernel/yama/ptrace_scope");
            facts.traceScope = scope.empty() ? -1 : std::atoi(scope.c_str());
        }
        return classifyAccess(facts);
    }

    std::optional<ProcessIdentity> identify(std::uint32_t processId) override {
        if (processId == 0) return std::nullopt;
        const std::string stat = readWholeFile("/proc/" + std::to_string(processId) + "/stat");
        // The fields after the name, which may itself hold spaces and ')'.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) return std::nullopt;
        std::istringstream fields(stat.substr(close + 1));
        std::string field;
        // The state is field 3; the start time is field 22.
        for (int k = 3; k < 22 && fields >> field; ++k) {
        }
        std::uint64_t started = 0;
        if (!(fields >> started)) return std::nullopt;
        return ProcessIdentity{processId, started};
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

AccessFacts classifyAccess(const LinuxAccessFacts& facts) {
    if (!facts.exists || facts.openError == ENOENT || facts.openError == ESRCH) return {AccessRefusal::Gone, 0, {}};
    if (facts.openError == 0) return {};
    if (facts.openError != EACCES && facts.openError != EPERM) {
        return {AccessRefusal::Other, 0, std::strerror(facts.openError)};
    }
    // Level 3 refuses everyone, root included; root passes every other check.
    if (facts.traceScope >= 3) return {AccessRefusal::TraceScope, facts.traceScope, {}};
    if (facts.privileged) return {AccessRefusal::Other, 0, std::strerror(facts.openError)};
    if (facts.processUser != facts.ownUser) return {AccessRefusal::OtherUser, 0, {}};
    if (!facts.dumpable) return {AccessRefusal::NotDumpable, 0, {}};
    if (facts.traceScope >= 1) return {AccessRefusal::TraceScope, facts.traceScope, {}};
    return {AccessRefusal::Other, 0, std::strerror(facts.openError)};
}

std::vector<MemoryRange> dataRegionsOfMaps(std::string_view mapsText) {
    constexpr std::uint64_t kLargestDataRegion = std::uint64_t{64} << 30;
    std::vector<MemoryRange> regions;
    forEachMapsLine(mapsText, [&](const MapsLine& m) {
        const std::string& path = m.path;
        if (m.perms[0] != 'r' || m.perms[1] != 'w') return;
        if (path == "[vvar]" || path == "[vvar_vclock]" || path == "[vsyscall]") return;
        if (path.rfind("/dev/", 0) == 0 && path.rfind("/dev/zero", 0) != 0 && path.rfind("/dev/shm/", 0) != 0) return;
        // Reservations of terabytes (a sanitizer's shadow memory, a virtual
        // machine's heap reserve) are address space, not data: reading them
        // would only make the system map zero pages for all of it.
        if (m.range.end > m.range.start && m.range.size() <= kLargestDataRegion) regions.push_back(m.range);
    });
    return regions;
}

std::unique_ptr<ProcessServices> systemProcessServices() { return std::make_unique<LinuxProcessServices>(); }

}  // namespace tarnique
