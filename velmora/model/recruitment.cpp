#include "recruitment.hpp"

#include <algorithm>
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

bool writeTeamNo(Session& session, std::uint16_t teamNo, const TTeamRecord& team) {
    return teamNo < session.TeamIndex.size() && session.Files.writeTeam(session.TeamIndex[teamNo], team);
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

// Adds `line` to the history of the manager of team `teamNo`; a team
// without a manager adds nothing and succeeds.
bool addManagerLine(Session& session, std::uint16_t teamNo, const ManagerHistoryLine& line) {
    TTeamRecord team;
    if (!readTeamNo(session, teamNo, team)) return false;
    const std::uint16_t manager = get(team.Data, TeamField::ManagerNo);
    if (manager == kNoManager) return true;
    return static_cast<bool>(writeManagerHistory(session.slotFile(kManagerHistoryFilePrefix), manager, line));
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
    bool ok = true;
    if (oldTeam >= kFirstClubTeam) {
        TTeamRecord team;
        ok = readTeamNo(session, oldTeam, team);
        if (ok) {
            removeFromSquad(team.Data, player);
            clearFromSelection(team.Data, player);
            ok = writeTeamNo(session, oldTeam, team);
        }
    }
    if (newTeam >= kFirstClubTeam && ok) {
        TTeamRecord team;
        ok = readTeamNo(session, newTeam, team);
        if (ok) {
            const std::uint16_t count = get(team.Data, TeamField::SquadCount);
            if (count < kSquadMax) {
                set(team.Data, squadEntry(count), player);
                set(team.Data, TeamField::SquadCount, static_cast<std::uint16_t>(count + 1));
                dropFromShortList(team.Data, player);
            }
            ok = writeTeamNo(session, newTeam, team);
        }
    }
    if (ok) {
        TPlayerRecord record;
        ok = readPlayerNo(session, player, record);
        if (ok) {
            signPlayer(record.Data, newTeam, session.GameDate);
            ok = session.Files.writePlayer(session.PlayerIndex[player], record);
        }
    }
    return ok;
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

    // 5. Squads, selection, short list and the player's record.
    lines.running(RecruitLine::Teams);
    TPlayerRecord record;
    const bool playerOk = readPlayerNo(session, player, record);
    const std::uint16_t oldTeam = playerOk ? get(record.Data, PlayerField::ClubTeam) : std::uint16_t{0};
    if (playerOk) {
        lines.finish(RecruitLine::Teams, moveToSquad(session, player, oldTeam, team));
    } else {
        lines.finish(RecruitLine::Teams, false);
        lines.disable(RecruitLine::PlayerHistory);
        lines.disable(RecruitLine::ManagerHistory);
    }

    // 6. The player's career history.
    if (playerHistory && playerOk) {
        lines.running(RecruitLine::PlayerHistory);
        const PlayerHistoryPair pair = recruitmentHistoryLines(record, oldTeam, team, session.GameDate);
        const bool written = static_cast<bool>(
            writePlayerHistory(session.slotFile(kPlayerHistoryFilePrefix), player, pair.NewClub, pair.Closing));
        lines.finish(RecruitLine::PlayerHistory, written);
    }

    // 7. Both managers' histories.
    if (managerHistory && namesOk && playerOk) {
        lines.running(RecruitLine::ManagerHistory);
        const std::int32_t first = nameCodeOf(session, get(record.Data, PlayerField::FirstNameNo));
        const std::int32_t surname = nameCodeOf(session, get(record.Data, PlayerField::SurnameNo));
        bool ok = first >= 0 && surname >= 0;
        if (ok) {
            ok = addManagerLine(session, team,
                                managerLine(team, kManagerSignedPlayer, oldTeam, first, surname, session.GameDate));
        }
        if (ok) {
            ok = addManagerLine(session, oldTeam,
                                managerLine(oldTeam, kManagerLostPlayer, team, first, surname, session.GameDate));
        }
        lines.finish(RecruitLine::ManagerHistory, ok);
    }

    // 8. Done: the team as now stored.
    observer.done();
    outcome.TeamShown = session.loadTeam(static_cast<std::int32_t>(team) + 1);
    return outcome;
}

}  // namespace velmora
