/*
 * Translates a player's positions between a bit mask, a set of flags and readable text. The mask
 * is read from three bytes of the player data, decoded into flags and text, and encoded from flags
 * on the way back. Both directions try the positions in a fixed order and the first match decides
 * which others may join it, so some combinations are reduced and a round trip need not return the
 * same mask. The last functions turn flags into a comma-separated list of names and parse such a
 * list.
 */
#include "records/positions.hpp"

#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace velmora {

namespace {

constexpr std::uint32_t kAnyOutfieldExceptSweeper =
    kPosDefender | kPosAnchor | kPosMidfielder | kPosSupport | kPosAttacker;  // 0x2AA0
constexpr std::uint32_t kAnyOutfield = kPosSweeper | kAnyOutfieldExceptSweeper;  // 0x2AA8

const std::string kSweeperPrefix = "Sweeper/";

bool has(std::uint32_t m, std::uint32_t bit) { return (m & bit) != 0; }

// The six position rules of decoding; each returns true when it accepts.
bool decodePositionPart(std::uint32_t& m, TPositionFlags& f, std::string& text) {
    // 1. Goalkeeper or lone sweeper.
    if (has(m, kPosGoalkeeper)) {
        if (has(m, kAnyOutfield)) {
            // Outfield bits win over the goalkeeper bit. `m` is a reference, so decodePositions
            // sees the bit gone too and goes on to add the sides once a later rule accepts.
            m &= ~kPosGoalkeeper;
        } else {
            text = "Goalkeeper";
            f.Goalkeeper = true;
            return true;
        }
    } else if (has(m, kPosSweeper) && !has(m, kAnyOutfieldExceptSweeper)) {
        text = "Sweeper";
        f.Sweeper = true;
        return true;
    }
    // 2. Defender.
    if (has(m, kPosDefender)) {
        text = "Defender";
        f.Defender = true;
        if (has(m, kPosSweeper)) {
            text = kSweeperPrefix + text;
            f.Sweeper = true;
        }
        if (has(m, kPosMidfielder)) {
            f.Midfielder = true;
            if (has(m, kPosSupport)) {
                text += "/Attacking Midfielder";
                f.Support = true;
            } else {
                text += "/Midfielder";
            }
        } else if (has(m, kPosSupport)) {
            text += "/Forward";
            f.Support = true;
        }
        // The attacker bit counts only beside both midfielder and support, giving
        // "Defender/Attacking Midfielder/Forward". Defender with attacker alone reads "Defender"
        // and leaves the Attacker flag off.
        if (has(m, kPosAttacker) && f.Midfielder && f.Support) {
            text += "/Forward";
            f.Attacker = true;
        }
        return true;
    }
    // 3. Anchor.
    if (has(m, kPosAnchor)) {
        text = "Defensive Midfielder";
        f.Anchor = true;
        if (has(m, kPosSweeper)) {
            text = kSweeperPrefix + text;
            f.Sweeper = true;
        }
        // Either bit sets Support and never Attacker, so an anchor mask with the attacker bit is
        // encoded again with the support bit instead.
        if (has(m, kPosSupport) || has(m, kPosAttacker)) {
            text += "/Forward";
            f.Support = true;
        }
        return true;
    }
    // 4. Midfielder.
    if (has(m, kPosMidfielder)) {
        f.Midfielder = true;
        text.clear();
        if (has(m, kPosSweeper)) {
            text = kSweeperPrefix;
            f.Sweeper = true;
        }
        if (has(m, kPosSupport)) {
            text += "Attacking Midfielder";
            f.Support = true;
        } else {
            text += "Midfielder";
        }
        // Midfielder is already set here, so support decides: midfielder with attacker alone stays
        // "Midfielder".
        if (has(m, kPosAttacker) && f.Midfielder && f.Support) {
            text += "/Forward";
            f.Attacker = true;
        }
        return true;
    }
    // 5. Support.
    if (has(m, kPosSupport)) {
        // An attacker bit next to support changes neither text nor flags in this rule.
        text = "Forward";
        f.Support = true;
        if (has(m, kPosSweeper)) {
            text = kSweeperPrefix + text;
            f.Sweeper = true;
        }
        return true;
    }
    // 6. Attacker: a striker in the centre, a forward on a wing.
    if (has(m, kPosAttacker)) {
        // The central side does not count as a wing, so attacker with only that side is still a
        // "Striker".
        if (!has(m, kSideLeft) && !has(m, kSideRight)) {
            text = "Striker";
            f.Attacker = true;
        } else {
            text = "Forward";
            f.Support = true;
            if (has(m, kPosSweeper)) {
                text = kSweeperPrefix + text;
                f.Sweeper = true;
            }
        }
        return true;
    }
    // Reached, for example, by a mask of zero or one that holds side bits only.
    return false;
}

}  // namespace

