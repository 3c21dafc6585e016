// Process services on Windows: the process list from a Toolhelp snapshot,
// memory access through OpenProcess, ReadProcessMemory and
// WriteProcessMemory.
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
        const HANDLE handle =
            ::OpenProcess(PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_INFORMATION,
                          FALSE, processId);
        if (handle == nullptr) return nullptr;
        auto process = std::make_unique<WindowsProcess>(handle);
        // A process that has ended stays openable while anyone holds a
        // handle to it, but has no memory left to edit.
        DWORD exitCode = 0;
        if (!::GetExitCodeProcess(handle, &exitCode) || exitCode != STILL_ACTIVE) return nullptr;
        return process;
    }
};

}  // namespace

std::unique_ptr<ProcessServices> systemProcessServices() { return std::make_unique<WindowsProcessServices>(); }

}  // namespace tarnique
