// tarnique-cli: the editor's block, targets and editing rule from the
// command line, and the two steps that make a configured copy of the program.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/data_file.hpp"
#include "common/terminal_output.hpp"
#include "core/config_block.hpp"
#include "core/definition.hpp"
#include "core/embedded_block.hpp"
#include "core/memory_scan.hpp"
#include "core/scan_entry.hpp"
#include "core/scan_file.hpp"
#include "core/targets.hpp"
#include "core/value_hold.hpp"
#include "core/value_table.hpp"
#include "stop_request.hpp"

namespace {

using tarnique::Bytes;
using tarnique::ConfigBlock;
using tarnique::TargetMode;
using tarnique::candidateCount;
using tarnique::hexAddress;

constexpr const char* kUsage =
    "usage: tarnique-cli [--block FILE] --file TARGET read\n"
    "       tarnique-cli [--block FILE] --file TARGET set [--as-typed] ROW TEXT\n"
    "       tarnique-cli [--block FILE] --file TARGET patch\n"
    "       tarnique-cli [--block FILE] --pid PID read\n"
    "       tarnique-cli [--block FILE] --pid PID set [--as-typed] ROW TEXT\n"
    "       tarnique-cli [--block FILE] --pid PID patch\n"
    "       tarnique-cli [--block FILE] --pid PID hold ROW [VALUE] [ROW [VALUE] ...] [--every MS]\n"
    "       tarnique-cli processes\n"
    "       tarnique-cli pack DEFINITION BLOCKFILE\n"
    "       tarnique-cli embed BLOCKFILE --program IN --out OUT\n"
    "       tarnique-cli scan [--scan FILE] --pid PID --type TYPE [--unaligned] VALUE\n"
    "       tarnique-cli scan [--scan FILE] next VALUE|changed|unchanged|increased|decreased\n"
    "       tarnique-cli scan [--scan FILE] list\n"
    "       tarnique-cli scan [--scan FILE] add ADDRESS DESCRIPTION TYPE --def DEFINITION\n"
    "\n"
    "  --block FILE   use the block in FILE (a 7476-byte block file, or a program\n"
    "                 carrying one) instead of the block built into this program\n"
    "  --file TARGET  the target is the file TARGET (a block for files)\n"
    "  --pid PID      the target is the memory of process PID (a block for processes)\n"
    "\n"
    "  read           one line per entry: description, value, range, by tabs\n"
    "                 (the value is empty when the target cannot be opened)\n"
    "  set ROW TEXT   write the number TEXT to ROW (0-based) and print it; TEXT is\n"
    "                 digits only, as read prints a value, and at most the row's\n"
    "                 largest number: other text is refused (exit 2) and nothing\n"
    "                 is written; exit 1 when the write failed or was refused\n"
    "    --as-typed   type TEXT into the empty edit box for ROW instead: clean it\n"
    "                 to digits, cut it back to the row's limit, write it and\n"
    "                 print the final box text\n"
    "  patch          apply the patch list and print DONE; exit 1 when the target\n"
    "                 cannot be opened or a byte could not be written\n"
    "  hold           keep each ROW of a running game at VALUE (checked as set\n"
    "                 checks TEXT), or at the value it has now when no VALUE or -\n"
    "                 follows the ROW: every MS milliseconds (default 700, the\n"
    "                 table's refresh) each value is read and written back only\n"
    "                 when the game changed it. Ctrl+C or SIGTERM ends the hold\n"
    "                 with a line saying how many writes were needed (exit 0);\n"
    "                 the game ending ends it with exit 1, and so does a row whose\n"
    "                 value cannot be written back (it is let go, said at once)\n"
    "\n"
    "A file target must be a regular file, and it never grows: a value or a patch\n"
    "list that lies, even partly, past its end is refused and nothing is written.\n"
    "  processes      print PID<TAB>NAME for each running process (at most 1000)\n"
    "  pack           build a block file from a text definition\n"
    "  embed          copy program IN to OUT with the block written over its block\n"
    "\n"
    "  scan           find where process PID keeps VALUE as TYPE (a type of the\n"
    "                 definition: 0-127, 0-255, 0-32767, 0-65535, 0-2147438647,\n"
    "                 float; a float matches when the table would show VALUE),\n"
    "                 at aligned places unless --unaligned; keep the candidates\n"
    "                 in the scan file (default: tarnique/scan.tqs in the user's\n"
    "                 cache folder) and print their count, and when at most 20,\n"
    "                 their addresses and values\n"
    "  scan next      keep the candidates that now hold VALUE, or that changed,\n"
    "                 stayed unchanged, increased or decreased since the last scan\n"
    "  scan list      print the candidates' addresses and current values (the\n"
    "                 first 20)\n"
    "  scan add       append an entry line for candidate ADDRESS to the\n"
    "                 definition DEFINITION (made, for a process, when missing)\n"
    "\n"
    "Exits 0 on success, 1 on failure, 2 on wrong usage or a value the command refuses.\n";

int usageError(const std::string& message) {
    std::cerr << "tarnique-cli: " << terminal::escapeMessage(message) << "\n" << kUsage;
    return 2;
}

int failure(const std::string& message) {
    std::cerr << "tarnique-cli: " << terminal::escapeMessage(message) << "\n";
    return 1;
}

// A value given on the command line that the command refuses: bad input
// (exit 2), said in one line; the usage would only bury the reason.
int refusedValue(const std::string& message) {
    std::cerr << "tarnique-cli: " << terminal::escapeMessage(message) << "\n";
    return 2;
}

// A whole input file; a failure message names the file as `what`.
std::optional<Bytes> readBytes(const std::string& path, const std::string& what, std::string& message) {
    datafile::WholeFile file = datafile::readWholeFile(path);
    if (!file.bytes) message = "cannot read " + what + " " + path + " (" + file.problem + ")";
    return std::move(file.bytes);
}

// Writes an output file whole or not at all: a failure leaves an earlier
// file of that name as it was.
std::string writeBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                       datafile::Durability durability = datafile::Durability::Synced) {
    const std::string problem = datafile::replaceFile(path, bytes, durability);
    return problem.empty() ? std::string() : "cannot write " + path + " (" + problem + "); it was not changed";
}

