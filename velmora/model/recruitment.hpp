#pragma once
// Recruiting a player from a team's transfer short list into that team. The
// player leaves his club's squad and match selection, joins the team's squad,
// leaves its short list, gets a fresh five-year contract, and, as the
// settings ask, lines are added to his career history and to both managers'
// histories (with his names looked up in the name dictionary).
//
// The steps run one after another, each shown as a line of the processing
// page. Every record the steps change (the player, both clubs, the career
// history records) is read and checked before the first write: when one
// cannot be read, or a name is missing from the dictionary, that step's line
// turns red, the other steps do not run and nothing is written. When a write
// fails part way, every record already written is written back as it was
// read, so the player is never left in no squad or in two. Only the name
// dictionary failing to load lets the steps go on, without the managers'
// histories.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/history_files.hpp"
#include "model/session.hpp"
#include "records/record_types.hpp"

namespace velmora {

// The lines of the processing page, in page order.
enum class RecruitLine : int {
    Dictionary = 0,      // "Loading Dictionary Database"
    Transfers = 1,       // "Loading Player Transfer Records Database" (never enabled)
    Teams = 2,           // "Updating Team Records Database"
    PlayerHistory = 3,   // "Updating Player Career Records Database"
    ManagerHistory = 4,  // "Updating Manager Career Records Database"
};
inline constexpr std::size_t kRecruitLineCount = 5;
[[nodiscard]] std::string_view recruitLineCaption(RecruitLine line);

// What happens to a line while the steps run.
enum class LineEvent {
    Running,    // drawn bold while its step runs
    Succeeded,  // check mark shown, normal weight again
    Failed,     // text turns red, normal weight again
    Disabled,   // greyed out: its step will not run
};

// Where a line ended.
enum class LineState {
    Disabled,   // never enabled, or disabled by an earlier failure
    Waiting,    // enabled but its step did not run
    Succeeded,
    Failed,
};

// What the processing page shows. Every method has an empty default.
class RecruitObserver {
public:
    virtual ~RecruitObserver() = default;
    // The page comes to the front: lines enabled as given, check marks
    // hidden, "&Done" disabled.
    virtual void pageShown(const std::array<bool, kRecruitLineCount>& /*enabled*/) {}
    // A line that got its check mark turns red again (Failed) when a later
    // failure wrote its records back.
    virtual void line(RecruitLine /*line*/, LineEvent /*event*/) {}
    // The dictionary's progress bar on line 1: codes 72 (value: name count,
    // bar shown with range 0..count), 73 (value: names so far) and 74 (bar
    // hidden).
    virtual void dictionaryProgress(ProgressCode /*code*/, std::int64_t /*value*/) {}
    // "&Done" enabled; the team editor now shows the team as stored.
    virtual void done() {}
};

// A question asked before anything is changed; the answer is true for
// "Yes". '\r' breaks a line of the text.
struct RecruitQuestion {
    enum class Kind {
        BiddingWarning,  // warning icon, "No" preselected
        Confirmation,    // question icon, "No" preselected
    };
    Kind Type = Kind::Confirmation;
    std::string Title;  // Windows-1252, like the record texts in it
    std::string Text;
};
using RecruitAsk = std::function<bool(const RecruitQuestion&)>;

struct RecruitOutcome {
    // False when a question was answered "No": nothing was changed.
    bool Ran = false;
    std::array<LineState, kRecruitLineCount> Lines{};
    // The team re-read into CurrentTeam at the end.
    bool TeamShown = false;
    // A write failed after the checks: the records written before it were
    // written back. NotRestored names those that could not be put back
    // ("team 7", "PLHIST1.S16 record 12"); empty when all were.
    bool RolledBack = false;
    std::vector<std::string> NotRestored;
    // Why it stopped before writing or why a write failed, when known: the
    // slot being written by another program, a record changed by another
    // program since it was read, a file that cannot be written.
    std::string Problem;
    [[nodiscard]] LineState state(RecruitLine l) const { return Lines[static_cast<std::size_t>(l)]; }
};

// Recruits player `player` (0-based) into team `team` (0-based, normally
// CurrentTeamNo - 1) with the session's settings WarnIfBidding,
// ConfirmRecruitment, UpdatePlayerHistory and UpdateManagerHistory.
[[nodiscard]] RecruitOutcome recruitPlayer(Session& session, std::uint16_t player, std::uint16_t team,
                                           const RecruitAsk& ask, RecruitObserver& observer);

// The first transfer entry that offers player `player`, when the transfers
// were loaded.
[[nodiscard]] std::optional<TTransferEntry> findTransfer(const Session& session, std::uint16_t player);

// Moves player `player` from team `oldTeam` to team `newTeam`: the old
// squad loses him and the first selection entry that names him is cleared;
// the new squad gains him (when it has fewer than 30) and its short list is
// rebuilt without him; the player's record gets his new club and contract.
// Teams 0 to 4 are not clubs: their records are left alone. Every record is
// read before the first write; true when every read and write succeeded.
// A write that fails puts back the records written before it.
[[nodiscard]] bool moveToSquad(Session& session, std::uint16_t player, std::uint16_t oldTeam,
                               std::uint16_t newTeam);

// The name code of name number `nameNo`: the NameCode of the first
// dictionary entry whose NameId + 1 equals it; -1 when there is none or the
// dictionary is not loaded.
[[nodiscard]] std::int32_t nameCodeOf(const Session& session, std::uint32_t nameNo);

// The bidding teams of a transfer entry as the warning lists them: "A",
// "A and B", "A, B, and C" ... Bids whose team cannot be read or has no
// full name are left out.
[[nodiscard]] std::string biddingTeamsText(Session& session, const TTransferEntry& entry);

// The two history lines a recruitment adds for a player who moves from
// `oldTeam` to `newTeam`: the line that opens the new club, and the one that
// closes the old club with the season's statistics of `record`.
struct PlayerHistoryPair {
    PlayerHistoryLine NewClub;
    PlayerHistoryLine Closing;
};
[[nodiscard]] PlayerHistoryPair recruitmentHistoryLines(const TPlayerRecord& record, std::uint16_t oldTeam,
                                                        std::uint16_t newTeam, const TGameDate& date);

// The texts of the two questions.
inline constexpr std::string_view kInBidTitle = "%s In Bid";
inline constexpr std::string_view kInBidText = "%s is still under negotiation with %s.\rContinue recruitment?";
inline constexpr std::string_view kRecruitTitle = "Recruit %s";
inline constexpr std::string_view kRecruitText =
    "Several database files also will be updated to recruit %s into %s.\rProceed anyway?";
inline constexpr std::string_view kUnreadablePlayerSurname = "Current Player";
inline constexpr std::string_view kUnreadableTeamName = "Current Team";

// Teams below this number are not clubs (the game's own special records).
inline constexpr std::uint16_t kFirstClubTeam = 5;
inline constexpr int kContractYears = 5;
inline constexpr std::uint8_t kRecruitHappiness = 100;
inline constexpr std::uint8_t kTransferUnavailable = 5;

}  // namespace velmora
