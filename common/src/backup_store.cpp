/*
 * Keeps dated copies of a group of files, one folder per backup, each with a text manifest that
 * holds every file's size and checksum. A write copies the files into a hidden folder, adds the
 * manifest last and then renames the folder to its ID, so an ID in the listing stands for a
 * finished copy. Listing and reading go the other way: they accept names shaped like an ID, parse
 * the manifest, and reading also compares each file with it. Trimming relies on IDs sorting by
 * time, and clears away what stopped runs left behind. No index is held in memory; each call looks
 * at the subject's folder afresh.
 */
#include "common/backup_store.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#include "common/transaction.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif

namespace datafile {

namespace fs = std::filesystem;

namespace {

// parseManifest compares this line exactly, so changing it makes list() pass over existing backups
// and read() report them as damaged.
constexpr std::string_view kManifestFirstLine = "suite-backup 1";
// Both prefixes start with a dot, which isBackupId refuses, so folders under these names stay out
// of list() until keepNewest finds them by prefix.
constexpr std::string_view kIncompletePrefix = ".incomplete-";
constexpr std::string_view kRemovingPrefix = ".removing-";
// A backup still being written is left alone this long before a rotation
// takes it for the leftover of a program that was stopped.
constexpr auto kLeftoverAge = std::chrono::hours(1);
// How many IDs one millisecond may give: the bare one and "-01" .. "-99".
constexpr int kIdsPerMillisecond = 100;
// The readable part of a subject's folder name, at most this long.
constexpr std::size_t kReadableNameMax = 48;

// Fills the text from the right, four bits a step, and keeps leading zeros: 255 gives
// "00000000000000ff". The digits are lower case because parseUnsigned accepts no capitals.
std::string hex16(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    return text;
}

// Twelve random hex digits make a clash unlikely but not impossible, so write() still tries
// another name when the folder exists.
std::string randomName(std::string_view prefix) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::random_device random;
    std::string name(prefix);
    for (int i = 0; i < 12; ++i) name += kDigits[random() % 16];
    return name;
}

// A view of the same memory without a copy; the text must outlive the span.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// "home-user-cm2-slot-1-3fa9c0d1e2b3a4f5": the letters and digits of the
// subject (other runs of characters become one '-'), the last 48 of them,
// and a hash of the whole key, so that two subjects never share a folder.
std::string subjectFolderName(const std::string& subject) {
    // For "/home/user/cm2" the first slash adds nothing, since the text is still empty, and the
    // later ones each give one '-': "home-user-cm2".
    std::string readable;
    for (const char c : subject) {
        const auto u = static_cast<unsigned char>(c);
        // isalnum is undefined for negative values, hence the unsigned copy; the test against 0x80
        // keeps bytes of non-ASCII letters out whatever the locale says.
        if (u < 0x80 && (std::isalnum(u) != 0 || c == '.' || c == '_')) {
            readable += c;
        } else if (!readable.empty() && readable.back() != '-') {
            readable += '-';
        }
    }
    // The cut comes before the trimming, because it can leave a '-' or '.' at the front. The end
    // is kept, as the last parts of a path tell neighbours apart best.
    if (readable.size() > kReadableNameMax) readable.erase(0, readable.size() - kReadableNameMax);
    while (!readable.empty() && (readable.front() == '-' || readable.front() == '.')) readable.erase(0, 1);
    while (!readable.empty() && readable.back() == '-') readable.pop_back();
    // The hash is taken of the subject as given, not of the readable part: "a/b" and "a-b" both
    // read as "a-b" and differ in the hash. A change to either part of the name would leave
    // existing backups under a folder that is no longer looked in.
    const std::string hash = hex16(journalChecksum(bytesOf(subject)));
    return readable.empty() ? hash : readable + "-" + hash;
}

// A name the manifest may give a file: one of the backup's own folder.
bool plainFileName(std::string_view name) {
    // read() joins these names to the backup's folder, so a separator, a colon or ".." could lead
    // elsewhere. The same test runs when a backup is written and when a manifest is parsed.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("/\\:") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The manifest has one field per line, so a raw line break in a value would end it early and turn
// the rest into another field. The backslash is doubled so that a value holding a backslash and an
// 'n' comes back as those two characters.
std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

std::string unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept; this test also keeps the
        // step to the next character inside the text.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        // Anything but 'n' and 'r' stands for itself, which is how a doubled backslash becomes a
        // single one.
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// The size and checksum stay zero until copySyncedFile has counted and summed the bytes.
struct ManifestFile {
    std::string name;
    std::uint64_t size = 0;
    std::uint64_t checksum = 0;
};

// While a backup is written, files[i] belongs to the i-th path passed to write(); the copy loop
// depends on that order.
struct Manifest {
    std::string change;
    std::string source;
    std::string subject;
    std::int64_t millis = 0;
    std::vector<ManifestFile> files;
};

// The file name comes last on its line so that it may hold spaces; size and checksum hold none.
std::string manifestText(const Manifest& m) {
    std::string text(kManifestFirstLine);
    text += "\nchange " + escaped(m.change);
    text += "\nsource " + escaped(m.source);
    text += "\nsubject " + escaped(m.subject);
    text += "\ntime " + std::to_string(m.millis);
    for (const ManifestFile& f : m.files)
        text += "\nfile " + std::to_string(f.size) + " " + hex16(f.checksum) + " " + escaped(f.name);
    // The closing line is the sign of a whole manifest: parseManifest refuses text that was cut
    // off before it.
    text += "\nend\n";
    return text;
}

// Digits only: empty text, a sign, a space or a capital hex letter gives nothing. "1a" in base 16
// is 1 * 16 + 10 = 26.
std::optional<std::uint64_t> parseUnsigned(std::string_view text, int base) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    }
    return value;
}

