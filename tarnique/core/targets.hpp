#pragma once
// The target of the editor and the four things ever done to it: read the
// values of all entries, write one value, apply the patch list and, for a
// process target, list the running processes. Every operation opens the
// target, works and releases it; a target that cannot be opened makes the
// operation do nothing.
//
// A write to a file target is one change, made whole or not at all: while
// it is made its journal lies beside the file (the file's name with
// "-journal" appended), and the file's write lock is held from the read of
// the bytes to be replaced to the end of the write, so that two programs
// never write over each other. A change that was interrupted (the program
// killed, the power lost) is undone before the file is next read or
// written.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/transaction.hpp"
#include "core/config_block.hpp"
#include "core/process_services.hpp"

namespace tarnique {

// The Value column's texts of all entries, in row order.
using ValueTexts = std::vector<std::string>;

// The choice of target, one for the life of the main window.
struct TargetChoice {
    std::string chosenFilePath;
    std::uint32_t chosenProcessId = 0;
};

inline constexpr std::size_t kMostListedProcesses = 1000;

// How a write to the target went. The window asks whether it was complete
// and whether it was refused; the command line also reports the problem.
struct WriteOutcome {
    bool opened = false;    // the target could be opened
    bool complete = false;  // every byte was written (and a file's change made)
    // A file target only: the write lay, at least partly, past the end of the
    // file and was refused; nothing was written.
    bool pastEnd = false;
    // A file target only: the write was refused or failed and the file is as
    // it was (past its end, being written by another program, an interrupted
    // change that cannot be undone, or a change that failed and was undone).
    bool unchanged = false;
    // A file target only: why it could not be opened, why the write was
    // refused, or why it failed.
    std::string problem;
    // A file target only: an interrupted change was undone before the write:
    // the sentence that says so, else empty.
    std::string undone;
};
using ProcessListing = std::vector<ProcessSnapshotRow>;

// A file opened with the modes "rb" (reading) and "r+b" (reading and
// writing without creating or truncating). Only a regular file is opened: a
// FIFO, a device or a folder is refused without being waited on.
//
// A file target never grows: a write that lies, even partly, past the end of
// the file is refused whole, and a patch list with any item past the end is
// refused before any item is written.
//
// Each write takes the file's write lock first, waiting up to `lockWait`
// for another program's write to end, and undoes an interrupted change; a
// read does so only when a journal lies beside the file. `undone` gets the
// sentence saying that an interrupted change was undone.
class FileTarget {
public:
    // Nothing when the file cannot be opened for reading, or when a journal
    // beside it cannot be dealt with. Bytes past the end of the file read as
    // zero.
    [[nodiscard]] static std::optional<ValueTexts> readValues(const std::string& path, const std::vector<Entry>& list,
                                                              std::string* undone = nullptr,
                                                              std::chrono::milliseconds lockWait = datafile::kLockWait);
    [[nodiscard]] static WriteOutcome writeValue(const std::string& path, std::uint32_t address,
                                                 std::span<const std::uint8_t> bytes,
                                                 std::chrono::milliseconds lockWait = datafile::kLockWait);
    // One byte at a time, in list order, all in one change: every item is
    // written or none.
    [[nodiscard]] static WriteOutcome applyPatchList(const std::string& path, const std::vector<PatchItem>& list,
                                                     std::chrono::milliseconds lockWait = datafile::kLockWait);
};

// The name of the journal kept beside the file target `fileName` while it
// is written.
[[nodiscard]] std::string journalNameFor(const std::string& fileName);

// A running process's memory, through the platform's process services.
class ProcessTarget {
public:
    explicit ProcessTarget(ProcessServices& services) : services_(services) {}

    // Nothing when the process cannot be opened; a failed read shows "0".
    [[nodiscard]] std::optional<ValueTexts> readValues(std::uint32_t processId, const std::vector<Entry>& list);
    [[nodiscard]] WriteOutcome writeValue(std::uint32_t processId, std::uint32_t address,
                                          std::span<const std::uint8_t> bytes);
    // Writes each run of consecutive addresses with one write.
    [[nodiscard]] WriteOutcome applyPatchList(std::uint32_t processId, const std::vector<PatchItem>& list);
    // At most 1000 rows, in the order of the snapshot.
    [[nodiscard]] ProcessListing listProcesses();
    // The process itself, for work that keeps it open (holding values), or
    // null; and why it cannot be opened.
    [[nodiscard]] std::unique_ptr<OpenedProcess> open(std::uint32_t processId) { return services_.open(processId); }
    [[nodiscard]] std::string whyNotOpened(std::uint32_t processId);

private:
    ProcessServices& services_;
};

// A run of the patch list: neighbouring items whose addresses each follow
// the one before by exactly one, written with one call.
struct PatchRun {
    std::uint32_t address = 0;
    Bytes bytes;

    friend bool operator==(const PatchRun&, const PatchRun&) = default;
};
[[nodiscard]] std::vector<PatchRun> patchRuns(const std::vector<PatchItem>& list);

// The target of the block's mode together with the user's choice. In Inert
// and Unconfigured mode no operation does anything.
class Target {
public:
    Target(TargetMode mode, ProcessServices& services) : mode_(mode), process_(services) {}

    [[nodiscard]] TargetMode mode() const { return mode_; }
    [[nodiscard]] const TargetChoice& choice() const { return choice_; }

    [[nodiscard]] std::optional<ValueTexts> readValues(const std::vector<Entry>& list);
    [[nodiscard]] WriteOutcome writeValue(std::uint32_t address, std::span<const std::uint8_t> bytes);
    [[nodiscard]] WriteOutcome applyPatchList(const std::vector<PatchItem>& list);

    // Rebuilds the listing from nothing and gives it.
    const ProcessListing& listProcesses();
    [[nodiscard]] const ProcessListing& listing() const { return listing_; }
    // Takes a row of the current listing; a row outside it changes nothing.
    void chooseProcess(std::size_t row);
    void chooseFile(const std::string& path) { choice_.chosenFilePath = path; }
    // For the command line, which names its process directly.
    void chooseProcessId(std::uint32_t processId) { choice_.chosenProcessId = processId; }
    // The chosen process, kept open by whoever asks (holding values), or
    // null; and why it cannot be opened.
    [[nodiscard]] std::unique_ptr<OpenedProcess> openChosenProcess() { return process_.open(choice_.chosenProcessId); }
    [[nodiscard]] std::string whyChosenProcessNotOpened() { return process_.whyNotOpened(choice_.chosenProcessId); }

    // The sentence saying that an interrupted change to the file was undone
    // by a read or write since the last call, else empty.
    [[nodiscard]] std::string takeUndone() { return std::exchange(undone_, {}); }

private:
    TargetMode mode_;
    ProcessTarget process_;
    TargetChoice choice_;
    ProcessListing listing_;
    std::string undone_;
};

}  // namespace tarnique
