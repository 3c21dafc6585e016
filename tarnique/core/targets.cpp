#include "core/targets.hpp"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "common/data_file.hpp"
#include "common/little_endian.hpp"
#include "core/value_hold.hpp"

namespace tarnique {

namespace fs = std::filesystem;

namespace {

datafile::File openFile(const std::string& path, datafile::Access access, std::string& problem) {
    datafile::Opened opened = datafile::openDataFile(path, access);
    problem = opened.problem;
    return std::move(opened.file);
}

bool seekTo(std::FILE* f, std::uint32_t address) {
    return std::fseek(f, static_cast<long>(address), SEEK_SET) == 0;
}

std::string lastPathComponent(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool isWindowsPath(const std::string& word) {
    const bool drive = word.size() >= 3 && std::isalpha(static_cast<unsigned char>(word[0])) != 0 &&
                       word[1] == ':' && (word[2] == '\\' || word[2] == '/');
    return drive || word.find('\\') != std::string::npos;
}

}  // namespace

std::string processDisplayName(const std::string& firstArgument, const std::string& executablePath,
                               const std::string& shortName) {
    if (isWindowsPath(firstArgument)) return lastPathComponent(firstArgument);
    if (!executablePath.empty()) return lastPathComponent(executablePath);
    return shortName;
}

std::string journalNameFor(const std::string& fileName) { return datafile::fileJournalName(fileName); }

namespace {

std::string fileNameOf(const std::string& path) { return fs::path(path).filename().string(); }
std::string folderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

// The write lock of a file target, and what taking it found.
struct ChangeLock {
    datafile::WriteLock lock;
    bool refused = false;  // another program writes the file, or an interrupted change stays: see problem
    std::string problem;   // not held: why
    std::string undone;    // an interrupted change was undone: the sentence saying so
};

// Takes the write lock of the file at `path` and undoes an interrupted
// change beside it. A file that cannot be opened for writing is not
// refused here: the caller's own opening says what is wrong with it.
ChangeLock lockForChange(const std::string& path, std::chrono::milliseconds wait) {
    datafile::FileLock taken = datafile::lockFileForChange(path, wait);
    ChangeLock held;
    held.refused = taken.busy || taken.unrecovered;
    held.problem = taken.busy ? fileNameOf(path) + " is being written by another program"
                   : taken.unrecovered
                       ? "an interrupted change to " + fileNameOf(path) + " cannot be undone: " + taken.problem
                       : taken.problem;
    held.undone = std::move(taken.undone);
    held.lock = std::move(taken.lock);
    return held;
}

}  // namespace

std::optional<ValueTexts> FileTarget::readValues(const std::string& path, const std::vector<Entry>& list,
                                                 std::string* undone, std::chrono::milliseconds lockWait) {
    // The lock is taken only to undo an interrupted change, when a journal
    // lies beside the file; otherwise a file that cannot be written is read
    // all the same.
    ChangeLock held;
    if (!path.empty() && datafile::journalPresent(folderOf(path), journalNameFor(fileNameOf(path)))) {
        held = lockForChange(path, lockWait);
        if (undone != nullptr) *undone = held.undone;
        // A change half made, and not undone, is not shown.
        if (!held.lock.held() || held.refused) return std::nullopt;
    }
    std::string problem;
    const datafile::File f = openFile(path, datafile::Access::Read, problem);
    if (!f) return std::nullopt;
    ValueTexts texts;
    texts.reserve(list.size());
    for (const Entry& entry : list) {
        std::uint8_t buffer[4] = {0, 0, 0, 0};
        if (seekTo(f.get(), entry.address)) {
            // Bytes past the end of the file stay zero.
            (void)std::fread(buffer, 1, widthOf(entry.typeCode), f.get());
        }
        texts.push_back(formatValue(entry.typeCode, le::read<std::uint32_t>(buffer, 0)));
    }
    return texts;
}

namespace {

WriteOutcome notOpened(std::string problem) { return {false, false, false, false, std::move(problem), {}}; }

std::string byteCount(std::uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

WriteOutcome refusedPastEnd(std::string what, std::uint64_t size) {
    return {true, false, true, true,
            what + " past the end of the file, which holds " + byteCount(size) +
                "; a file is never lengthened, so nothing was written",
            {}};
}

// A file target opened for a write under its lock, with its size.
struct OpenedForChange {
    WriteOutcome refusal;  // when `handle` is not open: what to report
    std::optional<datafile::OpenedHandle> handle;
    std::uint64_t size = 0;
    std::string undone;
    [[nodiscard]] bool ok() const { return handle.has_value(); }
};

OpenedForChange openForChange(const std::string& path, const ChangeLock& held) {
    OpenedForChange opened;
    opened.undone = held.undone;
    if (held.refused) {
        opened.refusal = notOpened(held.problem);
        opened.refusal.unchanged = true;
        return opened;
    }
    datafile::OpenedHandle handle = datafile::openDataHandle(path, datafile::Access::ReadWrite);
    if (!handle) {
        opened.refusal = notOpened(handle.problem);
        return opened;
    }
    // Opened here, yet not for the lock: the file changed in between.
    if (!held.lock.held()) {
        opened.refusal = notOpened(held.problem);
        return opened;
    }
    const auto size = datafile::sizeOfHandle(handle.handle);
    if (!size) {
        opened.refusal = {true, false, false, true, "the size of the file cannot be read; nothing was written", {}};
        return opened;
    }
    opened.size = *size;
    opened.handle.emplace(std::move(handle));
    return opened;
}

// The bytes at `address` of an opened file, or nothing when they cannot be read.
std::optional<Bytes> bytesAt(const datafile::OpenedHandle& file, std::uint32_t address, std::size_t count) {
    Bytes bytes(count);
    const auto read = datafile::readAtHandle(file.handle, address, bytes);
    if (!read || *read != count) return std::nullopt;
    return bytes;
}

// Makes `change`, whose block i is named by `what(i)` ("the value at
// address 7"): the outcome of a complete change, or of one that failed and
// was undone (or, when even that failed, is undone when the file is next
// opened).
WriteOutcome makeChange(datafile::Transaction& change, const std::function<std::string(std::size_t)>& what) {
    datafile::Result step = change.begin();
    if (!step.ok()) return {true, false, false, true, step.problem, {}};
    std::string failed;
    for (std::size_t i = 0; i < change.blocks().size() && failed.empty(); ++i) {
        if (!change.write(i).ok()) failed = "writing " + what(i) + " failed";
    }
    if (failed.empty()) {
        step = change.finish();
        if (step.ok()) return {true, true, false, false, {}, {}};
        failed = "storing the change failed (" + step.problem + ")";
    }
    const datafile::Result back = change.rollback();
    if (back.ok()) return {true, false, false, true, failed + "; nothing was written", {}};
    return {true, false, false, false,
            failed + ", and putting the old bytes back failed too (" + back.problem +
                "); they are put back when the file is next opened",
            {}};
}

}  // namespace

WriteOutcome FileTarget::writeValue(const std::string& path, std::uint32_t address,
                                    std::span<const std::uint8_t> bytes, std::chrono::milliseconds lockWait) {
    const ChangeLock held = lockForChange(path, lockWait);
    OpenedForChange file = openForChange(path, held);
    WriteOutcome outcome = [&]() -> WriteOutcome {
        if (!file.ok()) return file.refusal;
        const std::uint64_t end = std::uint64_t{address} + bytes.size();
        if (!bytes.empty() && end > file.size) {
            return refusedPastEnd("the value at address " + std::to_string(address) + " (" +
                                      byteCount(bytes.size()) + ") lies",
                                  file.size);
        }
        if (bytes.empty()) return {true, true, false, false, {}, {}};
        // Expected to hold what is read here, under the lock, so that a
        // change another program makes in between is found.
        const auto before = bytesAt(*file.handle, address, bytes.size());
        if (!before) {
            return {true, false, false, true,
                    "reading the value at address " + std::to_string(address) + " failed; nothing was written", {}};
        }
        file.handle.reset();
        datafile::Transaction change(folderOf(path), journalNameFor(fileNameOf(path)));
        change.add(fileNameOf(path), address, *before, Bytes(bytes.begin(), bytes.end()));
        return makeChange(change, [&](std::size_t) { return "the value at address " + std::to_string(address); });
    }();
    outcome.undone = file.undone;
    return outcome;
}

WriteOutcome FileTarget::applyPatchList(const std::string& path, const std::vector<PatchItem>& list,
                                        std::chrono::milliseconds lockWait) {
    const ChangeLock held = lockForChange(path, lockWait);
    OpenedForChange file = openForChange(path, held);
    WriteOutcome outcome = [&]() -> WriteOutcome {
        if (!file.ok()) return file.refusal;
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (list[k].address >= file.size) {
                return refusedPastEnd("patch item " + std::to_string(k + 1) + " at address " +
                                          std::to_string(list[k].address) + " lies",
                                      file.size);
            }
        }
        const auto item = [&](std::size_t k) {
            return "patch item " + std::to_string(k + 1) + " at address " + std::to_string(list[k].address);
        };
        // Each item is expected to hold what is read here, under the lock.
        datafile::Transaction change(folderOf(path), journalNameFor(fileNameOf(path)));
        for (std::size_t k = 0; k < list.size(); ++k) {
            const auto before = bytesAt(*file.handle, list[k].address, 1);
            if (!before) return {true, false, false, true, "reading " + item(k) + " failed; nothing was written", {}};
            change.add(fileNameOf(path), list[k].address, *before, Bytes{list[k].byte});
        }
        file.handle.reset();
        return makeChange(change, item);
    }();
    outcome.undone = file.undone;
    return outcome;
}

std::optional<ValueTexts> ProcessTarget::readValues(std::uint32_t processId, const std::vector<Entry>& list) {
    const auto process = services_.open(processId);
    if (!process) return std::nullopt;
    ValueTexts texts;
    texts.reserve(list.size());
    for (const Entry& entry : list) texts.push_back(formatValue(entry.typeCode, readRaw(*process, entry)));
    return texts;
}

std::string ProcessTarget::whyNotOpened(std::uint32_t processId) {
    if (processId == 0) return "no process is chosen yet: choose the game's process with OPEN first";
    const std::string why = unreadableProcessMessage(processId, services_.accessFacts(processId));
    return why.empty() ? "process " + std::to_string(processId) + " cannot be opened" : why;
}

WriteOutcome ProcessTarget::writeValue(std::uint32_t processId, std::uint32_t address,
                                       std::span<const std::uint8_t> bytes) {
    const auto process = services_.open(processId);
    if (!process) return {};
    return {true, process->write(address, bytes), false, false, {}, {}};
}

std::vector<PatchRun> patchRuns(const std::vector<PatchItem>& list) {
    std::vector<PatchRun> runs;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const bool continues = k > 0 && list[k - 1].address != 0xFFFFFFFFu && list[k].address == list[k - 1].address + 1;
        if (!continues) runs.push_back(PatchRun{list[k].address, {}});
        runs.back().bytes.push_back(list[k].byte);
    }
    return runs;
}

WriteOutcome ProcessTarget::applyPatchList(std::uint32_t processId, const std::vector<PatchItem>& list) {
    const auto process = services_.open(processId);
    if (!process) return {};
    bool complete = true;
    for (const PatchRun& run : patchRuns(list)) {
        if (!process->write(run.address, run.bytes)) complete = false;
    }
    return {true, complete, false, false, {}, {}};
}

ProcessListing ProcessTarget::listProcesses() {
    ProcessListing listing = services_.snapshot();
    if (listing.size() > kMostListedProcesses) listing.resize(kMostListedProcesses);
    return listing;
}

std::optional<ValueTexts> Target::readValues(const std::vector<Entry>& list) {
    switch (mode_) {
        case TargetMode::FileMode: {
            std::string undone;
            auto texts = FileTarget::readValues(choice_.chosenFilePath, list, &undone);
            if (!undone.empty()) undone_ = std::move(undone);
            return texts;
        }
        case TargetMode::ProcessMode: return process_.readValues(choice_.chosenProcessId, list);
        default: return std::nullopt;
    }
}

WriteOutcome Target::writeValue(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    switch (mode_) {
        case TargetMode::FileMode: {
            WriteOutcome outcome = FileTarget::writeValue(choice_.chosenFilePath, address, bytes);
            if (!outcome.undone.empty()) undone_ = outcome.undone;
            return outcome;
        }
        case TargetMode::ProcessMode: return process_.writeValue(choice_.chosenProcessId, address, bytes);
        default: return {};
    }
}

WriteOutcome Target::applyPatchList(const std::vector<PatchItem>& list) {
    switch (mode_) {
        case TargetMode::FileMode: {
            WriteOutcome outcome = FileTarget::applyPatchList(choice_.chosenFilePath, list);
            if (!outcome.undone.empty()) undone_ = outcome.undone;
            return outcome;
        }
        case TargetMode::ProcessMode: return process_.applyPatchList(choice_.chosenProcessId, list);
        default: return {};
    }
}

const ProcessListing& Target::listProcesses() {
    listing_ = process_.listProcesses();
    return listing_;
}

void Target::chooseProcess(std::size_t row) {
    if (row < listing_.size()) choice_.chosenProcessId = listing_[row].processId;
}

}  // namespace tarnique
