#include "core/value_table.hpp"

#include <algorithm>

#include "core/memory_scan.hpp"

namespace tarnique {

std::string digitsOnly(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits;
}

std::string valueRefusal(std::uint8_t typeCode, std::string_view text) {
    if (widthOf(typeCode) == 0) return "unknown value type " + std::to_string(typeCode);
    if (text.empty()) return "an empty text is not a number (digits 0 to 9 only)";
    if (text.find_first_not_of("0123456789") != std::string_view::npos) {
        return "'" + std::string(text) + "' is not a number (digits 0 to 9 only)";
    }
    if (exceedsMaximum(typeCode, text)) {
        return std::string(text) + " is above the largest number of the type " + rangeTextOf(typeCode);
    }
    return {};
}

std::string entryValueRefusal(const Entry& entry, std::string_view text) {
    const std::string refusal = valueRefusal(entry.typeCode, text);
    if (refusal.empty()) return {};
    return "row " + std::to_string(entry.slot) + " (" + descriptionOf(entry) + ", " +
           rangeTextOf(entry.typeCode) + "): " + refusal;
}

ValueTable::ValueTable(const ConfigBlock& block, Target& target)
    : mode_(targetModeOf(block)),
      pausesWhenInactive_(refreshPausesWhenInactive(block)),
      target_(target),
      entries_(entries(block)),
      hold_(entries_) {
    rows_.reserve(entries_.size());
    for (const Entry& entry : entries_) rows_.push_back({descriptionOf(entry), {}, rangeTextOf(entry.typeCode)});
}

bool ValueTable::refresh() {
    // While rows are held, the one open process serves the whole refresh.
    if (holdFollowsChoice() && holdPass(true)) return true;
    const auto texts = target_.readValues(entries_);
    if (!texts) return false;
    for (std::size_t i = 0; i < rows_.size() && i < texts->size(); ++i) rows_[i].value = (*texts)[i];
    return true;
}

bool ValueTable::holdFollowsChoice() {
    if (hold_.empty()) return false;
    if (target_.choice().chosenProcessId != heldProcessId_) {
        for (std::size_t row = 0; row < rows_.size(); ++row) {
            if (hold_.isHeld(row)) {
                released_.push_back({row, "another process was chosen, so process " + std::to_string(heldProcessId_) +
                                              " is held no more"});
            }
        }
        hold_.releaseAll();
        dropHeldProcessWhenIdle();
        return false;
    }
    return true;
}

bool ValueTable::holdPass(bool everyRow) {
    HoldPass pass = hold_.pass(*heldProcess_, heldProcessId_, everyRow);
    for (std::size_t i = 0; i < rows_.size() && i < pass.texts.size(); ++i) {
        if (pass.texts[i]) rows_[i].value = *pass.texts[i];
    }
    released_.insert(released_.end(), pass.released.begin(), pass.released.end());
    dropHeldProcessWhenIdle();
    return !pass.ended;
}

void ValueTable::dropHeldProcessWhenIdle() {
    if (!hold_.empty()) return;
    heldProcess_.reset();
    heldProcessId_ = 0;
    // Nothing is held now: the block's pause applies again.
    if (inactive_ && pausesWhenInactive_) timerRunning_ = false;
}

std::string ValueTable::holdRow(std::size_t row) {
    if (const std::string refusal = holdRefusalOfMode(mode_); !refusal.empty()) return refusal;
    if (row >= rows_.size()) return "row " + std::to_string(row) + " does not exist";
    holdFollowsChoice();
    const std::uint32_t processId = target_.choice().chosenProcessId;
    if (!heldProcess_) {
        if (processId != 0) heldProcess_ = target_.openChosenProcess();
        if (!heldProcess_) return target_.whyChosenProcessNotOpened();
        heldProcessId_ = processId;
    }
    const Entry& entry = entries_[row];
    bool failed = false;
    const std::uint32_t raw = readRaw(*heldProcess_, entry, &failed);
    std::string refusal;
    if (failed) {
        refusal = heldProcess_->ended() ? endedHoldReason(processId)
                                        : "the value at address " + hexAddress(entry.address) +
                                              " cannot be read: nothing of the game is there";
    } else {
        refusal = hold_.hold(row, raw);
    }
    if (refusal.empty()) {
        rows_[row].value = formatValue(entry.typeCode, raw);
    } else if (hold_.empty()) {
        dropHeldProcessWhenIdle();
    }
    return refusal;
}

void ValueTable::releaseRow(std::size_t row) {
    hold_.release(row);
    dropHeldProcessWhenIdle();
}

void ValueTable::windowActivated() {
    inactive_ = false;
    refresh();
    timerRunning_ = true;
}

void ValueTable::windowDeactivated() {
    inactive_ = true;
    if (pausesWhenInactive_ && hold_.empty()) timerRunning_ = false;
}

void ValueTable::timerTick() {
    if (!inactive_ || !pausesWhenInactive_) {
        refresh();
    } else if (holdFollowsChoice()) {
        holdPass(false);
    }
}

void ValueTable::windowClosing() { timerRunning_ = false; }

std::string ValueTable::rowClicked(std::optional<std::size_t> selected) {
    selected_ = selected;
    if (selected && *selected < rows_.size()) return rows_[*selected].value;
    return {};
}

BoxText ValueTable::editTextChanged(const std::string& text, std::size_t selectionStart, std::size_t selectionEnd) {
    BoxText box{text, selectionStart, selectionEnd, false, std::nullopt};
    if (mode_ != TargetMode::FileMode && mode_ != TargetMode::ProcessMode) return box;

    box.text = digitsOnly(text);
    box.replaced = box.text.size() != text.size();
    const bool rowSelected = selected_ && *selected_ < rows_.size();
    if (rowSelected) {
        const Entry& entry = entries_[*selected_];
        while (!box.text.empty() && exceedsMaximum(entry.typeCode, box.text)) {
            box.text.pop_back();
            box.replaced = true;
        }
    }
    if (box.replaced) {
        box.selectionStart = std::min(selectionStart, box.text.size());
        box.selectionEnd = std::min(selectionEnd, box.text.size());
    }
    if (rowSelected) {
        const Entry& entry = entries_[*selected_];
        box.written = target_.writeValue(entry.address, encodeValue(entry.typeCode, box.text));
        // A value a file target refused, or failed to write and put back,
        // was never written: the cell keeps what the target holds.
        if (!box.written->unchanged) rows_[*selected_].value = box.text;
        // A held row is held at what was typed.
        if (hold_.isHeld(*selected_)) (void)hold_.hold(*selected_, heldRawOf(entry, box.text));
    }
    return box;
}

}  // namespace tarnique
