#include "recruitment.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "model/message_text.hpp"
#include "model/player_model.hpp"
#include "model/team_model.hpp"
#include "records/record_files.hpp"

namespace velmora {

namespace {

constexpr std::array<std::string_view, kRecruitLineCount> kLineCaptions = {
    "Loading Dictionary Database",
    "Loading Player Transfer Records Database",
    "Updating Team Records Database",
    "Updating Player Career Records Database",
    "Updating Manager Career Records Database",
};

// The end of a rebuilt short list: {0xFFFF, 0xFFFF, 1}.
constexpr std::array<std::uint8_t, TeamField::ShortListEntrySize> kShortListEnd = {0xFF, 0xFF, 0xFF, 0xFF, 1};

// Clauses a new contract leaves out: "Big-club Release Clause" and
// "Free Transfer on Expiry".
constexpr std::array<std::size_t, 2> kClausesDropped = {0, 3};

bool readTeamNo(Session& session, std::uint16_t teamNo, TTeamRecord& team) {
    return teamNo < session.TeamIndex.size() && session.Files.readTeam(session.TeamIndex[teamNo], team);
}


bool readPlayerNo(Session& session, std::uint16_t playerNo, TPlayerRecord& player) {
    return playerNo < session.PlayerIndex.size() && session.Files.readPlayer(session.PlayerIndex[playerNo], player);
}

// The player's names for the questions; "Current Player" as the surname
// when they cannot be read.
PlayerNames namesForQuestion(Session& session, std::uint16_t playerNo) {
    if (playerNo < session.PlayerIndex.size()) {
        try {
            return session.Files.readPlayerNames(session.PlayerIndex[playerNo]);
        } catch (const RecordIoError&) {
        }
    }
    return PlayerNames{{}, std::string(kUnreadablePlayerSurname)};
}

// A team's full name; nothing when it cannot be read.
std::optional<std::string> teamFullName(Session& session, std::uint16_t teamNo) {
    if (teamNo >= session.TeamIndex.size()) return std::nullopt;
    try {
        return session.Files.readTeamNames(session.TeamIndex[teamNo]).FullName;
    } catch (const RecordIoError&) {
        return std::nullopt;
    }
}

// Takes player `playerNo` out of the first SquadCount entries of the squad,
// closing the gap; the count drops by one.
void removeFromSquad(TeamData& data, std::uint16_t playerNo) {
    const std::uint16_t count = get(data, TeamField::SquadCount);
    const std::size_t listed = std::min<std::size_t>(count, TeamField::SquadSlots);
    for (std::size_t k = 0; k < listed; ++k) {
        if (get(data, squadEntry(k)) != playerNo) continue;
        for (std::size_t j = k; j + 1 < listed; ++j) set(data, squadEntry(j), get(data, squadEntry(j + 1)));
        set(data, TeamField::SquadCount, static_cast<std::uint16_t>(count - 1));
        return;
    }
}

// Clears the first selection entry that names player `playerNo`.
void clearFromSelection(TeamData& data, std::uint16_t playerNo) {
    for (std::size_t k = 0; k < TeamField::SelectionSlots; ++k) {
        if (get(data, selectionEntry(k)) == playerNo) {
            set(data, selectionEntry(k), kNoPlayer);
            return;
        }
    }
}

// Rebuilds the short list without player `playerNo`: the entries up to the
// first empty one keep their order from the first place on, followed by an
// end entry when there is room; entries after that are left as they were.
void dropFromShortList(TeamData& data, std::uint16_t playerNo) {
    using Entry = std::array<std::uint8_t, TeamField::ShortListEntrySize>;
    std::vector<Entry> kept;
    for (std::size_t k = 0; k < TeamField::ShortListSlots; ++k) {
        const std::uint16_t listed = get(data, shortListEntry(k));
        if (listed == kNoPlayer) break;
        if (listed == playerNo) continue;
        Entry e{};
        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(TeamField::ShortList + k * TeamField::ShortListEntrySize),
                    e.size(), e.begin());
        kept.push_back(e);
    }
    auto at = data.begin() + static_cast<std::ptrdiff_t>(TeamField::ShortList);
    for (const Entry& e : kept) at = std::copy(e.begin(), e.end(), at);
    if (kept.size() < TeamField::ShortListSlots) std::copy(kShortListEnd.begin(), kShortListEnd.end(), at);
}

// The new club and contract of a recruited player.
void signPlayer(PlayerData& data, std::uint16_t newTeam, const TGameDate& date) {
    set(data, PlayerField::ClubTeam, newTeam);
    set(data, PlayerField::Happiness, kRecruitHappiness);
    set(data, PlayerField::AskingPrice, 0);
    set(data, PlayerField::TransferStatus, kTransferUnavailable);
    const auto contract = data.begin() + static_cast<std::ptrdiff_t>(PlayerField::Contract);
    std::copy_n(contract, ContractField::Size,
                data.begin() + static_cast<std::ptrdiff_t>(PlayerField::PreviousContract));
    const std::size_t c = PlayerField::Contract;
    set(data, at(c, ContractField::ContractWord2), 0);
    set(data, at(c, ContractField::StartDay), date.Day);
    set(data, at(c, ContractField::StartMonth), date.Month);
    set(data, at(c, ContractField::StartYear), date.Year);
    // Five years on from the game date; a 29 February start ends on 28
    // February, since the year of expiry is not a leap year.
    std::uint8_t expiryDay = date.Day;
    std::uint8_t expiryMonth = date.Month;
    std::uint8_t expiryYear = static_cast<std::uint8_t>(date.Year + kContractYears);
    validateDate(expiryDay, expiryMonth, expiryYear);
    set(data, at(c, ContractField::ExpiryDay), expiryDay);
    set(data, at(c, ContractField::ExpiryMonth), expiryMonth);
    set(data, at(c, ContractField::ExpiryYear), expiryYear);
    for (const std::size_t clause : kClausesDropped) data[c + ContractField::Clauses + clause] = 0;
    set(data, at(c, ContractField::NoContract), 0);
    set(data, at(c, ContractField::ContractStatus), 0);
}

ManagerHistoryLine managerLine(std::uint16_t team, std::uint8_t kind, std::int32_t otherTeam, std::int32_t firstCode,
                               std::int32_t surnameCode, const TGameDate& date) {
    ManagerHistoryLine line;
    line.Team = team;
    line.Kind = kind;
    line.DateWord0Low = static_cast<std::uint8_t>(date.DateWord0 & 0xFF);
    line.Day = date.Day;
    line.Month = date.Month;
    line.YearSince1900 = date.Year;
    line.FirstNameCode = firstCode;
    line.SurnameCode = surnameCode;
    line.OtherTeam = otherTeam;
    return line;
}

// A team record that the recruitment rewrites: as read before the first
// write, and as it will be written.
struct TeamChange {
    std::uint16_t Number = 0;
    TTeamRecord Before;
    TTeamRecord After;
};

// A history record that the recruitment rewrites.
struct HistoryChange {
    std::string_view Prefix;  // PLHIST or MGHIST
    std::uint32_t RecordNo = 0;
    std::vector<std::uint8_t> Before;
    std::vector<std::uint8_t> After;
};

// Everything a recruitment writes, read and checked before the first write,
// so that a record that cannot be read stops it with nothing written.
struct RecruitPlan {
    std::vector<TeamChange> Teams;  // the old club first; one change when both are the same club
    TPlayerRecord PlayerBefore;
    TPlayerRecord PlayerAfter;
    std::optional<HistoryChange> PlayerHistory;
    std::vector<HistoryChange> Managers;  // the new team's manager first; one change for one manager
};

// The squad changes of moving player `player` from team `oldTeam` to team
// `newTeam`, on records read now; false when a club's record cannot be read.
bool planSquads(Session& session, std::uint16_t player, std::uint16_t oldTeam, std::uint16_t newTeam,
                std::vector<TeamChange>& changes) {
    if (oldTeam >= kFirstClubTeam) {
        TeamChange change{oldTeam, {}, {}};
        if (!readTeamNo(session, oldTeam, change.Before)) return false;
        change.After = change.Before;
        removeFromSquad(change.After.Data, player);
        clearFromSelection(change.After.Data, player);
        changes.push_back(std::move(change));
    }
    if (newTeam >= kFirstClubTeam) {
        // A player who already plays for the recruiting team: both changes
        // fall on the one record, in the order they are made.
        auto same = std::find_if(changes.begin(), changes.end(), [&](const TeamChange& c) { return c.Number == newTeam; });
        if (same == changes.end()) {
            TeamChange change{newTeam, {}, {}};
            if (!readTeamNo(session, newTeam, change.Before)) return false;
            change.After = change.Before;
            changes.push_back(std::move(change));
            same = changes.end() - 1;
        }
        TeamData& data = same->After.Data;
        const std::uint16_t count = get(data, TeamField::SquadCount);
        if (count < kSquadMax) {
            set(data, squadEntry(count), player);
            set(data, TeamField::SquadCount, static_cast<std::uint16_t>(count + 1));
            dropFromShortList(data, player);
        }
    }
    return true;
}

// The manager number of team `teamNo`, as planned or as stored now.
std::optional<std::uint16_t> managerOf(Session& session, const RecruitPlan& plan, std::uint16_t teamNo) {
    for (const TeamChange& c : plan.Teams) {
        if (c.Number == teamNo) return get(c.After.Data, TeamField::ManagerNo);
    }
    TTeamRecord team;
    if (!readTeamNo(session, teamNo, team)) return std::nullopt;
    return get(team.Data, TeamField::ManagerNo);
}

// Puts `line` in front of the history of the manager of team `teamNo`; a
// team without a manager adds nothing. False when the team or the
// manager's record cannot be read.
bool planManagerLine(Session& session, RecruitPlan& plan, std::uint16_t teamNo, const ManagerHistoryLine& line) {
    const auto manager = managerOf(session, plan, teamNo);
    if (!manager) return false;
    if (*manager == kNoManager) return true;
    auto change = std::find_if(plan.Managers.begin(), plan.Managers.end(),
                               [&](const HistoryChange& c) { return c.RecordNo == *manager; });
    if (change == plan.Managers.end()) {
        HistoryChange read{kManagerHistoryFilePrefix, *manager, {}, {}};
        if (!readHistoryRecord(session.slotFile(kManagerHistoryFilePrefix), *manager, kManagerHistoryRecordSize,
                               read.Before))
            return false;
        read.After = read.Before;
        plan.Managers.push_back(std::move(read));
        change = plan.Managers.end() - 1;
    }
    change->After = prependToHistory(change->After, encodeManagerHistoryLine(line));
    return true;
}

// The records of a recruitment as one change of the slot (see
// common/transaction.hpp): every record is added, with the bytes it was
// read with, before the first write; the writes are then made one step at
// a time, and a failure puts back every record written before it. A
// program stopped part way leaves a journal from which the next opening of
// the slot puts them back.
class RecordJournal {
public:
    // `name` says what the change is in the backup taken before it.
    RecordJournal(Session& session, std::string name)
        : session_(session), change_(session.newChange()), name_(std::move(name)) {}