DecodedPositions decodePositions(std::uint32_t mask) {
    DecodedPositions result;
    std::uint32_t m = mask;
    if (!decodePositionPart(m, result.Flags, result.Text)) {
        result.Flags = {};
        result.Text = std::string(kUnknownPositionText);
        return result;
    }
    // Tests `m`, not `mask`: the bit is still there only if the goalkeeper rule accepted it, and a
    // goalkeeper's text gets no sides.
    if (has(m, kPosGoalkeeper)) return result;
    TPositionFlags& f = result.Flags;
    f.LeftSide = has(m, kSideLeft);
    f.CentralSide = has(m, kSideCentral);
    f.RightSide = has(m, kSideRight);
    // The sides in brackets, joined by '/': "Defender (Left/Center)".
    std::string_view separator = " (";
    // The order is left, right, centre, so all three sides give " (Left/Right/Center)".
    for (const auto& [on, name] : {std::pair{f.LeftSide, "Left"}, {f.RightSide, "Right"}, {f.CentralSide, "Center"}}) {
        if (!on) continue;
        result.Text += separator;
        result.Text += name;
        separator = "/";
    }
    // The separator becomes "/" once a side has been added, so it also tells whether a bracket was
    // opened.
    if (separator == "/") result.Text += ')';
    return result;
}

// `flags` is input and output: on return it holds the positions that were kept, so a caller can
// show what the mask stands for. The branches follow the order of the decoding rules, and each
// drops the positions it does not name.
std::uint32_t encodePositions(TPositionFlags& flags) {
    const bool left = flags.LeftSide;
    const bool right = flags.RightSide;
    const bool central = flags.CentralSide;
    const TPositionFlags in = flags;
    TPositionFlags kept;
    std::uint32_t mask = 0;

    const auto keepSweeper = [&] {
        if (in.Sweeper) {
            kept.Sweeper = true;
            mask |= kPosSweeper;
        }
    };
    const auto keepSupport = [&] {
        if (in.Support) {
            kept.Support = true;
            mask |= kPosSupport;
        }
    };
    const auto keepAttacker = [&] {
        if (in.Attacker) {
            kept.Attacker = true;
            mask |= kPosAttacker;
        }
    };

    bool goalkeeper = false;
    if (in.Goalkeeper) {
        kept.Goalkeeper = true;
        mask = kPosGoalkeeper;
        goalkeeper = true;
    } else if (in.Sweeper && !in.Defender && !in.Anchor && !in.Midfielder && !in.Support && !in.Attacker) {
        kept.Sweeper = true;
        mask = kPosSweeper;
    } else if (in.Defender) {
        // Anchor is not looked at in this branch: defender with anchor is stored as defender
        // alone.
        kept.Defender = true;
        mask = kPosDefender;
        keepSweeper();
        if (in.Midfielder) {
            kept.Midfielder = true;
            mask |= kPosMidfielder;
        }
        keepSupport();
        keepAttacker();
    } else if (in.Anchor) {
        // A midfielder flag set beside anchor is dropped.
        kept.Anchor = true;
        mask = kPosAnchor;
        keepSweeper();
        keepSupport();
        keepAttacker();
    } else if (in.Midfielder) {
        kept.Midfielder = true;
        mask = kPosMidfielder;
        keepSweeper();
        keepSupport();
        keepAttacker();
    } else if (in.Support) {
        kept.Support = true;
        mask = kPosSupport;
        keepSweeper();
        keepAttacker();
    } else if (in.Attacker) {
        // Matches decoding rule 6: an attacker on a wing is stored as support, while one with no
        // side or just the central one stays an attacker.
        if (left || right) {
            kept.Support = true;
            mask = kPosSupport;
        } else {
            kept.Attacker = true;
            mask = kPosAttacker;
        }
        keepSweeper();
    } else {
        // With no position set, the result is a central attacker and given sides are discarded:
        // LeftSide alone comes back as Attacker and CentralSide.
        flags = {};
        flags.Attacker = true;
        flags.CentralSide = true;
        return kPosAttacker | kSideCentral;
    }

    if (!goalkeeper) {
        // With an attacker kept, left and right need support as well. Defender, Attacker and
        // LeftSide without Support therefore get no left bit, while the central bit has no such
        // condition. A goalkeeper's mask gets no side bits.
        if (kept.Attacker) {
            if (left && kept.Support) mask |= kSideLeft;
            if (right && kept.Support) mask |= kSideRight;
            if (central) mask |= kSideCentral;
        } else {
            if (left) mask |= kSideLeft;
            if (right) mask |= kSideRight;
            if (central) mask |= kSideCentral;
        }
    }
    // The side flags go back as given, even where the mask leaves them out.
    kept.LeftSide = left;
    kept.RightSide = right;
    kept.CentralSide = central;
    flags = kept;
    return mask;
}

