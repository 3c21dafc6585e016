// Fuzz target: a configuration block file (a bare block, or a program that
// carries one behind its marker), and the editor built from it: the value
// table, its refresh from the target, and the edit box rule that writes
// typed values.
//
// Input: part 0 is the block file's bytes, part 1 the target's bytes (the
// file of a file-mode block, the memory of a process-mode block, from
// address 0 on), part 2 a flag byte and the texts typed into the edit box
// (lines, each for the next row). Checks that the block read from a file is
// the block found in its bytes, that the lists read from a block keep their
// limits, that embedding a block and finding it again gives it back, that
// each Value cell shows the target's bytes (zero past the end of a file),
// and that the edit rule keeps only digits within the row's type and writes
// exactly the encoded value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/little_endian.hpp"
#include "core/embedded_block.hpp"
#include "core/targets.hpp"
#include "core/value_table.hpp"
#include "fuzz_input.hpp"

namespace {

using namespace tarnique;
using fuzzsupport::require;

// One process whose memory is the given bytes from address 0 on; a read or
// write that leaves them fails.
class MemoryProcess : public ProcessServices {
public:
    static constexpr std::uint32_t kId = 7;
    explicit MemoryProcess(std::vector<std::uint8_t> memory) : memory_(std::move(memory)) {}