    void add(const TeamChange& c) {
        keys_.emplace_back(&c, change_.blocks().size());
        session_.addTeamBlock(change_, c.Number, c.Before.Data, c.After.Data);
    }
    void add(std::uint16_t playerNo, const TPlayerRecord& before, const TPlayerRecord& after) {
        keys_.emplace_back(&after, change_.blocks().size());
        session_.addPlayerBlock(change_, playerNo, before.Data, after.Data);
    }
    void add(const HistoryChange& c) {
        keys_.emplace_back(&c, change_.blocks().size());
        session_.addHistoryBlock(change_, c.Prefix, c.RecordNo, c.Before, c.After);
    }

    // Checks every record, backs the slot up when that is wanted and writes
    // the journal; false, with nothing written, when that fails.
    bool begin() {
        if (!session_.filesUnmoved() || !session_.backUpBeforeWrite(name_)) {
            problem_ = session_.LastWriteError;
            return false;
        }
        return done(change_.begin());
    }
    bool write(const void* key) {
        for (const auto& [k, index] : keys_) {
            if (k == key) return done(change_.write(index));
        }
        return false;
    }
    bool write(const TeamChange& c) { return write(static_cast<const void*>(&c)); }
    bool write(const HistoryChange& c) { return write(static_cast<const void*>(&c)); }
    // Syncs the files and removes the journal: the recruitment stands.
    bool finish() {
        const bool ok = done(change_.finish());
        session_.Files.forgetReadWindows();
        return ok;
    }