std::optional<std::uint32_t> parseUnsigned(const std::string& text) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const unsigned long long value = std::stoull(text);
    if (value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

int pack(const std::vector<std::string>& args) {
    if (args.size() != 2) return usageError("pack needs DEFINITION and BLOCKFILE");
    std::string message;
    const auto text = readBytes(args[0], "the definition", message);
    if (!text) return failure(message);
    const auto result = tarnique::parseDefinition(std::string(text->begin(), text->end()));
    if (!result.block) return failure(args[0] + ", " + result.error);
    if (message = writeBytes(args[1], result.block->bytes()); !message.empty()) return failure(message);
    return 0;
}

int embed(const std::vector<std::string>& args) {
    std::string blockFile, in, out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--program" || args[i] == "--out") && i + 1 < args.size()) {
            (args[i] == "--program" ? in : out) = args[i + 1];
            ++i;
        } else if (args[i].rfind("--", 0) == 0) {
            return usageError("unknown or incomplete option '" + args[i] + "'");
        } else if (blockFile.empty()) {
            blockFile = args[i];
        } else {
            return usageError("embed takes one BLOCKFILE");
        }
    }
    if (blockFile.empty() || in.empty() || out.empty()) return usageError("embed needs BLOCKFILE, --program IN and --out OUT");
    std::string message;
    const auto blockBytes = readBytes(blockFile, "the block file", message);
    if (!blockBytes) return failure(message);
    const auto block = ConfigBlock::fromBytes(*blockBytes);
    if (!block) {
        return failure("the block file " + blockFile + " holds " + std::to_string(blockBytes->size()) +
                       " bytes; a block has 7476");
    }
    auto program = readBytes(in, "the program", message);
    if (!program) return failure(message);
    const std::string error = tarnique::embedBlock(*program, *block);
    if (!error.empty()) return failure(in + ": " + error);
    if (message = writeBytes(out, *program); !message.empty()) return failure(message);
    // The copy runs like the original.
    std::error_code ec;
    std::filesystem::permissions(out, std::filesystem::status(in).permissions(), ec);
    return 0;
}