// The manifest's fields, or nothing when it is not a whole manifest.
std::optional<Manifest> parseManifest(std::string_view text) {
    Manifest m;
    bool first = true;
    bool ended = false;
    bool timed = false;
    std::size_t at = 0;
    while (at < text.size() && !ended) {
        // A last line without a line break makes find return npos; min turns that into the end of
        // the text, and the next position then lies past it, which ends the loop.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (first) {
            if (line != kManifestFirstLine) return std::nullopt;
            first = false;
            continue;
        }
        // A line without a space, such as "end", is all key and has an empty value.
        const std::size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        const std::string_view value = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (key == "end") {
            ended = true;
        } else if (key == "change") {
            m.change = unescaped(value);
        } else if (key == "source") {
            m.source = unescaped(value);
        } else if (key == "subject") {
            m.subject = unescaped(value);
        } else if (key == "time") {
            const auto millis = parseUnsigned(value, 10);
            if (!millis) return std::nullopt;
            m.millis = static_cast<std::int64_t>(*millis);
            timed = true;
        } else if (key == "file") {
            // In "5 00ab my file.txt" the spaces are at 1 and 6, so the size is "5", the checksum
            // "00ab" and the name all that follows, spaces included. A missing first space is
            // carried into `third`, so one test covers both.
            const std::size_t second = value.find(' ');
            const std::size_t third = second == std::string_view::npos ? second : value.find(' ', second + 1);
            if (third == std::string_view::npos) return std::nullopt;
            const auto size = parseUnsigned(value.substr(0, second), 10);
            const auto checksum = parseUnsigned(value.substr(second + 1, third - second - 1), 16);
            std::string name = unescaped(value.substr(third + 1));
            if (!size || !checksum || !plainFileName(name)) return std::nullopt;
            m.files.push_back({std::move(name), *size, *checksum});
        }
        // Other keys are left for later versions to give meaning to.
    }
    // The time and the closing line are required; the text fields may be missing and then stay
    // empty.
    if (!ended || !timed) return std::nullopt;
    return m;
}

std::string pathText(const fs::path& path) { return path.string(); }