    // Puts back every record written so far. Gives what could not be put
    // back (then the journal stays, and the next opening of the slot puts
    // it back).
    std::vector<std::string> rollBack() {
        const datafile::Result back = change_.rollback();
        session_.Files.forgetReadWindows();
        if (back.ok()) return {};
        return {back.problem};
    }

    [[nodiscard]] const std::string& problem() const { return problem_; }

private:
    bool done(const datafile::Result& result) {
        if (result.ok()) return true;
        if (problem_.empty()) problem_ = result.problem;
        return false;
    }

    Session& session_;
    datafile::Transaction change_;
    std::string name_;
    std::vector<std::pair<const void*, std::size_t>> keys_;
    std::string problem_;
};

// Writes the squad changes, then the player's record.
bool writeSquads(RecordJournal& journal, const std::vector<TeamChange>& teams, const TPlayerRecord& after) {
    for (const TeamChange& c : teams) {
        if (!journal.write(c)) return false;
    }
    return journal.write(static_cast<const void*>(&after));
}

// Draws the processing page's lines and keeps their final states.
class Lines {
public:
    Lines(RecruitOutcome& outcome, RecruitObserver& observer) : outcome_(outcome), observer_(observer) {}

    void show(const std::array<bool, kRecruitLineCount>& enabled) {
        for (std::size_t i = 0; i < kRecruitLineCount; ++i)
            outcome_.Lines[i] = enabled[i] ? LineState::Waiting : LineState::Disabled;
        observer_.pageShown(enabled);
    }
    void running(RecruitLine l) { observer_.line(l, LineEvent::Running); }
    void finish(RecruitLine l, bool ok) {
        state(l) = ok ? LineState::Succeeded : LineState::Failed;
        observer_.line(l, ok ? LineEvent::Succeeded : LineEvent::Failed);
    }
    void disable(RecruitLine l) {
        if (state(l) == LineState::Disabled) return;
        state(l) = LineState::Disabled;
        observer_.line(l, LineEvent::Disabled);
    }
    // A refused recruitment: line `failed` red, every other line whose step
    // has not finished greyed out, since nothing more will run.
    void refuse(RecruitLine failed) {
        finish(failed, false);
        for (std::size_t i = 0; i < kRecruitLineCount; ++i) {
            const auto l = static_cast<RecruitLine>(i);
            if (state(l) == LineState::Waiting) disable(l);
        }
    }
    // A write of step `failed` failed and every record written before it was
    // put back: that line and every line already ticked turn red, the lines
    // still to come are greyed out.
    void undo(RecruitLine failed) {
        for (std::size_t i = 0; i < kRecruitLineCount; ++i) {
            const auto l = static_cast<RecruitLine>(i);
            if (l == RecruitLine::Dictionary) continue;  // loading the names wrote nothing
            if (state(l) == LineState::Succeeded) finish(l, false);
        }
        refuse(failed);
    }

private:
    LineState& state(RecruitLine l) { return outcome_.Lines[static_cast<std::size_t>(l)]; }
    RecruitOutcome& outcome_;
    RecruitObserver& observer_;
};

}  // namespace