// 0 for a complete write, else 1 after saying what went wrong; a process
// target gives no problem text, so `incomplete` stands for it.
int reportWrite(const tarnique::WriteOutcome& outcome, const std::string& incomplete) {
    const std::string detail = outcome.problem.empty() ? std::string() : " (" + outcome.problem + ")";
    if (!outcome.opened) return failure("the target cannot be opened" + detail + "; nothing was written");
    if (outcome.pastEnd) return failure(outcome.problem);
    if (!outcome.complete) return failure(outcome.problem.empty() ? incomplete : outcome.problem);
    return 0;
}

// ---- hold -----------------------------------------------------------------

constexpr std::uint32_t kLongestHoldPeriodMs = 24u * 60 * 60 * 1000;

std::string rowName(const tarnique::Entry& entry) {
    return "row " + std::to_string(entry.slot) + " (" + terminal::escapeControls(tarnique::descriptionOf(entry)) + ")";
}

std::string writesNeeded(std::size_t writes) {
    return std::to_string(writes) + (writes == 1 ? " write was" : " writes were") + " needed";
}

int rowRefusal(const std::string& word, std::size_t count) {
    return usageError("row '" + word + "' does not exist; " +
                      (count == 0 ? std::string("the block has no entries")
                                  : "the rows are 0 to " + std::to_string(count - 1)));
}

// Keeps rows of a running game at their values until stopped or until the
// game ends. The process stays open for the whole hold, so that an ID the
// system gives to another program afterwards is never written into.
int holdValues(const ConfigBlock& block, std::uint32_t processId, const std::vector<std::string>& rest) {
    const std::vector<tarnique::Entry> list = tarnique::entries(block);
    std::chrono::milliseconds period(tarnique::kRefreshPeriodMs);
    std::vector<std::string> words;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == "--every") {
            const auto ms = i + 1 < rest.size() ? parseUnsigned(rest[i + 1]) : std::nullopt;
            if (!ms || *ms == 0 || *ms > kLongestHoldPeriodMs) {
                return usageError("--every needs a number of milliseconds from 1 to " +
                                  std::to_string(kLongestHoldPeriodMs));
            }
            period = std::chrono::milliseconds(*ms);
            ++i;
        } else if (rest[i].rfind("--", 0) == 0) {
            return usageError("unknown option '" + rest[i] + "'");
        } else {
            words.push_back(rest[i]);
        }
    }
    if (words.empty()) return usageError("hold needs a ROW");

    // Each ROW takes the word after it as its VALUE; "-" keeps the current one.
    struct Wanted {
        std::size_t row;
        std::optional<std::uint32_t> raw;
    };
    std::vector<Wanted> wanted;
    for (std::size_t i = 0; i < words.size(); i += 2) {
        const auto row = parseUnsigned(words[i]);
        if (!row || *row >= list.size()) return rowRefusal(words[i], list.size());
        for (const Wanted& w : wanted) {
            if (w.row == *row) return usageError("row " + words[i] + " is named twice");
        }
        Wanted w{*row, std::nullopt};
        if (i + 1 < words.size() && words[i + 1] != "-") {
            const tarnique::Entry& entry = list[*row];
            if (const std::string refusal = tarnique::entryValueRefusal(entry, words[i + 1]); !refusal.empty()) {
                return refusedValue(refusal + "; nothing was written or held");
            }
            w.raw = tarnique::heldRawOf(entry, words[i + 1]);
        }
        wanted.push_back(w);
    }

    auto services = tarnique::systemProcessServices();
    tarnique::ProcessTarget target(*services);
    const auto process = target.open(processId);
    if (!process) return failure(target.whyNotOpened(processId) + "; nothing was held");

    tarnique::ValueHold hold(list);
    std::string holding;
    for (const Wanted& w : wanted) {
        const tarnique::Entry& entry = list[w.row];
        std::uint32_t raw = 0;
        if (w.raw) {
            raw = *w.raw;
        } else {
            bool failed = false;
            raw = tarnique::readRaw(*process, entry, &failed);
            if (failed) {
                if (process->ended()) return failure(tarnique::endedHoldReason(processId));
                return failure(rowName(entry) + ": the value at address " + hexAddress(entry.address) +
                               " cannot be read; nothing was held");
            }
        }
        if (const std::string refusal = hold.hold(w.row, raw); !refusal.empty()) return failure(refusal);
        holding += (holding.empty() ? "" : ", ") + rowName(entry) + " at " + tarnique::formatValue(entry.typeCode, raw);
    }

    // Taken before the first pass, so that an early Ctrl+C still gets its report.
    tarnique::StopRequest stop;
    std::cout << "holding " << holding << " in process " << processId << " every " << period.count()
              << " ms until Ctrl+C" << std::endl;
    std::size_t passes = 0;
    bool released = false;
    for (;;) {
        const tarnique::HoldPass pass = hold.pass(*process, processId, false);
        ++passes;
        if (pass.ended) return failure(pass.endReason + "; " + writesNeeded(hold.writes()));
        for (const tarnique::HoldRelease& r : pass.released) {
            std::cerr << "tarnique-cli: " << rowName(list[r.row]) << ": " << terminal::escapeMessage(r.reason) << std::endl;
            released = true;
        }
        if (hold.empty()) return failure("no row is held any more; " + writesNeeded(hold.writes()));
        if (stop.waitFor(period)) break;
    }
    std::cout << "the hold ended after " << passes << (passes == 1 ? " refresh" : " refreshes") << ": "
              << writesNeeded(hold.writes()) << (released ? "; a row was let go (said above)" : "") << '\n';
    return released ? 1 : 0;
}