// Writes a new file whole and syncs it; empty, or why not.
std::string writeSyncedFile(const fs::path& path, std::span<const std::uint8_t> content) {
    OpenedHandle made = openDataHandle(path.string(), Access::CreateNew);
    if (!made) return pathText(path) + " cannot be made (" + made.problem + ")";
    // From here the handle is closed by hand, so that a failure to close can be reported too; no
    // return may come between this line and the close.
    const int handle = made.release();
    const HandleWrite written = writeAtHandle(handle, 0, content);
    std::string problem;
    if (!written.ok()) {
        problem = pathText(path) + " cannot be written after " + std::to_string(written.written) + " of " +
                  std::to_string(content.size()) + " bytes (" + written.problem + ")";
    } else if (std::string synced = syncHandle(handle); !synced.empty()) {
        problem = pathText(path) + " cannot be synced to the disk (" + synced + ")";
    }
    // The close runs whatever happened before, but its own failure is reported only if nothing
    // went wrong earlier, so the first cause is the one shown.
    if (std::string closed = closeDataHandle(handle); problem.empty() && !closed.empty())
        problem = pathText(path) + " cannot be closed (" + closed + ")";
    return problem;
}

// Copies the regular file `from` into the new file `to` a piece at a time,
// summing what it copies, and syncs the copy: empty, or why not.
std::string copySyncedFile(const fs::path& from, const fs::path& to, std::uint64_t& size, std::uint64_t& checksum) {
    OpenedHandle source = openDataHandle(from.string(), Access::Read);
    if (!source) return pathText(from) + " cannot be read (" + source.problem + ")";
    OpenedHandle made = openDataHandle(to.string(), Access::CreateNew);
    if (!made) return pathText(to) + " cannot be made (" + made.problem + ")";
    // Used for the message alone. The copy ends when a read returns no bytes, so an unknown size
    // of 0 does not cut it short.
    const std::uint64_t total = sizeOfHandle(source.handle).value_or(0);
    constexpr std::size_t kPiece = 1u << 20;
    Bytes buffer(kPiece);
    Checksum sum;
    std::uint64_t at = 0;
    std::string problem;
    for (;;) {
        const auto got = readAtHandle(source.handle, at, buffer);
        if (!got) {
            problem = pathText(from) + " cannot be read";
            break;
        }
        if (*got == 0) break;
        const std::span<const std::uint8_t> piece(buffer.data(), *got);
        // The sum covers the very bytes handed to the copy, so the manifest describes what was
        // copied even if the source changes afterwards.
        sum.add(piece);
        const HandleWrite written = writeAtHandle(made.handle, at, piece);
        if (!written.ok()) {
            problem = pathText(to) + " cannot be written after " + std::to_string(at + written.written) + " of " +
                      std::to_string(total) + " bytes (" + written.problem + ")";
            break;
        }
        at += *got;
    }
    if (problem.empty()) {
        if (std::string synced = syncHandle(made.handle); !synced.empty())
            problem = pathText(to) + " cannot be synced to the disk (" + synced + ")";
    }
    if (std::string closed = closeDataHandle(made.release()); problem.empty() && !closed.empty())
        problem = pathText(to) + " cannot be closed (" + closed + ")";
    // These are set after a failure as well and then cover just the part copied, so they count
    // only when the returned text is empty.
    size = at;
    checksum = sum.value();
    return problem;
}

// How a rename of a folder to a name that must be new went.
enum class Renamed { Done, Taken, Failed };

#ifdef _WIN32

Renamed renameToNewName(const fs::path& from, const fs::path& to, std::string& problem) {
    // Without MOVEFILE_REPLACE_EXISTING an existing name is never replaced.
    if (::MoveFileExW(from.wstring().c_str(), to.wstring().c_str(), 0)) return Renamed::Done;
    // Read before fs::exists, which makes system calls of its own and could change the last error.
    const DWORD error = ::GetLastError();
    std::error_code ec;
    // Windows may give another error, such as access denied, when the target is an existing
    // folder; looking for the name sorts those cases under Taken, and write() goes on to the next
    // suffix.
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS || fs::exists(to, ec)) return Renamed::Taken;
    problem = "Windows error " + std::to_string(error);
    return Renamed::Failed;
}

// localtime_s takes the result first and returns zero on success; this wrapper gives both systems
// the same form.
std::optional<std::tm> localTime(std::time_t seconds) {
    std::tm parts{};
    if (::localtime_s(&parts, &seconds) != 0) return std::nullopt;
    return parts;
}

