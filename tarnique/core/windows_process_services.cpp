// Process services on Windows: the process list from a Toolhelp snapshot,
// memory access through OpenProcess, ReadProcessMemory and
// WriteProcessMemory, the data regions from VirtualQueryEx and a process's
// identity from its creation time.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "core/process_services.hpp"
#include "core/targets.hpp"

namespace tarnique {

namespace {

// A handle closed with its owner.
class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() {
        if (valid()) ::CloseHandle(handle_);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    [[nodiscard]] bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    [[nodiscard]] HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// The executable's name as UTF-8.
std::string utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.pop_back();  // the terminating zero
    return out;
}

void* addressOf(std::uint64_t address) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)); }

constexpr DWORD kAccessRights = PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_INFORMATION;
// A mapping larger than this reserves address space rather than holding a
// program's data, as on Linux.
constexpr std::uint64_t kLargestDataRegion = std::uint64_t{64} << 30;

// Whether a committed region with this protection can hold a program's
// data: writable, and neither a guard page nor inaccessible.
bool holdsData(DWORD protection) {
    if ((protection & (PAGE_GUARD | PAGE_NOACCESS)) != 0) return false;
    return (protection & (PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY)) != 0;
}

// Whether the process behind the handle still runs.
bool stillRuns(HANDLE handle) {
    DWORD exitCode = 0;
    return ::GetExitCodeProcess(handle, &exitCode) && exitCode == STILL_ACTIVE;
}

class WindowsProcess final : public OpenedProcess {
public:
    explicit WindowsProcess(HANDLE handle) : handle_(handle) {}

    bool read(std::uint64_t address, std::span<std::uint8_t> out) override {
        if (out.empty()) return true;
        SIZE_T copied = 0;
        return ::ReadProcessMemory(handle_.get(), addressOf(address), out.data(), out.size(), &copied) &&
               copied == out.size();
    }

    // The system makes a read-only page writable for the write and restores
    // it afterwards, so a patch reaches code pages too.
    bool write(std::uint64_t address, std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return true;
        SIZE_T written = 0;
        return ::WriteProcessMemory(handle_.get(), addressOf(address), bytes.data(), bytes.size(), &written) &&
               written == bytes.size();
    }

    // Only into committed pages the process may write itself: unlike
    // WriteProcessMemory alone, which unprotects read-only pages.
    bool writeData(std::uint64_t address, std::span<const std::uint8_t> bytes) override {
        if (bytes.empty()) return true;
        const std::uint64_t end = address + bytes.size();
        for (std::uint64_t at = address; at < end;) {
            MEMORY_BASIC_INFORMATION info{};
            if (::VirtualQueryEx(handle_.get(), addressOf(at), &info, sizeof info) != sizeof info) return false;
            if (info.State != MEM_COMMIT || !holdsData(info.Protect)) return false;
            const auto regionEnd =
                static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(info.BaseAddress)) + info.RegionSize;
            if (regionEnd <= at) return false;
            at = regionEnd;
        }
        return write(address, bytes);
    }

    // Committed writable regions in address order; neighbours that touch
    // are joined, so that a batch reads them in one call.
    std::vector<MemoryRange> dataRegions() override {
        std::vector<MemoryRange> regions;
        MEMORY_BASIC_INFORMATION info{};
        std::uint64_t address = 0;
        while (::VirtualQueryEx(handle_.get(), addressOf(address), &info, sizeof info) == sizeof info) {
            const auto start = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(info.BaseAddress));
            const std::uint64_t end = start + info.RegionSize;
            if (end <= address) break;  // no progress: the end of the address space
            if (info.State == MEM_COMMIT && holdsData(info.Protect) && info.RegionSize <= kLargestDataRegion) {
                if (!regions.empty() && regions.back().end == start) {
                    regions.back().end = end;
                } else {
                    regions.push_back({start, end});
                }
            }
            address = end;
        }
        return regions;
    }

    // An ended process's handle stays valid, but its memory is gone.
    bool ended() override { return !stillRuns(handle_.get()); }

private:
    OwnedHandle handle_;
};

class WindowsProcessServices final : public ProcessServices {
public:
    std::vector<ProcessSnapshotRow> snapshot() override {
        std::vector<ProcessSnapshotRow> rows;
        const OwnedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0));
        if (!snapshot.valid()) return rows;
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more && rows.size() < kMostListedProcesses;
             more = ::Process32NextW(snapshot.get(), &entry)) {
            // szExeFile holds a bare name or a full path, depending on the
            // system; the last path component is shown either way.
            const std::string exe = utf8(entry.szExeFile);
            rows.push_back({entry.th32ProcessID, processDisplayName(exe, exe, exe)});
        }
        return rows;
    }

    std::unique_ptr<OpenedProcess> open(std::uint32_t processId) override {
        if (processId == 0) return nullptr;
        const HANDLE handle = ::OpenProcess(kAccessRights, FALSE, processId);
        if (handle == nullptr) return nullptr;
        auto process = std::make_unique<WindowsProcess>(handle);
        // A process that has ended stays openable while anyone holds a
        // handle to it, but has no memory left to edit.
        if (!stillRuns(handle)) return nullptr;
        return process;
    }

    AccessFacts accessFacts(std::uint32_t processId) override {
        if (processId == 0) return {AccessRefusal::Gone, 0, {}};
        const OwnedHandle handle(::OpenProcess(kAccessRights, FALSE, processId));
        if (handle.valid()) return stillRuns(handle.get()) ? AccessFacts{} : AccessFacts{AccessRefusal::Gone, 0, {}};
        const DWORD error = ::GetLastError();
        if (error == ERROR_INVALID_PARAMETER) return {AccessRefusal::Gone, 0, {}};
        if (error == ERROR_ACCESS_DENIED) {
            return {AccessRefusal::Other, 0,
                    "access is denied; a game that runs as administrator needs this run as administrator too"};
        }
        return {AccessRefusal::Other, 0, "Windows error " + std::to_string(error)};
    }

    // The creation time tells a process from a later one given its ID.
    std::optional<ProcessIdentity> identify(std::uint32_t processId) override {
        if (processId == 0) return std::nullopt;
        const OwnedHandle handle(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
        if (!handle.valid()) {
            // A process this user may not query still exists; opening it
            // for a pass says why it cannot be read.
            if (::GetLastError() == ERROR_ACCESS_DENIED) return ProcessIdentity{processId, 0};
            return std::nullopt;
        }
        FILETIME created{};
        FILETIME exited{};
        FILETIME kernel{};
        FILETIME user{};
        if (!stillRuns(handle.get()) || !::GetProcessTimes(handle.get(), &created, &exited, &kernel, &user)) {
            return std::nullopt;
        }
        return ProcessIdentity{processId, (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime};
    }
};

}  // namespace

std::unique_ptr<ProcessServices> systemProcessServices() { return std::make_unique<WindowsProcessServices>(); }

}  // namespace tarnique
