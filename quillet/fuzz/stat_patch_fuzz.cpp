// Fuzz target: reading and writing the seven stats of a character file, and
// the stat texts typed in.
//
// Input: part 0 holds the seven stats to write (one byte each), part 1 a
// text typed into a stat box, part 2 the character file's bytes. Checks that
// a file of 32 bytes or more reads the seven bytes at their offsets and that
// a write changes exactly those seven bytes and nothing else, that a shorter
// file is refused untouched, and that a stat text is read back only as a
// number from 0 to 255.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "core/folder_listing.hpp"
#include "core/stat_patch.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzzsupport;
    using Kind = quillet::FileOutcome::Kind;
    const auto parts = splitParts({data, size}, 3);
    Reader statBytes(parts[0]);
    quillet::Stats stats{};
    for (auto& stat : stats) stat = statBytes.byte();
    const std::string_view typed = asText(parts[1]);
    const Bytes original(parts[2].begin(), parts[2].end());
    const bool longEnough = original.size() >= quillet::kMinimumFileSize;

    // A stat text is a number of one to three digits up to 255, blanks around it.
    if (const auto stat = quillet::parseStatText(typed)) {
        require(typed.find_first_of("0123456789") != std::string_view::npos, "a stat text holds a digit");
        require(quillet::parseStatText(quillet::statText(*stat)) == stat, "a stat's text reads back as the stat");
    } else {
        require(!quillet::badStatMessage(0, typed).empty(), "a refused text has a message");
    }
    (void)quillet::isCharacterFileName(typed);

    const std::filesystem::path file = ScratchDir::path() / "CHAR.GCD";
    writeFile(file, original);

    for (const auto access : {quillet::ReadAccess::ReadWrite, quillet::ReadAccess::ReadOnly}) {
        const quillet::FileOutcome read = quillet::readStats(file.string(), access);
        if (longEnough) {
            require(read.kind == Kind::Done, "a long enough file reads");
            for (std::size_t row = 0; row < quillet::kStatCount; ++row) {
                require(read.stats[row] == original[quillet::kStatTable[row].offset], "each stat is its byte");
            }
        } else {
            require(read.kind == Kind::TooShort && read.fileSize == original.size(), "a short file is refused");
            require(!quillet::loadFailureMessage(read, file.string(), access).empty(), "a refusal has a message");
        }
    }
    std::istringstream stream(std::string(original.begin(), original.end()));
    require(quillet::readStatsFrom(stream).ok() == longEnough, "a stream reads as the file does");

    std::size_t rowsWritten = 0;
    const quillet::FileOutcome written =
        quillet::writeStats(file.string(), stats, [&](std::size_t row) { require(row == rowsWritten++, "rows in order"); });
    const Bytes after = readFile(file);
    require(after.size() == original.size(), "a write keeps the file's length");
    if (longEnough) {
        require(written.ok() && rowsWritten == quillet::kStatCount, "a long enough file is written");
        Bytes expected = original;
        for (std::size_t row = 0; row < quillet::kStatCount; ++row) expected[quillet::kStatTable[row].offset] = stats[row];
        require(after == expected, "only the seven stat bytes change");
    } else {
        require(written.kind == Kind::TooShort && rowsWritten == 0, "a short file is not written");
        require(after == original, "a refused file stays as it was");
        require(!quillet::saveFailureMessage(written, file.string()).empty(), "a refusal has a message");
    }
    return 0;
}