// File names on Windows match without regard to case.
bool sameName(const fs::path& a, const fs::path& b) {
    const std::wstring x = a.wstring();
    const std::wstring y = b.wstring();
    return x.size() == y.size() && ::CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(),
                                                          static_cast<int>(y.size()), TRUE) == CSTR_EQUAL;
}

#else

std::string systemReason(int error) { return std::strerror(error); }

Renamed renameToNewName(const fs::path& from, const fs::path& to, std::string& problem) {
#ifdef RENAME_NOREPLACE
    // The kernel checks and renames in one step here, so no other program can take the name in
    // between.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Renamed::Done;
    if (errno == EEXIST) return Renamed::Taken;
    // A file system that cannot refuse to replace goes on below.
    if (errno != EINVAL && errno != ENOSYS) {
        problem = systemReason(errno);
        return Renamed::Failed;
    }
#endif
    // A folder renamed over another is refused unless that one is empty;
    // the check beforehand keeps even an empty one.
    std::error_code ec;
    if (fs::exists(to, ec)) return Renamed::Taken;
    if (::rename(from.c_str(), to.c_str()) == 0) return Renamed::Done;
    // A folder with content that appeared after the check is still refused by rename, and counts
    // as a taken name rather than a failure.
    if (errno == EEXIST || errno == ENOTEMPTY) return Renamed::Taken;
    problem = systemReason(errno);
    return Renamed::Failed;
}

std::optional<std::tm> localTime(std::time_t seconds) {
    std::tm parts{};
    if (::localtime_r(&seconds, &parts) == nullptr) return std::nullopt;
    return parts;
}

bool sameName(const fs::path& a, const fs::path& b) { return a == b; }

#endif

// Errors are dropped on purpose: what remains keeps its hidden name, and a later keepNewest tries
// again.
void removeQuietly(const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// When a folder of a backup was last written to: the newest time of its
// files, or its own time while it has none (a folder's own time cannot be
// set everywhere, nor does every system move it on when a file in it is
// written).
std::optional<fs::file_time_type> lastWritten(const fs::path& folder) {
    std::error_code ec;
    std::optional<fs::file_time_type> newest;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // Each file has its own error code, so one that cannot be dated is passed over without
        // ending the walk.
        std::error_code timed;
        const fs::file_time_type time = fs::last_write_time(it->path(), timed);
        if (!timed && (!newest || time > *newest)) newest = time;
    }
    // Nothing is returned when the folder cannot be walked to its end, and keepNewest then leaves
    // it alone.
    if (ec) return std::nullopt;
    if (!newest) {
        const fs::file_time_type own = fs::last_write_time(folder, ec);
        if (ec) return std::nullopt;
        newest = own;
    }
    return newest;
}

}  // namespace

// The ID is in UTC, so it does not jump with summer time; 7:08:09.045 on 5 March 2024 gives
// "20240305-070809-045". Fixed widths make the order of the texts the order of the times.
std::string backupId(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // floor rounds toward the past, so that the remainder within the day is not negative even for
    // times before 1970.
    const auto millis = floor<milliseconds>(time);
    const auto day = floor<days>(millis);
    const year_month_day date{day};
    const hh_mm_ss<milliseconds> clock{millis - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02u%02u-%02d%02d%02d-%03d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
    return text;
}

// Checks the shape, not the calendar: "99999999-999999-999" passes. The length must be 19, or 22
// with a suffix.
bool isBackupId(std::string_view text) {
    // "YYYYMMDD-HHMMSS-mmm", maybe followed by "-NN".
    constexpr std::string_view kShape = "dddddddd-dddddd-ddd";
    if (text.size() != kShape.size() && text.size() != kShape.size() + 3) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // Past the shape, index 19 must be the dash of the suffix and indexes 20 and 21 its
        // digits.
        const bool dash = i < kShape.size() ? kShape[i] == '-' : i == kShape.size();
        if (dash ? text[i] != '-' : !digit) return false;
    }
    return true;
}