std::string_view recruitLineCaption(RecruitLine line) { return kLineCaptions[static_cast<std::size_t>(line)]; }

std::optional<TTransferEntry> findTransfer(const Session& session, std::uint16_t player) {
    if (!session.TransfersLoaded) return std::nullopt;
    const auto it = std::find_if(session.TransferIndex.begin(), session.TransferIndex.end(),
                                 [&](const TTransferEntry& e) { return e.OfferedPlayer == player; });
    if (it == session.TransferIndex.end()) return std::nullopt;
    return *it;
}

std::int32_t nameCodeOf(const Session& session, std::uint32_t nameNo) {
    if (!session.NamesLoaded) return -1;
    for (const TNameEntry& e : session.NameIndex) {
        if (static_cast<std::uint64_t>(e.NameId) + 1 == nameNo) return e.NameCode;
    }
    return -1;
}

std::string biddingTeamsText(Session& session, const TTransferEntry& entry) {
    std::vector<std::string> names;
    const std::size_t bids = std::min<std::size_t>(entry.BidCount, kBidSlots);
    for (std::size_t k = 0; k < bids; ++k) {
        auto name = teamFullName(session, entry.Bids[k].BiddingTeam);
        if (name && !name->empty()) names.push_back(std::move(*name));
    }
    const std::string_view separator = names.size() <= 2 ? " " : ", ";
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0 && i + 1 == names.size()) text += "and ";
        text += names[i];
        if (i + 1 < names.size()) text += separator;
    }
    return text;
}