struct TargetArgs {
    std::optional<std::string> file;
    std::optional<std::uint32_t> pid;
};

int runOnTarget(const ConfigBlock& block, const TargetArgs& where, const std::string& command,
                const std::vector<std::string>& rest) {
    const TargetMode mode = tarnique::targetModeOf(block);
    if (mode == TargetMode::FileMode && !where.file) return usageError("this block edits a file: give --file TARGET");
    if (mode == TargetMode::ProcessMode && !where.pid) return usageError("this block edits a process: give --pid PID");
    if (mode == TargetMode::FileMode && where.pid) return usageError("this block edits a file, not a process");
    if (mode == TargetMode::ProcessMode && where.file) return usageError("this block edits a process, not a file");

    // Refused before anything is read or written, with what the path names.
    if (where.file) {
        if (const std::string kind = datafile::specialFileKind(*where.file); !kind.empty()) {
            return failure("the target " + *where.file + " cannot be used: " + datafile::notRegularProblem(kind) +
                           "; nothing was read or written");
        }
    }

    auto services = tarnique::systemProcessServices();
    tarnique::Target target(mode, *services);
    if (where.file) target.chooseFile(*where.file);
    if (where.pid) target.chooseProcessId(*where.pid);
    tarnique::ValueTable table(block, target);
    // An interrupted change to the file, undone by the read or write, is
    // said on standard error.
    const auto tellUndone = [&target] {
        if (const std::string undone = target.takeUndone(); !undone.empty()) std::cerr << terminal::escapeMessage(undone) << '\n';
    };

    if (command == "read") {
        if (!rest.empty()) return usageError("read takes no arguments");
        table.refresh();
        tellUndone();
        // Descriptions come from the block and may hold any byte.
        for (const auto& row : table.rows()) {
            std::cout << terminal::escapeControls(row.description) << '\t' << terminal::escapeControls(row.value) << '\t'
                      << row.range << '\n';
        }
        return 0;
    }
    if (command == "set") {
        // --as-typed: TEXT goes through the edit box's cleaning rule, as typed in the window.
        std::vector<std::string> words;
        bool asTyped = false;
        for (const std::string& word : rest) {
            if (word == "--as-typed" && !asTyped) {
                asTyped = true;
            } else {
                words.push_back(word);
            }
        }
        if (words.size() != 2) return usageError("set needs ROW and TEXT");
        const auto row = parseUnsigned(words[0]);
        if (!row || *row >= table.rows().size()) {
            const std::size_t count = table.rows().size();
            return usageError("row '" + words[0] + "' does not exist; " +
                              (count == 0 ? std::string("the block has no entries")
                                          : "the rows are 0 to " + std::to_string(count - 1)));
        }
        std::string typed;
        if (asTyped) {
            // The box takes at most 11 characters of what is typed.
            typed = words[1].substr(0, tarnique::kEditBoxLimit);
        } else {
            const tarnique::Entry& entry = table.entryList()[*row];
            if (const std::string refusal = tarnique::entryValueRefusal(entry, words[1]); !refusal.empty()) {
                return refusedValue(refusal + "; nothing was written (--as-typed cleans TEXT as the edit box does)");
            }
            // The number as the Value column shows it, without leading zeros.
            typed = std::to_string(tarnique::readUnsigned(words[1]));
        }
        table.setSelectedRow(*row);
        const auto box = table.editTextChanged(typed, typed.size(), typed.size());
        tellUndone();
        std::cout << terminal::escapeControls(box.text) << '\n';
        if (mode == TargetMode::Inert) return 0;  // an inert block writes nowhere, as in the window
        if (!box.written) return failure("the target cannot be opened; nothing was written");
        return reportWrite(*box.written, "writing the value to the target failed");
    }
    if (command == "hold") {
        if (const std::string refusal = tarnique::holdRefusalOfMode(mode); !refusal.empty()) {
            return usageError("hold: " + refusal);
        }
        return holdValues(block, *where.pid, rest);
    }
    if (command == "patch") {
        if (!rest.empty()) return usageError("patch takes no arguments");
        if (mode == TargetMode::Inert) return failure("the block has no target kind: the patch list cannot be applied");
        const auto outcome = target.applyPatchList(tarnique::patchList(block));
        tellUndone();
        if (const int failed = reportWrite(outcome, "the target was opened but not every patch byte could be written")) {
            return failed;
        }
        std::cout << "DONE\n";
        return 0;
    }
    return usageError("unknown command '" + command + "'");
}