std::string localTimeText(std::int64_t millis) {
    // Rounds down for negative times too: -1 gives -((1 + 999) / 1000) = -1, where plain division
    // would give 0.
    const std::int64_t seconds = millis >= 0 ? millis / 1000 : -((-millis + 999) / 1000);
    const auto parts = localTime(static_cast<std::time_t>(seconds));
    if (!parts) return {};
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &*parts) == 0) return {};
    return text;
}

fs::path resolvedPath(const fs::path& path) {
    std::error_code ec;
    // Links are followed in the part of the path that exists, and the rest is tidied as text, so
    // the path need not exist yet.
    fs::path full = fs::weakly_canonical(path, ec);
    if (ec) full = fs::absolute(path, ec).lexically_normal();
    // "/a/b/" ends in an empty name and becomes "/a/b", so that it compares equal to the form
    // without the slash; a bare root stays as it is.
    if (!full.has_filename() && full.has_relative_path()) full = full.parent_path();
    return full;
}

// Compares whole components, so "/a/bc" is not within "/a/b". A path counts as within itself.
bool pathWithin(const fs::path& inner, const fs::path& outer) {
    const fs::path in = resolvedPath(inner);
    const fs::path out = resolvedPath(outer);
    auto i = in.begin();
    for (auto o = out.begin(); o != out.end(); ++o, ++i) {
        if (i == in.end() || !sameName(*i, *o)) return false;
    }
    return true;
}

BackupStore::BackupStore(fs::path root, std::string subject, Clock clock)
    : root_(std::move(root)), subject_(std::move(subject)), clock_(std::move(clock)) {
    // Nothing is made on the disk here; the first write() makes the folder.
    folder_ = root_ / subjectFolderName(subject_);
}

BackupWrite BackupStore::write(const std::vector<fs::path>& files, std::string_view change) {
    const auto fail = [](std::string problem) { return BackupWrite{{}, std::move(problem)}; };
    if (files.empty()) return fail("there are no files to back up");

    // Every name is checked before anything is made; the files are copied
    // a piece at a time (a slot's files run to a hundred megabytes).
    Manifest manifest;
    manifest.change = std::string(change);
    manifest.subject = subject_;
    // The folder of the first file stands for all of them; files from other folders are copied
    // just the same.
    manifest.source = resolvedPath(files.front()).parent_path().string();
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        // The manifest lies beside the copies, so a file of that name would collide with it.
        if (!plainFileName(name) || name == kBackupManifestName)
            return fail("\"" + name + "\" cannot be backed up under that name");
        for (const ManifestFile& earlier : manifest.files) {
            // All copies go into one folder, so equal names from two folders cannot both be kept.
            if (earlier.name == name) return fail("two files are named " + name);
        }
        if (const std::string kind = specialFileKind(file.string()); !kind.empty())
            return fail(pathText(file) + " cannot be read (" + notRegularProblem(kind) + ")");
        manifest.files.push_back({name, 0, 0});
    }
    // One reading of the clock serves both the manifest's time and the ID, so the two agree.
    const auto now = clock_ ? clock_() : std::chrono::system_clock::now();
    manifest.millis = std::chrono::floor<std::chrono::milliseconds>(now).time_since_epoch().count();

    // The store's folders, made when missing; the entries of new ones synced.
    std::error_code ec;
    const bool madeFolders = fs::create_directories(folder_, ec);
    if (ec) return fail("the backup folder " + pathText(folder_) + " cannot be made (" + ec.message() + ")");
    if (madeFolders) {
        // A new root is an entry in its parent and the subject's folder an entry in the root, so
        // both are synced.
        syncFolderEntries(root_.parent_path().string());
        syncFolderEntries(root_.string());
    }

    // The backup in a hidden folder of its own, every file synced.
    fs::path incomplete;
    for (int attempt = 0; attempt < 16 && incomplete.empty(); ++attempt) {
        const fs::path candidate = folder_ / randomName(kIncompletePrefix);
        // create_directory returns false without an error when the name exists, which leads to
        // another try; a real error ends the loop, and its message goes into the result.
        if (fs::create_directory(candidate, ec)) incomplete = candidate;
        else if (ec) break;
    }
    if (incomplete.empty())
        return fail("no folder for the backup can be made in " + pathText(folder_) +
                    (ec ? " (" + ec.message() + ")" : std::string()));
    // Every failure after the hidden folder exists must leave through here, or the partial copy
    // would stay until a later clean-up.
    const auto abandon = [&](std::string problem) {
        removeQuietly(incomplete);
        syncFolderEntries(folder_.string());
        return fail(std::move(problem));
    };
    for (std::size_t i = 0; i < files.size(); ++i) {
        ManifestFile& copied = manifest.files[i];
        if (std::string problem = copySyncedFile(files[i], incomplete / copied.name, copied.size, copied.checksum);
            !problem.empty())
            return abandon(problem);
    }
    const std::string text = manifestText(manifest);
    // The manifest has to follow the copies, since their sizes and sums are known only then.
    if (std::string problem = writeSyncedFile(incomplete / kBackupManifestName, bytesOf(text)); !problem.empty())
        return abandon(problem);
    // Synced before the rename, so that the final name does not reach the disk ahead of the
    // entries inside the folder.
    syncFolderEntries(incomplete.string());

    // Whole: it takes its ID in one step.
    const std::string base = backupId(now);
    // A second backup in the same millisecond finds the bare ID taken and gets "-01", the next
    // "-02", up to "-99". The rename must refuse an existing name, or an earlier backup could be
    // replaced.
    for (int n = 0; n < kIdsPerMillisecond; ++n) {
        char suffix[8] = "";
        if (n > 0) std::snprintf(suffix, sizeof suffix, "-%02d", n);
        const std::string id = base + suffix;
        std::string problem;
        switch (renameToNewName(incomplete, folder_ / id, problem)) {
            case Renamed::Done:
                syncFolderEntries(folder_.string());
                return {id, {}};
            case Renamed::Taken: break;
            case Renamed::Failed:
                return abandon("the backup cannot be named " + id + " in " + pathText(folder_) + " (" + problem + ")");
        }
    }
    return abandon("every ID of " + base + " is taken in " + pathText(folder_));
}

