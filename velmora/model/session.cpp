#include "session.hpp"

#include <algorithm>
#include <utility>

#include "model/team_model.hpp"

namespace velmora {

namespace {

std::string fill(std::string_view format, std::string_view value) {
    std::string text(format);
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

std::string loadingText(std::string_view what) { return fill(kLoadingText, what); }

std::string slotJournalName(int slot) { return "VELMORA" + std::to_string(slot) + ".JNL"; }

std::string recoveryText(int slot, std::size_t records) {
    return "An interrupted change to slot " + std::to_string(slot) + " was undone: " + std::to_string(records) +
           (records == 1 ? " record" : " records") + " put back.";
}

std::string changedElsewhereText(std::string_view name) {
    return std::string(name) + " was changed by another program since it was shown.";
}

std::string saveChangesText(std::string_view name) { return "Save changes to " + std::string(name) + "?"; }

std::string dropChangesText(std::string_view name) {
    return "Drop the unsaved changes to " + std::string(name) + " and change the players?";
}

std::string slotBusyText(int slot) {
    return "Slot " + std::to_string(slot) + " is being written by another program.";
}

std::string unableToOpenText() { return fill(kUnableToOpenText, kUnableToOpenDetail); }

int gaugePercent(std::int64_t done, std::int64_t total) {
    if (total <= 0) total = 1;
    const std::int64_t scaled = done * 100;
    std::int64_t q = scaled / total;
    const std::int64_t twice = 2 * (scaled % total);
    if (twice > total || (twice == total && q % 2 != 0)) ++q;
    return static_cast<int>(q);
}

Session::Session(TSettings& settings, std::string gamePath)
    : Settings(settings), GamePath(normaliseFolder(gamePath)) {}

std::filesystem::path Session::slotFile(std::string_view prefix) const {
    return slotFileName(GamePath, prefix, CurrentSlot);
}

ProgressCallback Session::progressReceiver(LoadObserver* observer) {
    return [this, observer](const ProgressPayload& payload, std::int64_t value, ProgressCode code) {
        switch (code) {
            case ProgressCode::PlayerFileOpened:
                PlayerCount = value;
                PlayerIndex.clear();
                PlayerIndex.reserve(static_cast<std::size_t>(std::max<std::int64_t>(value, 0)));
                if (observer) observer->playerBar(value, 0);
                break;
            case ProgressCode::PlayerIndexed:
                if (value == 1 && observer) observer->progressText(loadingText(kLoadingPlayerData));
                if (const auto* l = std::get_if<const TRecordLocator*>(&payload)) PlayerIndex.push_back(**l);
                if (observer) observer->playerBar(PlayerCount, value);
                break;
            case ProgressCode::TeamFileOpened:
                TeamCount = value;
                TeamIndex.clear();
                TeamIndex.reserve(static_cast<std::size_t>(std::max<std::int64_t>(value, 0)));
                if (observer) observer->teamBar(value, 0);
                break;
            case ProgressCode::TeamIndexed:
                if (value == 1 && observer) observer->progressText(loadingText(kLoadingTeamData));
                if (const auto* l = std::get_if<const TRecordLocator*>(&payload)) TeamIndex.push_back(**l);
                if (observer) observer->teamBar(TeamCount, value);
                break;
            case ProgressCode::WalkStarted:
                loadTotal_ = value <= 0 ? 1 : value;
                if (observer) {
                    observer->showProgress(true);
                    observer->gauge(0);
                }
                break;
            case ProgressCode::RecordsIndexed:
                if (observer) observer->gauge(gaugePercent(value, loadTotal_));
                break;
            case ProgressCode::WalkEnded:
                if (observer) observer->showProgress(false);
                break;
            case ProgressCode::TransferCountRead:
                TransferCount = value;
                TransferIndex.clear();
                break;
            case ProgressCode::TransferRead:
                if (const auto* e = std::get_if<const TTransferEntry*>(&payload)) TransferIndex.push_back(**e);
                break;
            case ProgressCode::NameFileOpened:
                NameCount = value;
                NameIndex.clear();
                break;
            case ProgressCode::NameIndexed:
                if (const auto* e = std::get_if<const TNameEntry*>(&payload)) NameIndex.push_back(**e);
                break;
            default:
                break;  // the walk-end codes of each file carry nothing to keep
        }
    };
}

bool Session::recoverSlot(int slot) {
    const std::string journal = slotJournalName(slot);
    if (!datafile::journalPresent(GamePath, journal)) return true;
    // Undone under the folder's lock, so that a change still being made by
    // another program is not taken for an interrupted one.
    std::string problem;
    datafile::LockAttempt taken;
    if (!writeLock_.held()) {
        taken = datafile::lockForWriting(resolveInFolder(GamePath, kSlotIndexFile).string());
        if (!taken) problem = taken.busy ? slotBusyText(slot) : taken.problem;
    }
    if (problem.empty()) {
        const datafile::Recovery recovery = datafile::recover(GamePath, journal);
        if (!recovery.ok())
            problem = "an interrupted change to slot " + std::to_string(slot) + " could not be undone: " +
                      recovery.problem;
        else if (recovery.undone)
            RecoveryNotice = recoveryText(slot, recovery.blocks);
    }
    if (problem.empty()) return true;
    LoadError = problem;
    return false;
}

bool Session::loadSlot(int slot, LoadObserver* observer) {
    CurrentSlot = slot;
    LoadError.clear();
    RecoveryNotice.clear();
    if (!recoverSlot(slot)) return false;
    const ProgressCallback receiver = progressReceiver(observer);
    if (!Files.loadPlayersAndTeams(slotFile(kPlayerFilePrefix), slotFile(kTeamFilePrefix), receiver)) {
        LoadError = Files.lastOpenError();
        Files.closeGameFiles();
        return false;
    }
    const auto date = readGameDate(GamePath, slot);
    bool ok = date.has_value();
    if (ok) GameDate = *date;
    if (ok && Settings.flag(SetupFlag::WarnIfBidding)) {
        TransfersLoaded = loadTransfers(slotFile(kTransferFilePrefix), receiver);
        ok = TransfersLoaded;
    }
    if (!ok) Files.closeGameFiles();
    return ok;
}

bool Session::openSlot(int slot, LoadObserver& observer) {
    observer.busy(true);
    CurrentSlot = std::clamp(slot, 1, kSlotButtonCount);
    bool ok = loadSlot(CurrentSlot, &observer);
    // An interrupted change undone is said even when the opening then fails.
    if (!RecoveryNotice.empty()) observer.noticeBox(kOpenFileTitle, RecoveryNotice);
    if (ok) {
        Settings.DefaultGame = CurrentSlot;
        AgeHint = gameDateText(GameDate);
        const LastPosition last = lastPosition(Settings.LastPosition, CurrentSlot);
        PlayerTab = Settings.flag(SetupFlag::RememberPlayer) ? std::clamp<int>(last.PlayerTab, 0, kPlayerTabCount - 1) : 0;
        TeamTab = Settings.flag(SetupFlag::RememberTeam) ? std::clamp<int>(last.TeamTab, 0, kTeamTabCount - 1) : 0;
        // The numbers offered are those of the records indexed.
        const auto players = static_cast<std::int32_t>(PlayerIndex.size());
        const auto teams = static_cast<std::int32_t>(TeamIndex.size());
        if (Settings.DefaultPage == 0) {
            const std::int32_t number =
                Settings.flag(SetupFlag::RememberPlayer) ? std::clamp(last.PlayerNo, 1, std::max(players, 1)) : 1;
            CurrentPlayerNo = number;
            ok = loadPlayer(number);
            if (ok) Page = EditorPage::Player;
        } else {
            const std::int32_t number =
                Settings.flag(SetupFlag::RememberTeam) ? std::clamp(last.TeamNo, 1, std::max(teams, 1)) : 1;
            CurrentTeamNo = number;
            ok = loadTeam(number);
            if (ok) Page = EditorPage::Team;
        }
        if (!ok) Files.closeGameFiles();
    }
    // The system's reason, when known, on a line of its own.
    if (!ok) observer.errorBox(kOpenFileTitle, unableToOpenText() + (LoadError.empty() ? "" : "\r" + LoadError));
    observer.busy(false);
    return ok;
}

bool Session::loadPlayer(std::int32_t number) {
    if (number < 1 || static_cast<std::size_t>(number) > PlayerIndex.size()) return false;
    TPlayerRecord record;
    if (!Files.readPlayer(PlayerIndex[static_cast<std::size_t>(number - 1)], record)) return false;
    CurrentPlayerNo = number;
    playerOnDisk_ = record.Data;
    CurrentPlayer = record;
    OriginalPlayer = std::move(record);
    normalisePlayer(CurrentPlayer, gameDay());
    PlayerChanged = false;
    Injury = {};
    return true;
}

bool Session::loadTeam(std::int32_t number) {
    if (number < 1 || static_cast<std::size_t>(number) > TeamIndex.size()) return false;
    TTeamRecord record;
    if (!Files.readTeam(TeamIndex[static_cast<std::size_t>(number - 1)], record)) return false;
    CurrentTeamNo = number;
    teamOnDisk_ = record.Data;
    CurrentTeam = record;
    OriginalTeam = std::move(record);
    normaliseTeam(CurrentTeam);
    TeamChanged = false;
    return true;
}

bool Session::savePlayer() { return savePlayer(true); }
bool Session::saveTeam() { return saveTeam(true); }
bool Session::overwritePlayer() { return savePlayer(false); }
bool Session::overwriteTeam() { return saveTeam(false); }

bool Session::savePlayer(bool checked) {
    if (CurrentPlayerNo < 1 || static_cast<std::size_t>(CurrentPlayerNo) > PlayerIndex.size()) return false;
    datafile::Transaction change = newChange();
    addPlayerBlock(change, static_cast<std::size_t>(CurrentPlayerNo - 1),
                   checked ? std::span<const std::uint8_t>(playerOnDisk_) : std::span<const std::uint8_t>(),
                   CurrentPlayer.Data);
    if (!commitChange(change)) return false;
    playerOnDisk_ = CurrentPlayer.Data;
    PlayerChanged = false;
    return true;
}

bool Session::saveTeam(bool checked) {
    if (CurrentTeamNo < 1 || static_cast<std::size_t>(CurrentTeamNo) > TeamIndex.size()) return false;
    datafile::Transaction change = newChange();
    addTeamBlock(change, static_cast<std::size_t>(CurrentTeamNo - 1),
                 checked ? std::span<const std::uint8_t>(teamOnDisk_) : std::span<const std::uint8_t>(),
                 CurrentTeam.Data);
    if (!commitChange(change)) return false;
    teamOnDisk_ = CurrentTeam.Data;
    TeamChanged = false;
    return true;
}

datafile::Transaction Session::newChange() const { return datafile::Transaction(GamePath, slotJournalName(CurrentSlot)); }

namespace {

datafile::Bytes bytesOf(std::span<const std::uint8_t> bytes) { return datafile::Bytes(bytes.begin(), bytes.end()); }

}  // namespace

void Session::addPlayerBlock(datafile::Transaction& change, std::size_t index, std::span<const std::uint8_t> before,
                             std::span<const std::uint8_t> after) const {
    change.add(slotFile(kPlayerFilePrefix).filename().string(),
               static_cast<std::uint64_t>(PlayerIndex.at(index).DataStart), bytesOf(before), bytesOf(after));
}

void Session::addTeamBlock(datafile::Transaction& change, std::size_t index, std::span<const std::uint8_t> before,
                           std::span<const std::uint8_t> after) const {
    change.add(slotFile(kTeamFilePrefix).filename().string(),
               static_cast<std::uint64_t>(TeamIndex.at(index).DataStart), bytesOf(before), bytesOf(after));
}

void Session::addHistoryBlock(datafile::Transaction& change, std::string_view prefix, std::uint64_t recordNo,
                              std::span<const std::uint8_t> before, std::span<const std::uint8_t> after) const {
    change.add(slotFile(prefix).filename().string(), recordNo * after.size(), bytesOf(before), bytesOf(after));
}

bool Session::filesUnmoved() {
    for (const std::string_view prefix : {kPlayerFilePrefix, kTeamFilePrefix}) {
        const std::filesystem::path path = slotFile(prefix);
        const bool at = prefix == kPlayerFilePrefix ? Files.playerFileIsAt(path) : Files.teamFileIsAt(path);
        if (!at) {
            LastWriteError = path.filename().string() + " was removed or replaced since it was opened; nothing was written";
            return false;
        }
    }
    return true;
}

std::string Session::readOnlyText() const {
    return "slot " + std::to_string(CurrentSlot) + " is open read-only (" + readOnlyReason() + ")";
}

bool Session::commitChange(datafile::Transaction& change) {
    LastWriteError.clear();
    LastWriteConflict = false;
    if (!readOnlyReason().empty()) {
        LastWriteError = readOnlyText() + "; nothing was written";
        return false;
    }
    if (!filesUnmoved()) return false;
    datafile::LockAttempt taken;
    if (!writeLock_.held()) {
        taken = datafile::lockForWriting(resolveInFolder(GamePath, kSlotIndexFile).string());
        if (!taken) {
            LastWriteError = (taken.busy ? slotBusyText(CurrentSlot) : taken.problem) + " Nothing was written.";
            return false;
        }
    }
    if (!backUpBeforeWrite(describeChange(*this, change))) return false;
    const datafile::Result result = change.commit();
    Files.forgetReadWindows();
    if (result.ok()) return true;
    LastWriteConflict = result.outcome == datafile::Outcome::Conflict;
    LastConflictBlock = result.conflict;
    LastWriteError = result.problem;
    return false;
}

std::string Session::holdWriteLock() {
    if (writeLock_.held()) return {};
    if (!readOnlyReason().empty()) return readOnlyText() + ".";
    datafile::LockAttempt taken = datafile::lockForWriting(resolveInFolder(GamePath, kSlotIndexFile).string());
    if (!taken) return taken.busy ? slotBusyText(CurrentSlot) : taken.problem;
    writeLock_ = std::move(taken.lock);
    return {};
}

void Session::releaseWriteLock() { writeLock_.release(); }

TeamNameLookup Session::teamNames() {
    return [this](std::uint16_t teamNo) -> std::optional<std::string> {
        if (teamNo >= TeamIndex.size()) return std::nullopt;
        try {
            return Files.readTeamNames(TeamIndex[teamNo]).TeamName;
        } catch (const RecordIoError&) {
            return std::nullopt;  // shown as "Unknown" / "None"
        }
    };
}

UnsavedOutcome Session::confirmUnsaved(Editor editor, const ConfirmUnsavedAsk& ask) {
    const bool player = editor == Editor::Player;
    const bool confirm = Settings.flag(player ? SetupFlag::ConfirmUnsavedPlayer : SetupFlag::ConfirmUnsavedTeam);
    const bool changed = player ? PlayerChanged : TeamChanged;
    if (!confirm || !changed) return UnsavedOutcome::NothingToAsk;
    if (!ask || !ask()) return UnsavedOutcome::Dropped;
    const bool saved = player ? savePlayer() : saveTeam();
    return saved ? UnsavedOutcome::Saved : UnsavedOutcome::SaveFailed;
}

bool Session::previousPlayer(const ConfirmUnsavedAsk& ask) {
    confirmUnsaved(Editor::Player, ask);
    return loadPlayer(CurrentPlayerNo > 1 ? CurrentPlayerNo - 1 : CurrentPlayerNo);
}

bool Session::nextPlayer(const ConfirmUnsavedAsk& ask) {
    confirmUnsaved(Editor::Player, ask);
    const auto count = static_cast<std::int32_t>(PlayerIndex.size());
    return loadPlayer(CurrentPlayerNo < count ? CurrentPlayerNo + 1 : CurrentPlayerNo);
}

bool Session::previousTeam(const ConfirmUnsavedAsk& ask) {
    confirmUnsaved(Editor::Team, ask);
    return loadTeam(CurrentTeamNo > 1 ? CurrentTeamNo - 1 : CurrentTeamNo);
}

bool Session::nextTeam(const ConfirmUnsavedAsk& ask) {
    confirmUnsaved(Editor::Team, ask);
    const auto count = static_cast<std::int32_t>(TeamIndex.size());
    return loadTeam(CurrentTeamNo < count ? CurrentTeamNo + 1 : CurrentTeamNo);
}

bool Session::showPlayerClub(const ConfirmUnsavedAsk& ask) {
    confirmUnsaved(Editor::Player, ask);
    const std::int32_t club = static_cast<std::int32_t>(get(CurrentPlayer.Data, PlayerField::ClubTeam)) + 1;
    if (club != CurrentTeamNo && !loadTeam(club)) return false;
    Settings.DefaultPage = 1;
    Page = EditorPage::Team;
    return true;
}

bool Session::reviewPlayer(std::int32_t number, const ConfirmUnsavedAsk& ask) {
    confirmUnsaved(Editor::Team, ask);
    if (!loadPlayer(number)) return false;
    Settings.DefaultPage = 0;
    Page = EditorPage::Player;
    return true;
}

SettingsResult Session::saveRunState(SettingsStore& store) {
    PlayerIndex = {};
    TeamIndex = {};
    if (NamesLoaded) {
        NameIndex = {};
        NamesLoaded = false;
    }
    if (TransfersLoaded) {
        TransferIndex = {};
        TransfersLoaded = false;
    }
    if (CurrentPlayerNo > 0 || CurrentTeamNo > 0) Files.closeGameFiles();
    return velmora::saveRunState(store, Settings,
                                 RunPosition{CurrentPlayerNo, CurrentTeamNo, static_cast<std::uint8_t>(PlayerTab),
                                             static_cast<std::uint8_t>(TeamTab)});
}

}  // namespace velmora
