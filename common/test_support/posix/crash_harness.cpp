/*
 * Runs an operation in a forked child and ends that child at a chosen file event, so that a test
 * can look at the files it leaves. runChild arms the child's own copy of the global harness, the
 * file layer reports to fileEvent, and the child's exit status tells countEvents and stopAt how
 * the run ended. For a power loss, fileEvent also saves the old bytes of unsynced changes, and
 * losePending puts them back just before the exit. A pipe carries the event count to the parent.
 */
#include "crash_harness.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/transaction.hpp"

namespace {

// Differs from 0, a child that ran to its end, and from 3, one whose operation threw, so stopAt
// can tell a planned stop from both.
constexpr int kStopped = 77;

// Undoes one write or resize: `before` goes back at `offset`, then the file gets the length
// `sizeBefore` again.
struct Written {
    std::string path;
    std::uint64_t offset = 0;
    std::vector<std::uint8_t> before;
    bool existed = true;
    std::uint64_t sizeBefore = 0;
};

struct Harness {
    bool armed = false;
    int stopAt = 0;  // 0: count only
    int seen = 0;
    crashharness::Mode mode = crashharness::Mode::Kill;
    std::vector<Written> unsynced;              // block writes and resizes not yet synced
    std::string madeJournal;                    // made, its entry not yet synced
    bool madeJournalSynced = false;             // its content synced
    std::map<std::string, std::vector<std::uint8_t>> removedJournals;  // removed, folder not yet synced
};

Harness harness;

// Gives fewer bytes than asked when the range runs past the end of the file, and none when the
// file cannot be opened.
std::vector<std::uint8_t> readRange(const std::string& path, std::uint64_t offset, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const ssize_t got = ::pread(fd, bytes.data(), size, static_cast<off_t>(offset));
    ::close(fd);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

std::uint64_t fileSize(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const off_t end = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    return end > 0 ? static_cast<std::uint64_t>(end) : 0;
}

void writeAll(const std::string& path, std::uint64_t offset, const std::vector<std::uint8_t>& bytes, bool create) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0) return;
    (void)::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    ::close(fd);
}

// What a power loss takes back.
void losePending() {
    // Newest first, so that a block written twice ends with its oldest bytes: for A to B to C the
    // saved bytes are A and B, and undoing puts back B, then A.
    for (auto it = harness.unsynced.rbegin(); it != harness.unsynced.rend(); ++it) {
        writeAll(it->path, it->offset, it->before, false);
        (void)::truncate(it->path.c_str(), static_cast<off_t>(it->sizeBefore));
    }
    if (!harness.madeJournal.empty()) {
        if (harness.madeJournalSynced)
            ::unlink(harness.madeJournal.c_str());  // the content reached the disk, its name did not
        else
            (void)::truncate(harness.madeJournal.c_str(), 0);
    }
    for (const auto& [path, content] : harness.removedJournals) writeAll(path, 0, content, true);
}

}  // namespace

namespace datafile {

void fileEvent(const FileEvent& event) {
    if (!harness.armed) return;
    ++harness.seen;
    // The event at hand is counted but neither carried out nor saved yet, so losePending takes
    // back only earlier ones.
    if (harness.stopAt != 0 && harness.seen == harness.stopAt) {
        if (harness.mode == crashharness::Mode::PowerLoss) losePending();
        ::_exit(kStopped);
    }
    if (harness.mode != crashharness::Mode::PowerLoss) return;
    switch (event.kind) {
        case FileEventKind::BlockWrite:
            // Read now, while the old bytes are still there. A 50-byte write at offset 80 of a
            // 100-byte file saves 20 bytes and the size 100; the undo cuts the added 30 off.
            harness.unsynced.push_back({event.path, event.offset, readRange(event.path, event.offset, event.size),
                                        true, fileSize(event.path)});
            break;
        case FileEventKind::FileResize: {
            const std::uint64_t size = fileSize(event.path);
            Written resized{event.path, 0, {}, true, size};
            // Only shrinking loses bytes: from 10 to 4, bytes 4 to 9 are saved. Growing needs just
            // the old size.
            if (event.offset < size) {
                resized.offset = event.offset;
                resized.before = readRange(event.path, event.offset, static_cast<std::size_t>(size - event.offset));
            }
            harness.unsynced.push_back(std::move(resized));
            break;
        }
        case FileEventKind::FileSync:
            std::erase_if(harness.unsynced, [&](const Written& w) { return w.path == event.path; });
            break;
        case FileEventKind::JournalCreate:
            harness.madeJournal = event.path;
            harness.madeJournalSynced = false;
            break;
        case FileEventKind::JournalSync: harness.madeJournalSynced = true; break;
        case FileEventKind::FolderSync:
            harness.madeJournal.clear();
            harness.removedJournals.clear();
            break;
        case FileEventKind::JournalRemove:
            harness.removedJournals[event.path] = readRange(event.path, 0, static_cast<std::size_t>(fileSize(event.path)));
            break;
        case FileEventKind::JournalWrite: break;
    }
}

}  // namespace datafile

namespace crashharness {

namespace {

// Runs the operation in a child; its exit status, and the events counted
// when it ran to its end.
std::pair<int, int> runChild(int n, Mode mode, const std::function<void()>& operation) {
    int channel[2];
    if (::pipe(channel) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(channel[0]);
        // Set after the fork, so the parent's harness stays unarmed and its own file events are
        // ignored.
        harness = Harness{};
        harness.armed = true;
        harness.stopAt = n;
        harness.mode = mode;
        try {
            operation();
        } catch (...) {
            ::_exit(3);
        }
        const int seen = harness.seen;
        (void)::write(channel[1], &seen, sizeof seen);
        ::_exit(0);
    }
    ::close(channel[1]);
    int seen = -1;
    // A child that stops early writes no count; with the parent's write end closed, the read then
    // ends at once and gives -1.
    if (::read(channel[0], &seen, sizeof seen) != static_cast<ssize_t>(sizeof seen)) seen = -1;
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    // A child ended by a signal gives -1, which both callers treat as a failure.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, seen};
}

}  // namespace

int countEvents(const std::function<void()>& operation) {
    // Events count from 1, so 0 never stops the child.
    const auto [status, seen] = runChild(0, Mode::Kill, operation);
    if (status != 0) throw std::runtime_error("the operation failed in its child process");
    return seen;
}

// With 5 events in all, n = 5 stops after four changes and gives true; n = 6 lets the operation
// finish and gives false.
bool stopAt(int n, Mode mode, const std::function<void()>& operation) {
    const auto [status, seen] = runChild(n, mode, operation);
    if (status == kStopped) return true;
    if (status != 0) throw std::runtime_error("the operation failed in its child process");
    return false;
}

}  // namespace crashharness