BackupWrite BackupStore::writeKeeping(const std::vector<fs::path>& files, std::string_view change, std::size_t keep) {
    BackupWrite written = write(files, change);
    // Older backups are touched only after the new one is in place, and at least one is kept even
    // when `keep` is 0. A failure to trim is not reported, as the new backup stands regardless.
    if (written.ok()) (void)keepNewest(std::max<std::size_t>(keep, 1));
    return written;
}

bool BackupStore::hasBackupWithin(std::chrono::milliseconds window) const {
    const BackupListing listing = list();
    if (listing.backups.empty()) return false;
    const auto now = clock_ ? clock_() : std::chrono::system_clock::now();
    const std::int64_t age =
        std::chrono::floor<std::chrono::milliseconds>(now).time_since_epoch().count() - listing.backups.front().millis;
    // A newest backup dated in the future, as after the clock was set back, does not count as
    // recent. With a window of 1000 an age of 999 counts and 1000 does not.
    return age >= 0 && age < window.count();
}

BackupListing BackupStore::list() const {
    BackupListing listing;
    std::error_code ec;
    // Before the first write there is no folder, which is an empty listing and not a problem.
    if (!fs::exists(folder_, ec)) return listing;
    fs::directory_iterator it(folder_, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string id = it->path().filename().string();
        if (!isBackupId(id)) continue;
        // A folder without a whole manifest is no backup of this store.
        const WholeFile whole = readWholeFile((it->path() / kBackupManifestName).string());
        if (!whole.bytes) continue;
        const auto manifest =
            parseManifest(std::string_view(reinterpret_cast<const char*>(whole.bytes->data()), whole.bytes->size()));
        if (!manifest) continue;
        listing.backups.push_back({id, localTimeText(manifest->millis), manifest->change, manifest->source,
                                   manifest->millis});
    }
    // When the walk breaks off, the backups found so far are returned along with the problem;
    // check ok() before taking the list as complete.
    if (ec) listing.problem = "the backup folder " + pathText(folder_) + " cannot be read (" + ec.message() + ")";
    // Newest first. A suffixed ID is longer than the bare one of its millisecond and so sorts as
    // newer, which matches the order in which write() gives them out.
    std::sort(listing.backups.begin(), listing.backups.end(),
              [](const BackupSummary& a, const BackupSummary& b) { return a.id > b.id; });
    return listing;
}

