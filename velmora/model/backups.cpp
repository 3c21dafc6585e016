/*
 * Copies a save slot's files into a backup store before they are changed and can put a chosen
 * backup back. SlotBackups ties one game folder and slot to a subject in that store and answers
 * with its refusal while the root cannot be used. A session calls backUpBeforeWrite ahead of a
 * write and must not write when it returns false. restoreBackup reads the backup, takes the lock,
 * undoes an interrupted change, compares, backs up the present state and only then commits. The
 * caller runs rereadSlot afterwards, because the session still holds indexes and records from
 * before.
 */
#include "model/backups.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#include "common/transaction.hpp"
#include "model/game_folder.hpp"
#include "model/session.hpp"

namespace velmora {

namespace fs = std::filesystem;

namespace {

std::string slotText(int slot) { return "slot " + std::to_string(slot); }

// The subject of a slot: the game folder's absolute path and the slot.
std::string slotSubject(std::string_view gamePath, int slot) {
    // The subject is the key under which backups are found again, so different spellings of one
    // folder should give one text. If links cannot be resolved, the absolute path with its dots
    // folded away is used instead.
    std::error_code ec;
    fs::path folder = fs::weakly_canonical(fs::path(std::string(gamePath)), ec);
    if (ec) folder = fs::absolute(fs::path(std::string(gamePath)), ec).lexically_normal();
    return normaliseFolder(folder.string()) + "|" + slotText(slot);
}

// The slot's files that exist, in the order of kBackupFilePrefixes.
std::vector<fs::path> slotFiles(std::string_view gamePath, int slot) {
    std::vector<fs::path> files;
    for (const std::string_view prefix : kBackupFilePrefixes) {
        const fs::path path = slotFileName(gamePath, prefix, slot);
        // The error code overload keeps a failing lookup from throwing; such a file counts as
        // absent and is left out of the backup.
        std::error_code ec;
        if (fs::exists(path, ec)) files.push_back(path);
    }
    return files;
}

}  // namespace

fs::path backupRootFrom(const char* backupDir, const char* dataHome, const char* home) {
    return datafile::backupRootFrom("velmora", backupDir, dataHome, home);
}

std::string backupChangeText(const BackupPolicy& policy, std::string_view change) {
    std::string text = policy.Program;
    const std::string_view what = policy.Command.empty() ? change : std::string_view(policy.Command);
    if (!text.empty() && !what.empty()) text += ' ';
    text += what;
    return text;
}

SlotBackups::SlotBackups(const fs::path& root, std::string_view gamePath, int slot, datafile::BackupStore::Clock clock)
    : gamePath_(gamePath), slot_(slot), store_(root, slotSubject(gamePath, slot), std::move(clock)) {
    // The refusal is worked out once, here. The methods below that reach the store test it first,
    // so a refused root is neither read nor written through this object.
    refusal_ = datafile::backupRootRefusal(root, fs::path(gamePath_), "the game folder");
}

datafile::BackupWrite SlotBackups::take(std::string_view change, int keep) {
    if (!refusal_.empty()) return {{}, refusal_};
    // The lower limit of 1 keeps the backup just taken, and it stops a negative setting from
    // turning into a huge unsigned count.
    return store_.writeKeeping(slotFiles(gamePath_, slot_), change, static_cast<std::size_t>(std::max(keep, 1)));
}

bool SlotBackups::hasBackupWithin(int minutes) const {
    // A refused root counts as having no recent backup. backUpBeforeWrite then goes on to take(),
    // which reports the refusal instead of letting the write pass.
    return refusal_.empty() && store_.hasBackupWithin(std::chrono::minutes(minutes));
}

datafile::BackupListing SlotBackups::list() const {
    if (!refusal_.empty()) return {{}, refusal_};
    return store_.list();
}

datafile::BackupContent SlotBackups::read(std::string_view id) const {
    if (!refusal_.empty()) {
        datafile::BackupContent refused;
        refused.problem = refusal_;
        return refused;
    }
    return store_.read(id);
}

std::string describeChange(const Session& session, const datafile::Transaction& change) {
    if (change.blocks().empty()) return "change";
    const datafile::Block& first = change.blocks().front();
    // Finds the record whose data block starts exactly at the first changed offset and returns its
    // number counted from 1, so a match at index 4 reads "player 5 update". Zero means no match
    // and leads to the file name text at the end.
    const auto numberAt = [&](const std::vector<TRecordLocator>& index) -> std::size_t {
        for (std::size_t i = 0; i < index.size(); ++i) {
            if (static_cast<std::uint64_t>(index[i].DataStart) == first.offset) return i + 1;
        }
        return 0;
    };
    if (first.file == session.slotFile(kPlayerFilePrefix).filename().string()) {
        if (const std::size_t number = numberAt(session.PlayerIndex)) return "player " + std::to_string(number) + " update";
    } else if (first.file == session.slotFile(kTeamFilePrefix).filename().string()) {
        if (const std::size_t number = numberAt(session.TeamIndex)) return "team " + std::to_string(number) + " update";
    }
    return "change of " + first.file;
}

bool Session::backUpBeforeWrite(std::string_view change) {
    // Just one slot number is remembered. Further writes to the same slot pass at once, while
    // going from slot 1 to 2 and back to 1 asks for a backup of slot 1 again.
    if (Backups.When == BackupWhen::Never || backedUpSlot_ == CurrentSlot) return true;
    SlotBackups backups(Backups.Root, GamePath, CurrentSlot);
    if (Backups.When == BackupWhen::UnlessRecent && backups.hasBackupWithin(Settings.BackupMinutes)) {
        // A recent enough backup is remembered like one taken now, so its age is not checked again
        // before the next write to this slot.
        backedUpSlot_ = CurrentSlot;
        return true;
    }
    const datafile::BackupWrite taken = backups.take(backupChangeText(Backups, change), Settings.BackupsKept);
    if (!taken.ok()) {
        // The write is stopped by the missing backup, not by changed file contents, so a conflict
        // flag from an earlier write must not remain beside this message.
        LastWriteConflict = false;
        LastWriteError = "no backup of " + slotText(CurrentSlot) + " could be made (" + taken.problem +
                         "); nothing was written";
        return false;
    }
    backedUpSlot_ = CurrentSlot;
    return true;
}

RestoreOutcome restoreBackup(Session& session, int slot, std::string_view id) {
    RestoreOutcome outcome;
    // Returns the outcome as filled so far, so a recovery notice or the ID of a saved backup still
    // reaches the caller together with the problem.
    const auto refuse = [&](std::string problem) {
        outcome.Problem = std::move(problem);
        return outcome;
    };
    const BackupPolicy& policy = session.Backups;
    SlotBackups backups(policy.Root, session.GamePath, slot);
    if (!backups.refusal().empty()) return refuse(backups.refusal() + "; nothing was restored");
    const datafile::BackupContent content = backups.read(id);
    if (!content.found) {
        outcome.Unknown = true;
        return refuse("there is no backup " + std::string(id) + " of " + slotText(slot));
    }
    if (!content.ok()) return refuse(content.problem + "; nothing was restored");

    // From here to the end the slot is this program's alone.
    const ScopedWriteLock lock(session);
    if (!lock.problem().empty()) return refuse(lock.problem() + " Nothing was restored.");
    const std::string journal = slotJournalName(slot);
    // Recovery has to come before the files are read below; otherwise the comparison and the new
    // backup would be based on a half-made change.
    if (datafile::journalPresent(session.GamePath, journal)) {
        const datafile::Recovery recovery = datafile::recover(session.GamePath, journal);
        if (!recovery.ok())
            return refuse("an interrupted change to " + slotText(slot) + " could not be undone: " + recovery.problem +
                          "; nothing was restored");
        if (recovery.undone) outcome.RecoveryNotice = recoveryText(slot, recovery.blocks);
    }

    // Each file of the backup that differs from the slot's file as it is now
    // becomes a whole-file block, expecting every byte read.
    datafile::Transaction change(session.GamePath, journal);
    for (const datafile::BackupFile& file : content.files) {
        const fs::path path = resolveInFolder(session.GamePath, file.name);
        const std::string name = path.filename().string();
        datafile::WholeFile now = datafile::readWholeFile(path.string());
        if (!now.bytes) return refuse(name + " of " + slotText(slot) + " cannot be read (" + now.problem + "); nothing was restored");
        if (change.replaceWhole(name, *now.bytes, file.bytes)) outcome.Files.push_back(name);
    }
    if (change.empty()) {
        outcome.Restored = true;
        return outcome;
    }
    if (policy.When != BackupWhen::Never) {
        // The backup being restored is already in memory, so it does not matter if thinning out
        // old backups removes it here.
        const datafile::BackupWrite saved =
            backups.take(backupChangeText(policy, "backups restore " + std::string(id)), session.Settings.BackupsKept);
        if (!saved.ok())
            return refuse("no backup of " + slotText(slot) + " as it is could be made (" + saved.problem +
                          "); nothing was restored");
        outcome.SavedId = saved.id;
    }
    const datafile::Result result = change.commit();
    // Done before the result is looked at, so that a failed commit does not leave old bytes in the
    // read windows either.
    session.Files.forgetReadWindows();
    if (!result.ok()) {
        // The names were collected while the change was being built, before anything was written.
        outcome.Files.clear();
        return refuse(result.outcome == datafile::Outcome::Conflict
                          ? result.problem
                          : "the backup cannot be written (" + result.problem + ")");
    }
    outcome.Restored = true;
    return outcome;
}

bool rereadSlot(Session& session) {
    const std::int32_t player = session.CurrentPlayerNo;
    const std::int32_t team = session.CurrentTeamNo;
    session.NameIndex.clear();
    session.NamesLoaded = false;
    if (!session.loadSlot(session.CurrentSlot)) return false;
    const auto within = [](std::int32_t number, std::size_t count) {
        // The inner maximum keeps the upper limit at 1 or more, as std::clamp requires. Player 120
        // becomes 100 if the restored file has 100 records.
        return std::clamp<std::int32_t>(number, 1, std::max<std::int32_t>(static_cast<std::int32_t>(count), 1));
    };
    bool ok = true;
    if (player > 0) ok = session.loadPlayer(within(player, session.PlayerIndex.size())) && ok;
    // The load stands left of the && so that the team is read even when loading the player failed.
    if (team > 0) ok = session.loadTeam(within(team, session.TeamIndex.size())) && ok;
    return ok;
}

}  // namespace velmora