// ---- scan -----------------------------------------------------------------

constexpr std::size_t kMostListed = 20;

std::optional<std::uint64_t> parseAddress(const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty() || digits.size() > 16 ||
        digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos) {
        return std::nullopt;
    }
    try {
        return std::stoull(digits, nullptr, hex ? 16 : 10);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

// The user's cache folder: $XDG_CACHE_HOME, else %LOCALAPPDATA% (Windows),
// else ~/.cache, else the temporary folder. A variable that does not hold
// an absolute path is passed over.
std::string defaultScanFile() {
    const auto absoluteIn = [](const char* variable) -> std::optional<std::filesystem::path> {
        const char* value = std::getenv(variable);
        if (value == nullptr || !std::filesystem::path(value).is_absolute()) return std::nullopt;
        return std::filesystem::path(value);
    };
    std::filesystem::path folder;
    if (auto cache = absoluteIn("XDG_CACHE_HOME")) {
        folder = *cache;
    } else if (auto local = absoluteIn("LOCALAPPDATA")) {
        folder = *local;
    } else if (auto home = absoluteIn("HOME")) {
        folder = *home / ".cache";
    } else {
        folder = std::filesystem::temp_directory_path();
    }
    return (folder / "tarnique" / "scan.tqs").string();
}

std::string mebibytes(std::uint64_t bytes) {
    const std::uint64_t tenths = (bytes * 10 + (1u << 19)) >> 20;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}

// The count, what the pass read and held, and the candidates when few.
void printScan(const tarnique::Scan& scan, const tarnique::ScanReport& report) {
    const tarnique::CandidateSet& set = scan.candidates;
    std::cout << candidateCount(set.count()) << '\n';
    std::cout << "read " << mebibytes(report.bytesRead) << " in " << report.regions << " regions";
    if (report.failedRanges != 0) {
        std::cout << "; skipped " << report.failedRanges << " stretches that vanished or failed ("
                  << mebibytes(report.failedBytes) << ")";
    }
    if (report.droppedCandidates != 0) std::cout << "; dropped " << report.droppedCandidates << " unreadable candidates";
    const std::uint64_t stored = set.storageBytes();
    std::cout << "; candidates take " << stored << " bytes";
    if (set.count() != 0) {
        const std::uint64_t hundredths = stored * 100 / set.count();
        std::cout << " (" << hundredths / 100 << "." << (hundredths % 100 < 10 ? "0" : "") << hundredths % 100
                  << " per candidate)";
    }
    std::cout << "; read buffer " << mebibytes(report.bufferBytes) << '\n';
    if (set.count() <= kMostListed) {
        for (const auto& c : set.first(kMostListed)) {
            std::cout << hexAddress(c.address) << '\t' << tarnique::formatValue(set.typeCode(), c.raw) << '\n';
        }
    }
}

tarnique::ScanFileLoad loadScan(const std::string& path) {
    tarnique::ScanFileLoad load = tarnique::loadScanFile(path);
    if (load.unreadable) load.problem += ": start a scan with --pid and --type first";
    return load;
}

std::string storeScan(const std::string& path, const tarnique::Scan& scan) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The scan file is a cache of the candidates that ends in a checksum of
    // its bytes: a file torn by a loss of power is refused when read, and the
    // scan is started again. So it is replaced without waiting for the disk
    // (two syncs, tens of milliseconds on a busy disk, for every pass).
    return writeBytes(path, tarnique::scanFileBytes(scan), datafile::Durability::Cache);
}