std::string BackupStore::keepNewest(std::size_t count) {
    const BackupListing listing = list();
    // Nothing is removed on the strength of a partial listing, since the backups counted as newest
    // might not be.
    if (!listing.ok()) return listing.problem;
    std::string problem;
    // The first `count` entries are the newest and stay; a count of 0 removes every listed backup.
    for (std::size_t i = count; i < listing.backups.size(); ++i) {
        // Out of the listing in one step first, so that a removal stopped
        // part way leaves no backup with files missing.
        const fs::path removing = folder_ / randomName(kRemovingPrefix);
        std::error_code ec;
        fs::rename(folder_ / listing.backups[i].id, removing, ec);
        if (ec) {
            // The first failure is the one returned, and the remaining backups are still tried.
            if (problem.empty())
                problem = "the backup " + listing.backups[i].id + " cannot be removed (" + ec.message() + ")";
            continue;
        }
        removeQuietly(removing);
    }
    // Leftovers of removals and of backups that were stopped part way.
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    // Collected first and removed after the walk, because it is unspecified whether an iterator
    // sees changes made to its folder meanwhile.
    std::vector<fs::path> leftovers;
    for (fs::directory_iterator it(folder_, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // These were given up when they were renamed, so they go whatever their age.
        if (name.rfind(kRemovingPrefix, 0) == 0) {
            leftovers.push_back(it->path());
        } else if (name.rfind(kIncompletePrefix, 0) == 0) {
            const auto written = lastWritten(it->path());
            // A recent folder may belong to a write still running in another program, and one
            // whose time cannot be told is left as well.
            if (written && now - *written > kLeftoverAge) leftovers.push_back(it->path());
        }
    }
    for (const fs::path& leftover : leftovers) removeQuietly(leftover);
    syncFolderEntries(folder_.string());
    return problem;
}

BackupContent BackupStore::read(std::string_view id) const {
    BackupContent content;
    // The shape allows digits and dashes alone, so the ID cannot lead out of the subject's folder
    // when joined to it.
    if (!isBackupId(id)) return content;
    const fs::path folder = folder_ / std::string(id);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return content;
    // Set before anything is read, so a caller can tell a backup that does not exist (found is
    // false, no problem) from one that cannot be read.
    content.found = true;
    const WholeFile whole = readWholeFile((folder / kBackupManifestName).string());
    if (!whole.bytes) {
        content.problem = "the manifest of backup " + std::string(id) + " cannot be read (" + whole.problem + ")";
        return content;
    }
    const auto manifest =
        parseManifest(std::string_view(reinterpret_cast<const char*>(whole.bytes->data()), whole.bytes->size()));
    if (!manifest) {
        content.problem = "the manifest of backup " + std::string(id) + " is damaged";
        return content;
    }
    content.summary = {std::string(id), localTimeText(manifest->millis), manifest->change, manifest->source,
                       manifest->millis};
    for (const ManifestFile& file : manifest->files) {
        WholeFile bytes = readWholeFile((folder / file.name).string());
        if (!bytes.bytes) {
            content.problem = file.name + " of backup " + std::string(id) + " cannot be read (" + bytes.problem + ")";
            return content;
        }
        // The size is compared first, which spares summing a file that was cut short or has grown.
        if (bytes.bytes->size() != file.size || journalChecksum(*bytes.bytes) != file.checksum) {
            content.problem = file.name + " of backup " + std::string(id) + " is damaged (it is not as it was written)";
            return content;
        }
        // A problem with a later file leaves the earlier ones in `files`, so the content is whole
        // only when `problem` is empty.
        content.files.push_back({file.name, std::move(*bytes.bytes)});
    }
    return content;
}

}  // namespace datafile