    std::vector<ProcessSnapshotRow> snapshot() override { return {{kId, "GAME.EXE"}}; }
    std::unique_ptr<OpenedProcess> open(std::uint32_t processId) override {
        if (processId != kId) return nullptr;
        struct Opened : OpenedProcess {
            std::vector<std::uint8_t>& memory;
            explicit Opened(std::vector<std::uint8_t>& m) : memory(m) {}
            bool read(std::uint64_t address, std::span<std::uint8_t> out) override {
                if (address > memory.size() || memory.size() - address < out.size()) return false;
                std::copy_n(memory.begin() + static_cast<std::ptrdiff_t>(address), out.size(), out.begin());
                return true;
            }
            bool write(std::uint64_t address, std::span<const std::uint8_t> bytes) override {
                if (address > memory.size() || memory.size() - address < bytes.size()) return false;
                std::copy(bytes.begin(), bytes.end(), memory.begin() + static_cast<std::ptrdiff_t>(address));
                return true;
            }
        };
        return std::make_unique<Opened>(memory_);
    }
    [[nodiscard]] const std::vector<std::uint8_t>& memory() const { return memory_; }

private:
    std::vector<std::uint8_t> memory_;
};

// The Value text of an entry over the target's bytes: zero past their end.
std::string expectedValue(const Entry& entry, fuzzsupport::Part target, bool wholeOrNothing) {
    std::uint8_t buffer[4] = {0, 0, 0, 0};
    const std::size_t width = std::min(widthOf(entry.typeCode), sizeof buffer);
    const bool whole = entry.address <= target.size() && target.size() - entry.address >= width;
    if (!wholeOrNothing || whole) {
        for (std::size_t i = 0; i < width; ++i) {
            const std::uint64_t at = std::uint64_t{entry.address} + i;
            if (at < target.size()) buffer[i] = target[at];
        }
    }
    return formatValue(entry.typeCode, le::read<std::uint32_t>(buffer, 0));
}

void checkLists(const ConfigBlock& block) {
    const std::vector<Entry> list = entries(block);
    require(list.size() <= kSlotCount, "at most 200 entries");
    for (std::size_t i = 0; i < list.size(); ++i) {
        require(list[i].slot == i && list[i].typeCode != 0, "entries run from slot 0 to the first type code 0");
        require(list[i].description.size() <= field::kDescriptionSize &&
                    list[i].description.find('\0') == std::string::npos,
                "a description is at most 20 bytes up to a NUL");
        (void)rangeTextOf(list[i].typeCode);
    }
    const std::vector<PatchItem> patches = patchList(block);
    require(patches.size() <= kPatchSlotsUsed, "at most 199 patch items");
    require(patches.empty() || patchListPresent(block), "a patch list with items is present");
    std::vector<std::uint8_t> listed;
    for (const PatchItem& item : patches) {
        require(item.address != 0, "a patch address is never 0");
        listed.push_back(item.byte);
    }
    std::vector<std::uint8_t> run;
    for (const PatchRun& r : patchRuns(patches)) run.insert(run.end(), r.bytes.begin(), r.bytes.end());
    require(run == listed, "the runs hold the patch list's bytes in order");
    require(block.windowTitle().size() < field::kTitleSize, "a title holds at most 63 bytes");
    require(block.notesText().size() <= field::kNotesSize, "the notes stay within their field");
    (void)targetModeOf(block);
    (void)refreshPausesWhenInactive(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzzsupport::splitParts({data, size}, 3);
    const fuzzsupport::Part blockBytes = parts[0];
    const fuzzsupport::Part targetBytes = parts[1];
    fuzzsupport::Reader edits(parts[2]);
    const std::uint8_t flags = edits.byte();

    const std::filesystem::path dir = fuzzsupport::ScratchDir::path();
    const std::filesystem::path blockFile = dir / "block.bin";
    fuzzsupport::writeFile(blockFile, blockBytes);
    const BlockFromProgram loaded = loadBlockFile(blockFile.string());
    const std::optional<ConfigBlock> bare = ConfigBlock::fromBytes(blockBytes);
    const BlockFromProgram found = blockInProgram(blockBytes);
    require(loaded.block.has_value() == (bare.has_value() || found.block.has_value()), "a file holds a block or not");
    require(loaded.block.has_value() || !loaded.error.empty(), "a refused file says why");
    if (!loaded.block) return 0;
    const ConfigBlock& block = *loaded.block;
    const ConfigBlock& expected = bare ? *bare : *found.block;
    require(std::equal(block.bytes().begin(), block.bytes().end(), expected.bytes().begin()), "the block is its bytes");
    checkLists(block);

    // Embedding the block into the bytes it came from and finding it again.
    if (found.block) {
        std::vector<std::uint8_t> program(blockBytes.begin(), blockBytes.end());
        require(embedBlock(program, block).empty(), "a program with one marker takes a block");
        const BlockFromProgram again = blockInProgram(program);
        require(again.block && std::equal(again.block->bytes().begin(), again.block->bytes().end(), block.bytes().begin()),
                "an embedded block is found again");
    }

    // The editor over a file or process target holding the target bytes.
    const TargetMode mode = (flags & 1u) != 0 ? TargetMode::ProcessMode : targetModeOf(block);
    MemoryProcess process(std::vector<std::uint8_t>(targetBytes.begin(), targetBytes.end()));
    Target target(mode, process);
    const std::filesystem::path targetFile = dir / "target.bin";
    fuzzsupport::writeFile(targetFile, targetBytes);
    if (mode == TargetMode::FileMode) target.chooseFile(targetFile.string());
    if (mode == TargetMode::ProcessMode) {
        (void)target.listProcesses();
        target.chooseProcess(0);
    }
    ConfigBlock shown = block;
    if (mode == TargetMode::ProcessMode) shown.setTargetModeWord(kProcessModeWord);
    ValueTable table(shown, target);
    const bool refreshed = table.refresh();
    const bool live = mode == TargetMode::FileMode || mode == TargetMode::ProcessMode;
    require(refreshed == live, "only a file or process target refreshes");
    if (!live) return 0;
    const std::vector<Entry>& list = table.entryList();
    for (std::size_t row = 0; row < list.size(); ++row) {
        require(table.rows()[row].value == expectedValue(list[row], targetBytes, mode == TargetMode::ProcessMode),
                "a Value cell shows the target's bytes");
    }

    std::size_t row = 0;
    while (!edits.empty() && !list.empty()) {
        const fuzzsupport::Part line = edits.bytes(edits.byte() % 16u);
        const std::string typed(line.begin(), line.end());
        const Entry& entry = list[row % list.size()];
        ++row;
        // A file target is only written inside its bytes here: a write past
        // the end of a file is a matter of its own.
        const std::size_t width = widthOf(entry.typeCode);
        if (mode == TargetMode::FileMode && (entry.address > targetBytes.size() || targetBytes.size() - entry.address < width)) {
            continue;
        }
        (void)table.rowClicked(entry.slot);
        const BoxText box = table.editTextChanged(typed, 0, typed.size());
        require(box.text == digitsOnly(box.text) && box.text.size() <= typed.size(), "the box keeps digits only");
        require(!exceedsMaximum(entry.typeCode, box.text), "the box stays within the type");
        require(box.written.has_value(), "an edit of a selected row writes");
        const Bytes encoded = encodeValue(entry.typeCode, box.text);
        const std::vector<std::uint8_t> now =
            mode == TargetMode::FileMode ? fuzzsupport::readFile(targetFile) : process.memory();
        require(now.size() == targetBytes.size(), "an edit never changes the target's size");
        if (box.written->complete) {
            require(std::equal(encoded.begin(), encoded.end(), now.begin() + static_cast<std::ptrdiff_t>(entry.address)),
                    "the typed value is written at the entry's address");
        }
    }
    return 0;
}