// 0 when the pass is done; else 1 (2 for bad input) after saying why, the
// scan file being left as it was.
int scanFailure(const tarnique::ScanOutcome& outcome, const std::string& path, bool fileExisted) {
    if (outcome.status == tarnique::ScanStatus::Refused) return refusedValue(outcome.problem);
    return failure(outcome.problem + (fileExisted ? "; the scan file " + path + " was left as it was" : ""));
}

// Appends the entry line of a candidate to a definition for processes.
int addEntry(const tarnique::Scan& scan, const std::vector<std::string>& words, const std::string& definition) {
    if (words.size() != 3) return usageError("add needs ADDRESS, DESCRIPTION and TYPE");
    if (definition.empty()) return usageError("add needs --def DEFINITION");
    const auto address = parseAddress(words[0]);
    if (!address) return usageError("'" + words[0] + "' is not an address");
    if (!tarnique::typeCodeNamed(words[2])) {
        return usageError("unknown type '" + words[2] + "' (0-127, 0-255, 0-32767, 0-65535, 0-2147438647 or float)");
    }
    const auto added = tarnique::addEntryToDefinition(definition, scan.candidates, *address, words[1], words[2]);
    if (!added.problem.empty()) return failure(added.problem);
    // The line as it went into the definition; its description is the user's.
    std::string_view line = added.line;
    const bool ended = !line.empty() && line.back() == '\n';
    if (ended) line.remove_suffix(1);
    std::cout << terminal::escapeControls(line) << (ended ? "\n" : "");
    return 0;
}

