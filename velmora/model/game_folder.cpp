/*
 * Recognises a game folder, finds its files whatever the case of their names, and reads slot
 * captions and dates from them. File lookups go through resolveInFolder, so the rest of the code
 * can use fixed upper-case names. checkFolder fills a GameFolder by normalising the path, testing
 * it, counting the slots and then reading the captions; slotSelectable later relies on the count
 * stored there.
 */
#include "model/game_folder.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "common/little_endian.hpp"
#include "records/data_file.hpp"

namespace velmora {

namespace {

constexpr std::array<std::string_view, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                       "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> kMonths = {"January", "February", "March",     "April",
                                                      "May",     "June",     "July",      "August",
                                                      "September", "October", "November", "December"};

// The unsigned char casts are needed because toupper is undefined for negative values, which
// accented bytes become where char is signed.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

bool isFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

std::string slotFileBaseName(std::string_view prefix, int slot) {
    return std::string(prefix) + std::to_string(slot) + ".S16";
}

}  // namespace

TGameDate TGameDate::fromBytes(std::span<const std::uint8_t> bytes) {
    TGameDate d;
    d.DateWord0 = le::read<std::uint16_t>(bytes, 0);
    // Indexing a span does no bounds check, so the caller must supply at least 8 bytes; toBytes
    // writes the same offsets back.
    d.Weekday = bytes[2];
    d.Day = bytes[3];
    d.Month = bytes[4];
    d.Year = bytes[5];
    d.DateByte6 = bytes[6];
    d.Unused7 = bytes[7];
    return d;
}

std::array<std::uint8_t, kGameDateSize> TGameDate::toBytes() const {
    std::array<std::uint8_t, kGameDateSize> b{};
    le::write<std::uint16_t>(b, 0, DateWord0);
    b[2] = Weekday;
    b[3] = Day;
    b[4] = Month;
    b[5] = Year;
    b[6] = DateByte6;
    b[7] = Unused7;
    return b;
}

std::string normaliseFolder(std::string_view folder) {
    std::string out(folder);
    // The empty test must come first, since back() on an empty string is undefined.
    if (out.empty() || out.back() != kFolderSeparator) out += kFolderSeparator;
    return out;
}

std::filesystem::path resolveInFolder(std::string_view folder, std::string_view name) {
    const std::filesystem::path dir{std::string(folder)};
    std::filesystem::path exact = dir / std::string(name);
    std::error_code ec;
    if (std::filesystem::exists(exact, ec)) return exact;
    std::filesystem::directory_iterator it(dir, ec);
    // A folder that cannot be listed still yields a path, so the failure surfaces later, when the
    // caller tests or opens it.
    if (ec) return exact;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string entry = it->path().filename().string();
        if (sameIgnoringCase(entry, name)) return it->path();
    }
    return exact;
}

bool isGameFolder(std::string_view folder) {
    // The two names are kept in locals because the loop below holds string_views into them.
    const std::string player = slotFileBaseName(kPlayerFilePrefix, 1);
    const std::string team = slotFileBaseName(kTeamFilePrefix, 1);
    for (std::string_view name : {kGameProgramFile, kSlotIndexFile, std::string_view(player), std::string_view(team)})
        if (!isFile(resolveInFolder(folder, name))) return false;
    return true;
}

int countSlots(std::string_view gamePath) {
    // Counting stops at the first gap: with player files 1, 2 and 4 the result is 2.
    int k = 0;
    while (isFile(resolveInFolder(gamePath, slotFileBaseName(kPlayerFilePrefix, k + 1)))) ++k;
    return k;
}

void readSlotCaptions(std::string_view gamePath, std::array<std::string, kSlotButtonCount>& captions) {
    const DataFile in = DataFile::open(resolveInFolder(gamePath, kSlotIndexFile), DataFile::Access::Read);
    if (!in.isOpen()) return;
    std::array<std::uint8_t, kCaptionRecordSize> record{};
    for (std::size_t k = 0; k < captions.size(); ++k) {
        // Slot 3 has k = 2, so its record starts at byte 160. A short read ends the loop but keeps
        // the captions already assigned.
        if (!in.readExactly(static_cast<std::int64_t>(k * kCaptionRecordSize), record)) return;
        // Without a NUL, find returns end() and the caption takes all 80 bytes.
        const auto end = std::find(record.begin(), record.end(), std::uint8_t{0});
        captions[k].assign(record.begin(), end);
    }
}

std::string slotFileName(std::string_view gamePath, std::string_view prefix, int slot) {
    return resolveInFolder(gamePath, slotFileBaseName(prefix, slot)).string();
}

std::optional<TGameDate> readGameDate(std::string_view gamePath, int slot) {
    const DataFile in = DataFile::open(slotFileName(gamePath, kGeneralFilePrefix, slot), DataFile::Access::Read);
    std::array<std::uint8_t, kGameDateSize> bytes{};
    if (!in.isOpen() || !in.readExactly(0, bytes)) return std::nullopt;
    return TGameDate::fromBytes(bytes);
}

std::string_view monthName(int month) {
    // The range test runs before the cast, as month 0 would otherwise become a huge unsigned
    // index.
    return month >= 1 && month <= static_cast<int>(kMonths.size()) ? kMonths[static_cast<std::size_t>(month - 1)]
                                                                    : std::string_view{};
}

std::string_view weekdayName(int weekday) {
    return weekday >= 1 && weekday <= static_cast<int>(kWeekdays.size())
               ? kWeekdays[static_cast<std::size_t>(weekday - 1)]
               : std::string_view{};
}

std::string gameDateText(const TGameDate& date) {
    return std::string(weekdayName(date.Weekday)) + ", " + std::to_string(date.Day) + " " +
           std::string(monthName(date.Month)) + " " + std::to_string(1900 + date.Year);
}

bool checkFolder(GameFolder& state, std::string_view folder) {
    const std::string path = normaliseFolder(folder);
    // Tested before the first assignment, so a refused folder cannot leave state half updated.
    if (!isGameFolder(path)) return false;
    state.GamePath = path;
    state.SlotCount = countSlots(path);
    state.Captions = {};
    readSlotCaptions(path, state.Captions);
    return true;
}

bool slotSelectable(const GameFolder& state, int slot) {
    // countSlots has no upper limit, so SlotCount can exceed the seven buttons and both bounds are
    // needed.
    return slot >= 1 && slot <= kSlotButtonCount && slot <= state.SlotCount;
}

}  // namespace velmora
