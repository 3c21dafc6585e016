#pragma once
// Holding values: rows of the table kept at a value in a running game. A
// held row remembers its value (the bytes of the row's width); at each
// refresh its value is read and, only when the game has changed it, written
// back. A row whose value cannot be written back (the page is read-only or
// gone) is released with the reason; when the game ends, every row is.
//
// Holding is for a process target only: a file does not change by itself,
// so a value typed into it stays as typed.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config_block.hpp"
#include "core/process_services.hpp"

namespace tarnique {

// A row let go, and why.
struct HoldRelease {
    std::size_t row = 0;
    std::string reason;
    friend bool operator==(const HoldRelease&, const HoldRelease&) = default;
};

// What one pass over the game did.
struct HoldPass {
    // The Value text of each row read by the pass (a held row that was
    // written back shows its held value); nothing for rows not read.
    std::vector<std::optional<std::string>> texts;
    std::size_t writes = 0;
    // Rows whose value could not be written back; they are held no more.
    std::vector<HoldRelease> released;
    // The game has ended: every held row was released with `endReason`, and
    // nothing was written.
    bool ended = false;
    std::string endReason;
};

// Why a value cannot be held in a target of `mode`; empty for a process.
[[nodiscard]] std::string holdRefusalOfMode(TargetMode mode);

// The value that holding `row` at the number `digits` keeps: the bytes that
// writing it stores, read as the row's raw value.
[[nodiscard]] std::uint32_t heldRawOf(const Entry& entry, std::string_view digits);

// The row's value in an opened process: its bytes as the low-order bytes of
// the number, zero when the read failed.
[[nodiscard]] std::uint32_t readRaw(OpenedProcess& process, const Entry& entry, bool* failed = nullptr);

class ValueHold {
public:
    explicit ValueHold(std::vector<Entry> list) : entries_(std::move(list)) {}

    [[nodiscard]] const std::vector<Entry>& entryList() const { return entries_; }

    // Holds `row` at the raw value `raw` (the low widthOf bytes count), or
    // changes the value it is held at. Gives why not, else empty: a row
    // outside the table, or one without a value type.
    std::string hold(std::size_t row, std::uint32_t raw);
    void release(std::size_t row) { held_.erase(row); }
    void releaseAll() { held_.clear(); }
    [[nodiscard]] bool isHeld(std::size_t row) const { return held_.count(row) != 0; }
    [[nodiscard]] std::optional<std::uint32_t> heldRaw(std::size_t row) const;
    [[nodiscard]] bool empty() const { return held_.empty(); }
    [[nodiscard]] std::size_t heldCount() const { return held_.size(); }
    // Every write back made since the hold was made.
    [[nodiscard]] std::size_t writes() const { return writes_; }

    // One pass over `process` (process `processId` in messages): reads every
    // row when `everyRow`, else only the held ones; writes back each held
    // value that differs from the one read, into the process's data only.
    // Before its first write, and after any read that failed, it asks
    // whether the process has ended: it then writes nothing and releases
    // every row.
    HoldPass pass(OpenedProcess& process, std::uint32_t processId, bool everyRow);

private:
    std::vector<Entry> entries_;
    std::map<std::size_t, std::uint32_t> held_;
    std::size_t writes_ = 0;
};

// The sentence for a process that has ended while values were held in it.
[[nodiscard]] std::string endedHoldReason(std::uint32_t processId);

}  // namespace tarnique