// Lowest byte first: A0 2A 00 gives 0x2AA0. The span is not checked, so it must reach at least to
// kPositionsOffset + 2.
std::uint32_t readPositionMask(std::span<const std::uint8_t> playerData) {
    return static_cast<std::uint32_t>(playerData[kPositionsOffset]) |
           static_cast<std::uint32_t>(playerData[kPositionsOffset + 1]) << 8 |
           static_cast<std::uint32_t>(playerData[kPositionsOffset + 2]) << 16;
}

// Needs the same span length as reading. Bits above the lowest 24 are dropped, and the byte after
// the three is not touched.
void writePositionMask(std::span<std::uint8_t> playerData, std::uint32_t mask) {
    playerData[kPositionsOffset] = static_cast<std::uint8_t>(mask & 0xFF);
    playerData[kPositionsOffset + 1] = static_cast<std::uint8_t>((mask >> 8) & 0xFF);
    playerData[kPositionsOffset + 2] = static_cast<std::uint8_t>((mask >> 16) & 0xFF);
}

namespace {

// The order must match flagPointer, and parsePositionFlags relies on 7, 8 and 9 being the sides.
constexpr std::array<std::string_view, kPositionFlagCount> kFlagNames = {
    "Goalkeeper", "Sweeper", "Defender", "Anchor", "Midfielder",
    "Support", "Attacker", "LeftSide", "RightSide", "CentralSide"};

// `index` is unchecked and must be below kPositionFlagCount. The pointer leads into `f` and lives
// no longer than it.
bool* flagPointer(TPositionFlags& f, std::size_t index) {
    std::array<bool*, kPositionFlagCount> all = {&f.Goalkeeper, &f.Sweeper,  &f.Defender, &f.Anchor,
                                                 &f.Midfielder, &f.Support,  &f.Attacker, &f.LeftSide,
                                                 &f.RightSide,  &f.CentralSide};
    return all[index];
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for negative values other than EOF, which a
    // plain char above 0x7F can give.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

}  // namespace

// at() throws std::out_of_range for an index past the last name.
std::string_view positionFlagName(std::size_t index) { return kFlagNames.at(index); }

bool positionFlag(const TPositionFlags& flags, std::size_t index) {
    // flagPointer needs a mutable object, hence the copy.
    TPositionFlags copy = flags;
    return *flagPointer(copy, index);
}

// Gives text such as "Defender,LeftSide", which parsePositionFlags accepts; no flags give an empty
// string, which parses back to no flags.
std::string positionFlagList(const TPositionFlags& flags) {
    std::string out;
    for (std::size_t i = 0; i < kPositionFlagCount; ++i) {
        if (!positionFlag(flags, i)) continue;
        if (!out.empty()) out += ',';
        out += kFlagNames[i];
    }
    return out;
}

std::optional<TPositionFlags> parsePositionFlags(std::string_view text) {
    TPositionFlags flags;
    if (trim(text).empty()) return flags;
    std::size_t start = 0;
    // `<=` lets a trailing comma yield one more, empty name: "Defender," ends with start equal to
    // the size, the empty name matches nothing and the whole text is refused.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string name = lower(trim(text.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                               : comma - start)));
        std::optional<std::size_t> index;
        for (std::size_t i = 0; i < kPositionFlagCount; ++i)
            if (name == lower(kFlagNames[i])) index = i;
        // Short forms for the sides, as indexes into kFlagNames; case and surrounding blanks are
        // already gone.
        if (name == "left") index = 7;
        if (name == "right") index = 8;
        if (name == "central" || name == "center" || name == "centre") index = 9;
        // One unknown name rejects the whole list, while a repeated name just sets its flag again.
        if (!index) return std::nullopt;
        *flagPointer(flags, *index) = true;
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return flags;
}

}  // namespace velmora
