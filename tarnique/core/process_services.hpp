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
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tarnique {

// One process as the snapshot delivers it.
struct ProcessSnapshotRow {
    std::uint32_t processId = 0;
    std::string displayName;  // the executable's file name and extension
};

// A stretch of a process's memory, [start, end).
struct MemoryRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    [[nodiscard]] std::uint64_t size() const { return end - start; }
    friend bool operator==(const MemoryRange&, const MemoryRange&) = default;
};

// An opened process; closing it is destroying it.
class OpenedProcess {
public:
    virtual ~OpenedProcess() = default;
    // Copies memory at `address` into `out`; false when the read failed (the
    // caller then keeps its own zeroes).
    virtual bool read(std::uint64_t address, std::span<std::uint8_t> out) = 0;
    // Writes `bytes` at `address`; false when the write failed. Like a
    // debugger's, the write reaches pages the process itself may not write
    // (its code, read-only data), so that a patch list can change them.
    virtual bool write(std::uint64_t address, std::span<const std::uint8_t> bytes) = 0;
    // Writes `bytes` at `address` only where the process itself may write
    // (its data); false, with nothing written, on a read-only or unmapped
    // page. A value kept at its place over and over is written this way, so
    // that it never changes the program's code.
    virtual bool writeData(std::uint64_t address, std::span<const std::uint8_t> bytes) { return write(address, bytes); }

    // Whether the process has ended since it was opened: its memory is gone.
    // A process that has ended keeps its ID and its start until its parent
    // reaps it, so its identity alone does not tell. False where the
    // platform cannot tell.
    [[nodiscard]] virtual bool ended() { return false; }

    // The memory that can hold a program's data: readable and writable
    // mappings, in address order, without the system's own pages or
    // read-only views of files. Empty where the platform cannot tell.
    [[nodiscard]] virtual std::vector<MemoryRange> dataRegions() { return {}; }

    // Copies the ranges, in order, one after the other into `into` (which
    // holds their summed size), with as few calls to the system as it can.
    // Gives how many bytes from the start of `into` were copied: less than
    // the sum when a range could not be read, stopping at that range.
    [[nodiscard]] virtual std::size_t readRanges(std::span<const MemoryRange> ranges, std::uint8_t* into) {
        std::size_t done = 0;
        for (const MemoryRange& r : ranges) {
            const auto size = static_cast<std::size_t>(r.size());
            if (!read(r.start, std::span<std::uint8_t>(into + done, size))) break;
            done += size;
        }
        return done;
    }
};

// Why a process's memory cannot be opened, as the platform sees it.
enum class AccessRefusal {
    None,          // it can be opened
    Gone,          // no such process (it ended, or never was)
    OtherUser,     // it belongs to another user and this one lacks the privilege
    TraceScope,    // the system's tracing policy (Yama ptrace_scope) forbids it
    NotDumpable,   // the process forbids it (set-user-ID programs, or its own choice)
    Other,         // anything else; `detail` says what the system said
};

struct AccessFacts {
    AccessRefusal refusal = AccessRefusal::None;
    int traceScope = 0;   // the tracing policy's level, where it played a part
    std::string detail;   // the system's own words, for Other
};

// What tells one process from a later one given the same ID.
struct ProcessIdentity {
    std::uint32_t processId = 0;
    std::uint64_t startMark = 0;  // when it started, in the platform's own units
    friend bool operator==(const ProcessIdentity&, const ProcessIdentity&) = default;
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

    // Why open() fails for the process, for a message that names the cause
    // and the fix. Other with no detail where the platform cannot tell.
    [[nodiscard]] virtual AccessFacts accessFacts(std::uint32_t processId) {
        (void)processId;
        return {AccessRefusal::Other, 0, {}};
    }
    // The process's identity, or nothing when no process has that ID.
    [[nodiscard]] virtual std::optional<ProcessIdentity> identify(std::uint32_t processId) {
        return ProcessIdentity{processId, 0};
    }
};

// The message for a process that cannot be read: its cause and its fix.
[[nodiscard]] std::string unreadableProcessMessage(std::uint32_t processId, const AccessFacts& facts);

// Which refusal the facts gathered on Linux amount to: whether /proc has the
// process, the error of opening its memory, the owner of the process and of
// this program, whether this program may trace any process (root or
// CAP_SYS_PTRACE), whether the process may be traced at all (its dumpable
// flag) and the Yama ptrace_scope level (-1 without Yama).
struct LinuxAccessFacts {
    bool exists = true;
    int openError = 0;
    std::uint32_t processUser = 0;
    std::uint32_t ownUser = 0;
    bool privileged = false;
    bool dumpable = true;
    int traceScope = -1;
};
[[nodiscard]] AccessFacts classifyAccess(const LinuxAccessFacts& facts);

// The readable and writable mappings in the text of /proc/PID/maps that can
// hold a program's data: not [vvar], [vvar_vclock] or [vsyscall], not a
// device's memory (a file under /dev/ other than /dev/zero and /dev/shm/),
// and not a mapping over 64 GiB (a reservation of address space).
[[nodiscard]] std::vector<MemoryRange> dataRegionsOfMaps(std::string_view mapsText);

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
