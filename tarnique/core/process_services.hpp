#pragma once
// The platform's process services, behind one small interface: take a
// snapshot of the running processes, open a process by ID, read and write
// its memory by address. The Linux build implements it with /proc and
// process_vm_readv/process_vm_writev (linux_process_services.cpp), the
// Windows build with the Toolhelp snapshot and
// OpenProcess/ReadProcessMemory/WriteProcessMemory
// (windows_process_services.cpp).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tarnique {

// One process as the snapshot delivers it.
struct ProcessSnapshotRow {
    std::uint32_t processId = 0;
    std::string displayName;  // the executable's file name and extension
};

// An opened process; closing it is destroying it.
class OpenedProcess {
public:
    virtual ~OpenedProcess() = default;
    // Copies memory at `address` into `out`; false when the read failed (the
    // caller then keeps its own zeroes).
    virtual bool read(std::uint64_t address, std::span<std::uint8_t> out) = 0;
    // Writes `bytes` at `address`; false when the write failed.
    virtual bool write(std::uint64_t address, std::span<const std::uint8_t> bytes) = 0;
};

class ProcessServices {
public:
    virtual ~ProcessServices() = default;
    // The running processes in the platform's order; empty when no snapshot
    // can be taken.
    [[nodiscard]] virtual std::vector<ProcessSnapshotRow> snapshot() = 0;
    // The process with access to read and write its memory, or null when it
    // cannot be opened (ID 0, ended, refused).
    [[nodiscard]] virtual std::unique_ptr<OpenedProcess> open(std::uint32_t processId) = 0;
};

// This platform's services.
[[nodiscard]] std::unique_ptr<ProcessServices> systemProcessServices();

// Linux only: the processes a user can choose, read from `procRoot`, a
// folder laid out as /proc: one folder per process ID, in the folder's own
// order, keeping only processes that have a command line (no kernel threads)
// and whose memory file ("mem") this user may open for reading and writing.
// The system's snapshot is this list for "/proc".
[[nodiscard]] std::vector<ProcessSnapshotRow> choosableProcesses(const std::string& procRoot);

// The name shown for a process: the last path component (after '/' or '\')
// of its command line's first word when that is a Windows path (a game run
// under Wine shows as GAME.EXE), else of its executable's path, else the
// short name the system keeps for it.
[[nodiscard]] std::string processDisplayName(const std::string& firstArgument, const std::string& executablePath,
                                             const std::string& shortName);

}  // namespace tarnique