PlayerHistoryPair recruitmentHistoryLines(const TPlayerRecord& record, std::uint16_t oldTeam, std::uint16_t newTeam,
                                          const TGameDate& date) {
    PlayerHistoryPair pair;
    pair.NewClub.DateByte6 = date.DateByte6;
    pair.NewClub.Team = newTeam;
    pair.NewClub.OpensClub = 1;

    const TStatLine domestic = readStatLine(record.Data, PlayerField::DomesticStats);
    const TStatLine regional = readStatLine(record.Data, PlayerField::RegionalStats);
    PlayerHistoryLine& c = pair.Closing;
    c.DateByte6 = date.DateByte6;
    c.Team = oldTeam;
    c.OpensClub = 0;
    // Each counter in its own width: byte sums wrap at 256.
    c.Appearances = static_cast<std::uint8_t>(domestic.Apps + regional.Apps);
    c.Goals = static_cast<std::uint8_t>(domestic.Goals + regional.Goals);
    c.Assists = static_cast<std::uint8_t>(domestic.Assists + regional.Assists);
    c.RatingTotal = static_cast<std::uint16_t>(domestic.RatingTotal + regional.RatingTotal);
    c.ManOfTheMatch = static_cast<std::uint8_t>(domestic.MoM + regional.MoM);
    c.YellowCards = static_cast<std::uint8_t>(domestic.Yellow + regional.Yellow);
    c.RedCards = static_cast<std::uint8_t>(domestic.Red + regional.Red);
    c.DisciplinePoints = get(record.Data, PlayerField::DisciplinePoints);
    return pair;
}

bool moveToSquad(Session& session, std::uint16_t player, std::uint16_t oldTeam, std::uint16_t newTeam) {
    TPlayerRecord before;
    std::vector<TeamChange> teams;
    if (!readPlayerNo(session, player, before) || !planSquads(session, player, oldTeam, newTeam, teams)) return false;
    TPlayerRecord after = before;
    signPlayer(after.Data, newTeam, session.GameDate);
    RecordJournal journal(session, "move " + std::to_string(player + 1) + " " + std::to_string(newTeam + 1));
    for (const TeamChange& c : teams) journal.add(c);
    journal.add(player, before, after);
    if (!journal.begin()) return false;
    if (writeSquads(journal, teams, after) && journal.finish()) return true;
    (void)journal.rollBack();
    return false;
}

