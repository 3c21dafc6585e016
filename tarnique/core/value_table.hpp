#pragma once
// The working part of the main window apart from its drawing: the value
// table's rows, the refresh that makes the Value column follow the target,
// the refresh timer's running state, and the edit box rule by which every
// change of the typed text is cleaned to digits, cut back to the row's limit
// and written to the target at once.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/config_block.hpp"
#include "core/targets.hpp"
#include "core/value_hold.hpp"

namespace tarnique {

inline constexpr int kRefreshPeriodMs = 700;
inline constexpr std::size_t kEditBoxLimit = 11;

struct TableRow {
    std::string description;  // column 0
    std::string value;        // column 1, empty until a refresh or an edit
    std::string range;        // column 2
};

// The edit box's text and selection after the rule ran on one change.
struct BoxText {
    std::string text;
    std::size_t selectionStart = 0;
    std::size_t selectionEnd = 0;
    // True when the rule put a text of its own into the box (something was
    // removed); the window then shows `text` and the selection.
    bool replaced = false;
    // With a row selected: how the write of the text went.
    std::optional<WriteOutcome> written;
};

// Keeps only the characters 0 to 9, in their order.
[[nodiscard]] std::string digitsOnly(const std::string& text);

// The strict rule beside the edit box's cleaning one, for a number given
// whole (a scan's value, the command line's set): why `text` is not exactly
// a number that a value of type `typeCode` takes, or empty when it is. Such
// a number is written as the Value column shows one: decimal digits only,
// leading zeros allowed; no sign, space, decimal point, exponent or
// hexadecimal; at most the type's largest typed number (the float type too
// shows and takes whole numbers). The message shows `text` as it is: a
// command line escapes what it prints.
[[nodiscard]] std::string valueRefusal(std::uint8_t typeCode, std::string_view text);
// The same for the row `entry`, naming it: "row 1 (Gold, 0-65535): ...".
[[nodiscard]] std::string entryValueRefusal(const Entry& entry, std::string_view text);

class ValueTable {
public:
    ValueTable(const ConfigBlock& block, Target& target);

    [[nodiscard]] const std::vector<TableRow>& rows() const { return rows_; }
    [[nodiscard]] const std::vector<Entry>& entryList() const { return entries_; }

    // The table's selected row, kept in step by the window.
    void setSelectedRow(std::optional<std::size_t> row) { selected_ = row; }
    [[nodiscard]] std::optional<std::size_t> selectedRow() const { return selected_; }

    // Reads all values; leaves the table as it was when the target cannot be
    // opened. Gives whether the Value cells were replaced.
    bool refresh();

    // Holding (process targets only). holdRow keeps `row` at the value it
    // has in the game now and gives why not, else empty; the chosen process
    // stays open while any row is held. Each refresh writes back a held
    // value the game changed; typing into a held row holds the typed value.
    // Choosing another process releases every row.
    std::string holdRow(std::size_t row);
    void releaseRow(std::size_t row);
    [[nodiscard]] bool isHeld(std::size_t row) const { return hold_.isHeld(row); }
    [[nodiscard]] const ValueHold& hold() const { return hold_; }
    // The rows let go by refreshes since the last call, with their reasons.
    [[nodiscard]] std::vector<HoldRelease> takeReleased() { return std::exchange(released_, {}); }

    // Timer rules. The window starts its 700 ms timer afresh after
    // windowActivated and stops it when timerRunning() becomes false. While
    // a row is held the timer runs also when the block pauses the refresh of
    // an inactive window: a tick then only keeps the held rows at their
    // values, and the other rows' cells wait for the window's activation.
    void windowActivated();
    void windowDeactivated();
    void timerTick();
    void windowClosing();
    [[nodiscard]] bool timerRunning() const { return timerRunning_; }

    // A click in the table has ended, leaving `selected` as the selection.
    // Gives the text to put into the edit box; putting it there is not an
    // edit.
    [[nodiscard]] std::string rowClicked(std::optional<std::size_t> selected);

    // The user changed the edit box to `text` with the given selection. With
    // a row selected the text is written and shown in the row's Value cell,
    // unless the file target refused it (as lying past its end, say) or
    // failed to write it and left the file as it was.
    [[nodiscard]] BoxText editTextChanged(const std::string& text, std::size_t selectionStart,
                                          std::size_t selectionEnd);

private:
    // Gives whether a row is still held in the chosen process, releasing
    // every row when another process was chosen.
    bool holdFollowsChoice();
    // A hold pass over the held process; false when it found the game gone.
    bool holdPass(bool everyRow);
    void dropHeldProcessWhenIdle();

    TargetMode mode_;
    bool pausesWhenInactive_;
    Target& target_;
    std::vector<Entry> entries_;
    std::vector<TableRow> rows_;
    std::optional<std::size_t> selected_;
    bool timerRunning_ = false;
    // Deactivated and not yet activated again.
    bool inactive_ = false;
    ValueHold hold_;
    std::unique_ptr<OpenedProcess> heldProcess_;
    std::uint32_t heldProcessId_ = 0;
    std::vector<HoldRelease> released_;
};

}  // namespace tarnique
