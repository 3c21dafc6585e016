/*
 * Keeps chosen rows at fixed values by reading an open process's memory and rewriting what has
 * changed. Values travel as 32-bit raw numbers in little-endian order: hold stores one in held_,
 * cut to its row's width, and pass compares it with a fresh read. pass also takes rows out of
 * held_ when a write fails or the process has ended, and tells of them only in its result, so the
 * caller has to look there after each pass.
 */
#include "core/value_hold.hpp"

#include "common/little_endian.hpp"
#include "core/memory_scan.hpp"

namespace tarnique {

namespace {

// The low `width` bytes of `raw`, as they lie in memory.
Bytes bytesOf(std::uint32_t raw, std::size_t width) {
    Bytes bytes(width);
    // Lowest byte first: 0x1234 at width 2 gives 34 12.
    for (std::size_t i = 0; i < width; ++i) bytes[i] = static_cast<std::uint8_t>(raw >> (8 * i));
    return bytes;
}

// Width 4 is handled apart because shifting a 32-bit number by 32 is undefined. At width 2 the
// mask is 0xFFFF, so 0x12345678 becomes 0x5678.
std::uint32_t lowBytes(std::uint32_t raw, std::size_t width) {
    return width >= 4 ? raw : raw & ((std::uint32_t{1} << (8 * width)) - 1);
}

}  // namespace

std::string holdRefusalOfMode(TargetMode mode) {
    switch (mode) {
        case TargetMode::ProcessMode: return {};
        case TargetMode::FileMode:
            return "a value is held only in a running game: a file does not change by itself, so a value typed "
                   "into it stays as typed";
        default: return "this editor has no target to hold a value in";
    }
}

std::uint32_t heldRawOf(const Entry& entry, std::string_view digits) {
    const Bytes bytes = encodeValue(entry.typeCode, digits);
    // Bytes the type does not fill stay zero, so encoded bytes 2C 01 give 0x012C, that is 300, the
    // same form readRaw gives.
    std::uint8_t buffer[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < bytes.size() && i < 4; ++i) buffer[i] = bytes[i];
    return le::read<std::uint32_t>(buffer, 0);
}

std::uint32_t readRaw(OpenedProcess& process, const Entry& entry, bool* failed) {
    std::uint8_t buffer[4] = {0, 0, 0, 0};
    // The type's width must not exceed the four bytes of the buffer. Bytes beyond a narrower width
    // stay zero, so a one-byte row holding 7 reads as 7.
    const bool ok = process.read(entry.address, std::span<std::uint8_t>(buffer, widthOf(entry.typeCode)));
    if (failed != nullptr) *failed = !ok;
    // A failed read shows as zero, whatever was partly copied.
    if (!ok) return 0;
    return le::read<std::uint32_t>(buffer, 0);
}

std::string endedHoldReason(std::uint32_t processId) {
    return "process " + std::to_string(processId) +
           " has ended (or its ID now belongs to another program): nothing is held any more";
}

std::string ValueHold::hold(std::size_t row, std::uint32_t raw) {
    if (row >= entries_.size()) return "row " + std::to_string(row) + " does not exist";
    const std::size_t width = widthOf(entries_[row].typeCode);
    if (width == 0) return "row " + std::to_string(row) + " has no value type, so it holds no value";
    // Cut to the width because pass compares this with readRaw, whose upper bytes are zero; a
    // stray upper bit would make the two differ at every pass and cause a write each time.
    held_[row] = lowBytes(raw, width);
    return {};
}

std::optional<std::uint32_t> ValueHold::heldRaw(std::size_t row) const {
    const auto it = held_.find(row);
    if (it == held_.end()) return std::nullopt;
    return it->second;
}

HoldPass ValueHold::pass(OpenedProcess& process, std::uint32_t processId, bool everyRow) {
    HoldPass result;
    result.texts.resize(entries_.size());
    bool askedWhetherEnded = false;
    // Asks the process at most once a pass. A true answer stops the pass at once, so a later call
    // can return false without asking again.
    const auto endedNow = [&] {
        if (askedWhetherEnded) return false;
        askedWhetherEnded = true;
        return process.ended();
    };
    const auto end = [&] {
        result.ended = true;
        result.endReason = endedHoldReason(processId);
        result.released.clear();
        // The releases are built from held_, so it is emptied only afterwards.
        for (const auto& [row, raw] : held_) result.released.push_back({row, result.endReason});
        held_.clear();
        // Rows read earlier in this pass lose their texts too, which leaves the caller's cells as
        // they were.
        for (auto& text : result.texts) text.reset();
        return result;
    };
    // Reads one row and restores it if held. False means that the process has ended and the pass
    // must finish through end.
    const auto visit = [&](std::size_t row) -> bool {
        const Entry& entry = entries_[row];
        bool readFailed = false;
        std::uint32_t raw = readRaw(process, entry, &readFailed);
        // A read that fails may mean the game is gone; what it shows then is
        // nobody's memory.
        if (readFailed && endedNow()) return false;
        const auto held = held_.find(row);
        // Held at 100 and read as 90, the row is written back; read as 100, it costs no write.
        if (held != held_.end() && held->second != raw) {
            // Never write into a process that has ended: its ID may already
            // name another program.
            if (endedNow()) return false;
            const std::size_t width = widthOf(entry.typeCode);
            if (process.writeData(entry.address, bytesOf(held->second, width))) {
                ++result.writes;
                ++writes_;
                raw = held->second;
            } else {
                result.released.push_back(
                    {row, "the value at address " + hexAddress(entry.address) + " cannot be written (" +
                              (readFailed ? "nothing is there" : "the game's memory there is read-only") +
                              "), so it is held no more"});
                // The row leaves the hold but the pass goes on, and its text shows the value that
                // was read.
                held_.erase(held);
            }
        }
        result.texts[row] = formatValue(entry.typeCode, raw);
        return true;
    };
    if (everyRow) {
        for (std::size_t row = 0; row < entries_.size(); ++row) {
            if (!visit(row)) return end();
        }
    } else {
        // Rows may be released while the pass goes on: walk a copy.
        std::vector<std::size_t> rows;
        rows.reserve(held_.size());
        for (const auto& [row, raw] : held_) rows.push_back(row);
        for (std::size_t row : rows) {
            if (!visit(row)) return end();
        }
    }
    return result;
}

}  // namespace tarnique