int scanCommand(const std::vector<std::string>& args) {
    std::string path;
    std::string definition;
    std::optional<std::uint32_t> pid;
    std::optional<std::uint8_t> typeCode;
    bool unaligned = false;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--unaligned") {
            unaligned = true;
        } else if (a == "--scan" || a == "--pid" || a == "--type" || a == "--def") {
            if (i + 1 >= args.size()) return usageError(a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--scan") path = value;
            if (a == "--def") definition = value;
            if (a == "--pid" && !(pid = parseUnsigned(value))) return usageError("'" + value + "' is not a process ID");
            if (a == "--type" && !(typeCode = tarnique::typeCodeNamed(value))) {
                return usageError("unknown type '" + value + "' (0-127, 0-255, 0-32767, 0-65535, 0-2147438647 or float)");
            }
        } else if (a.rfind("--", 0) == 0) {
            return usageError("unknown option '" + a + "'");
        } else {
            words.push_back(a);
        }
    }
    if (path.empty()) path = defaultScanFile();
    if (words.empty()) return usageError("scan needs VALUE, or next, list or add");

    auto services = tarnique::systemProcessServices();
    tarnique::MemoryScanner scanner(*services);
    const std::string& command = words[0];
    const bool existed = std::filesystem::exists(path);

    if (command != "next" && command != "list" && command != "add") {
        if (!pid || !typeCode) return usageError("a new scan needs --pid PID and --type TYPE");
        if (words.size() != 1) return usageError("a new scan takes one VALUE");
        tarnique::Scan scan;
        const auto outcome = scanner.firstScan(*pid, *typeCode, unaligned, command, scan);
        if (outcome.status != tarnique::ScanStatus::Done) return scanFailure(outcome, path, existed);
        if (const std::string message = storeScan(path, scan); !message.empty()) return failure(message);
        printScan(scan, outcome.report);
        return 0;
    }
    if (pid || typeCode || unaligned) return usageError("--pid, --type and --unaligned start a new scan only");

    tarnique::ScanFileLoad load = loadScan(path);
    if (!load.scan) return failure(load.problem);
    tarnique::Scan& scan = *load.scan;
    std::string message;

    if (command == "add") return addEntry(scan, {words.begin() + 1, words.end()}, definition);
    if (!definition.empty()) return usageError("--def goes with add only");
    if (command == "list") {
        if (words.size() != 1) return usageError("list takes no arguments");
        const auto values = scanner.currentValues(scan, kMostListed, message);
        if (!values) return failure(message);
        std::cout << candidateCount(scan.candidates.count()) << " in process " << scan.process.processId << " ("
                  << tarnique::rangeTextOf(scan.candidates.typeCode())
                  << (scan.candidates.typeCode() == 6 ? " float" : "") << ")\n";
        for (const auto& c : *values) {
            std::cout << hexAddress(c.address) << '\t' << tarnique::formatValue(scan.candidates.typeCode(), c.raw) << '\n';
        }
        if (scan.candidates.count() > values->size()) {
            std::cout << "... and " << scan.candidates.count() - values->size() << " more\n";
        }
        return 0;
    }
    // next
    if (words.size() != 2) return usageError("next needs VALUE or changed, unchanged, increased or decreased");
    const auto named = tarnique::nextConditionNamed(words[1]);
    const auto condition = named.value_or(tarnique::NextCondition::Equal);
    const auto outcome = scanner.nextScan(scan, condition, named ? std::string() : words[1]);
    if (outcome.status != tarnique::ScanStatus::Done) return scanFailure(outcome, path, true);
    if (message = storeScan(path, scan); !message.empty()) return failure(message);
    printScan(scan, outcome.report);
    return 0;
}

int run(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usageError("no command given");
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (args[0] == "pack") return pack({args.begin() + 1, args.end()});
    if (args[0] == "embed") return embed({args.begin() + 1, args.end()});
    if (args[0] == "scan") return scanCommand({args.begin() + 1, args.end()});

    std::optional<std::string> blockPath;
    TargetArgs where;
    std::size_t i = 0;
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        const std::string& option = args[i];
        if (i + 1 >= args.size()) return usageError(option + " needs a value");
        const std::string& value = args[++i];
        if (option == "--block") {
            blockPath = value;
        } else if (option == "--file") {
            where.file = value;
        } else if (option == "--pid") {
            where.pid = parseUnsigned(value);
            if (!where.pid) return usageError("'" + value + "' is not a process ID");
        } else {
            return usageError("unknown option '" + option + "'");
        }
    }
    if (i >= args.size()) return usageError("no command given");
    if (where.file && where.pid) return usageError("give --file or --pid, not both");
    const std::string command = args[i];
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    if (command != "read" && command != "set" && command != "patch" && command != "hold" && command != "processes") {
        return usageError("unknown command '" + command + "'");
    }

    ConfigBlock block = tarnique::embeddedBlock();
    if (blockPath) {
        const auto loaded = tarnique::loadBlockFile(*blockPath);
        if (!loaded.block) return failure(loaded.error);
        block = *loaded.block;
    }
    // Listing the processes needs no block: it is how a game's process is
    // found before there is one.
    if (command == "processes") {
        if (!rest.empty()) return usageError("processes takes no arguments");
        auto services = tarnique::systemProcessServices();
        tarnique::ProcessTarget target(*services);
        // A program names its own file: any byte may be in it.
        for (const auto& row : target.listProcesses())
            std::cout << row.processId << '\t' << terminal::escapeControls(row.displayName) << '\n';
        return 0;
    }
    if (tarnique::targetModeOf(block) == TargetMode::Unconfigured) {
        return failure("the block is unconfigured (the template): make a configured copy with pack and embed, "
                       "or give --block FILE");
    }
    return runOnTarget(block, where, command, rest);
}

}  // namespace

int main(int argc, char** argv) {
    // Output that did not reach its place (a full disk) is a failure, never
    // a success.
    return terminal::finishOutput(std::cout, std::cerr, "tarnique-cli", run(argc, argv));
}