RecruitOutcome recruitPlayer(Session& session, std::uint16_t player, std::uint16_t team, const RecruitAsk& ask,
                             RecruitObserver& observer) {
    RecruitOutcome outcome;
    const TSettings& settings = session.Settings;
    const bool playerHistory = settings.flag(SetupFlag::UpdatePlayerHistory);
    const bool managerHistory = settings.flag(SetupFlag::UpdateManagerHistory);
    const auto yes = [&ask](RecruitQuestion q) { return ask && ask(q); };

    // 1. The player is still in the transfer file: warn with the bidders.
    if (settings.flag(SetupFlag::WarnIfBidding)) {
        if (const auto entry = findTransfer(session, player)) {
            const PlayerNames names = namesForQuestion(session, player);
            RecruitQuestion q;
            q.Type = RecruitQuestion::Kind::BiddingWarning;
            q.Title = fillText(kInBidTitle, names.Surname);
            q.Text = fillText(kInBidText, {fullPlayerName(names.FirstName, names.Surname),
                                           biddingTeamsText(session, *entry)});
            if (!yes(std::move(q))) return outcome;
        }
    }

    // 2. Confirmation.
    if (settings.flag(SetupFlag::ConfirmRecruitment)) {
        const PlayerNames names = namesForQuestion(session, player);
        const std::string teamName = teamFullName(session, team).value_or(std::string(kUnreadableTeamName));
        RecruitQuestion q;
        q.Type = RecruitQuestion::Kind::Confirmation;
        q.Title = fillText(kRecruitTitle, names.Surname);
        q.Text = fillText(kRecruitText, {fullPlayerName(names.FirstName, names.Surname), teamName});
        if (!yes(std::move(q))) return outcome;
    }

    // 3. The processing page.
    outcome.Ran = true;
    Lines lines(outcome, observer);
    lines.show({managerHistory && !session.NamesLoaded, false, true, playerHistory, managerHistory});

    // 4. The name dictionary, loaded once per run.
    bool namesOk = true;
    if (managerHistory && !session.NamesLoaded) {
        lines.running(RecruitLine::Dictionary);
        session.NameIndex.clear();
        const bool loaded = session.Files.loadNames(
            session.slotFile(kNameFilePrefix),
            [&session, &observer](const ProgressPayload& payload, std::int64_t value, ProgressCode code) {
                if (code == ProgressCode::NameFileOpened) {
                    session.NameCount = value;
                } else if (code == ProgressCode::NameIndexed) {
                    if (const auto* e = std::get_if<const TNameEntry*>(&payload)) session.NameIndex.push_back(**e);
                } else if (code != ProgressCode::NameWalkEnded) {
                    return;
                }
                observer.dictionaryProgress(code, value);
            });
        session.Files.closeNameFile();
        if (loaded) {
            session.NamesLoaded = true;
        } else {
            session.NameIndex.clear();
            namesOk = false;
        }
        lines.finish(RecruitLine::Dictionary, loaded);
        if (!loaded) lines.disable(RecruitLine::ManagerHistory);
    }

    // 5. Every record the steps below change is read and checked before
    // the first write: one that cannot be read stops the recruitment at its
    // step's line with nothing written.
    lines.running(RecruitLine::Teams);
    // Read, checked and written under the slot's write lock: no other
    // program changes these records in between.
    const ScopedWriteLock lock(session);
    RecruitPlan plan;
    std::uint16_t oldTeam = 0;
    std::optional<RecruitLine> refused;
    if (!lock.problem().empty()) {
        refused = RecruitLine::Teams;
        outcome.Problem = lock.problem();
    } else if (readPlayerNo(session, player, plan.PlayerBefore)) {
        oldTeam = get(plan.PlayerBefore.Data, PlayerField::ClubTeam);
        plan.PlayerAfter = plan.PlayerBefore;
        signPlayer(plan.PlayerAfter.Data, team, session.GameDate);
        if (!planSquads(session, player, oldTeam, team, plan.Teams)) refused = RecruitLine::Teams;
    } else {
        refused = RecruitLine::Teams;
    }
    if (!refused && playerHistory) {
        HistoryChange change{kPlayerHistoryFilePrefix, player, {}, {}};
        const PlayerHistoryPair pair = recruitmentHistoryLines(plan.PlayerBefore, oldTeam, team, session.GameDate);
        if (readHistoryRecord(session.slotFile(kPlayerHistoryFilePrefix), player, kPlayerHistoryRecordSize,
                              change.Before)) {
            change.After = prependToHistory(change.Before, playerHistoryFront(pair.NewClub, pair.Closing));
            plan.PlayerHistory = std::move(change);
        } else {
            refused = RecruitLine::PlayerHistory;
        }
    }
    const bool managerStep = managerHistory && namesOk;
    if (!refused && managerStep) {
        // A name missing from the dictionary stops the step before anything
        // is written.
        const std::int32_t first = nameCodeOf(session, get(plan.PlayerBefore.Data, PlayerField::FirstNameNo));
        const std::int32_t surname = nameCodeOf(session, get(plan.PlayerBefore.Data, PlayerField::SurnameNo));
        const bool ok =
            first >= 0 && surname >= 0 &&
            planManagerLine(session, plan, team,
                            managerLine(team, kManagerSignedPlayer, oldTeam, first, surname, session.GameDate)) &&
            planManagerLine(session, plan, oldTeam,
                            managerLine(oldTeam, kManagerLostPlayer, team, first, surname, session.GameDate));
        if (!ok) refused = RecruitLine::ManagerHistory;
    }

    // 6. The writes, step by step: squads and the player's record, his
    // career history, both managers' histories. A write that fails puts back
    // every record written before it, so the player is never left in no
    // squad or in two.
    if (refused) {
        lines.refuse(*refused);
    } else {
        RecordJournal journal(session, "recruit " + std::to_string(player + 1) + " " + std::to_string(team + 1));
        for (const TeamChange& c : plan.Teams) journal.add(c);
        journal.add(player, plan.PlayerBefore, plan.PlayerAfter);
        if (plan.PlayerHistory) journal.add(*plan.PlayerHistory);
        if (managerStep) {
            for (const HistoryChange& c : plan.Managers) journal.add(c);
        }
        std::optional<RecruitLine> failed;
        if (!journal.begin()) {
            // Nothing was written: a record changed since it was read, the
            // journal could not be made.
            outcome.Problem = journal.problem();
            lines.refuse(RecruitLine::Teams);
        } else {
            if (writeSquads(journal, plan.Teams, plan.PlayerAfter)) {
                lines.finish(RecruitLine::Teams, true);
            } else {
                failed = RecruitLine::Teams;
            }
            if (!failed && plan.PlayerHistory) {
                lines.running(RecruitLine::PlayerHistory);
                if (journal.write(*plan.PlayerHistory)) lines.finish(RecruitLine::PlayerHistory, true);
                else failed = RecruitLine::PlayerHistory;
            }
            if (!failed && managerStep) {
                lines.running(RecruitLine::ManagerHistory);
                const bool ok = std::all_of(plan.Managers.begin(), plan.Managers.end(),
                                            [&journal](const HistoryChange& c) { return journal.write(c); });
                if (ok) lines.finish(RecruitLine::ManagerHistory, true);
                else failed = RecruitLine::ManagerHistory;
            }
            // The last step's syncs and the journal's removal: a failure
            // there undoes the whole recruitment, as a failed write does.
            if (!failed && !journal.finish()) failed = managerStep ? RecruitLine::ManagerHistory
                                                    : plan.PlayerHistory ? RecruitLine::PlayerHistory
                                                                         : RecruitLine::Teams;
            if (failed) {
                outcome.RolledBack = true;
                outcome.Problem = journal.problem();
                outcome.NotRestored = journal.rollBack();
                lines.undo(*failed);
            }
        }
    }

    // 8. Done: the team as now stored.
    observer.done();
    outcome.TeamShown = session.loadTeam(static_cast<std::int32_t>(team) + 1);
    return outcome;
}

}  // namespace velmora
