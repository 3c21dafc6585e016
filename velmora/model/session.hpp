#pragma once
// The run state of one editing session of a CM2 saved game, and the
// operations that load a slot, show (read) players and teams and save them.
// The window owns one Session for the life of the program and only draws
// what it holds; the command line drives the same object.
//
// Search and recruitment (search.hpp, recruitment.hpp) work on a Session's
// open files and indexes through the public members below.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/transaction.hpp"
#include "model/backups.hpp"
#include "model/game_folder.hpp"
#include "model/player_model.hpp"
#include "model/settings.hpp"
#include "records/record_files.hpp"
#include "records/record_types.hpp"

namespace velmora {

// The texts of loading and of the unsaved-changes question.
inline constexpr std::string_view kLoadingText = "Loading %s File...";
inline constexpr std::string_view kLoadingPlayerData = "Player Data";
inline constexpr std::string_view kLoadingTeamData = "Team Data";
inline constexpr std::string_view kOpenFileTitle = "Open File";
inline constexpr std::string_view kUnableToOpenText = "Unable to open file.\r%s";
inline constexpr std::string_view kUnableToOpenDetail =
    "Be sure CM2 is not currently running or no other applications was accessing the save game files.";
inline constexpr std::string_view kDataChangedTitle = "Data Changed";
inline constexpr std::string_view kDataChangedText = "Current data has been changed.\rSave all changes?";

// The journal of an unfinished change to slot n, in the game folder beside
// the slot's files ("VELMORA1.JNL"); the game reads no file of that name.
[[nodiscard]] std::string slotJournalName(int slot);
// "An interrupted change to slot 1 was undone: 3 records put back."
[[nodiscard]] std::string recoveryText(int slot, std::size_t records);
// "<name> was changed by another program since it was shown."
[[nodiscard]] std::string changedElsewhereText(std::string_view name);
// "Save changes to <name>?"
[[nodiscard]] std::string saveChangesText(std::string_view name);
// "Drop the unsaved changes to <name> and change the players?": asked before
// a change to many players that would read the shown one again.
[[nodiscard]] std::string dropChangesText(std::string_view name);
// "Slot 1 is being written by another program."
[[nodiscard]] std::string slotBusyText(int slot);

// "Loading Player Data File..." and the like.
[[nodiscard]] std::string loadingText(std::string_view what);
// The text of the "Open File" error box, its detail filled in.
[[nodiscard]] std::string unableToOpenText();

// The tab pages of the two editors.
inline constexpr int kPlayerTabCount = 6;
inline constexpr int kTeamTabCount = 3;

// What loading shows while it runs: the progress text, the two bars and the
// percentage gauge, the busy state around a slot opening and the error box
// of a failed one. Every method has an empty default, so a receiver only
// overrides what it draws.
class LoadObserver {
public:
    virtual ~LoadObserver() = default;
    virtual void progressText(const std::string& /*text*/) {}
    virtual void playerBar(std::int64_t /*range*/, std::int64_t /*position*/) {}
    virtual void teamBar(std::int64_t /*range*/, std::int64_t /*position*/) {}
    virtual void showProgress(bool /*shown*/) {}
    virtual void gauge(int /*percent*/) {}
    // True while a slot opens: the wait cursor shows and the open page's
    // Cancel button is disabled; false afterwards, whatever the outcome.
    virtual void busy(bool /*busy*/) {}
    // An error box (error icon, OK button); "\r" breaks the line.
    virtual void errorBox(std::string_view /*title*/, std::string_view /*text*/) {}
    // A notice (information icon, OK button): an interrupted change undone.
    virtual void noticeBox(std::string_view /*title*/, std::string_view /*text*/) {}
};

// The answer to "Data Changed" (save the unsaved changes first?): true for
// "Yes".
using ConfirmUnsavedAsk = std::function<bool()>;

// Which editor a navigation concerns.
enum class Editor { Player, Team };

// The page in front after a slot opening or a navigation between editors.
enum class EditorPage { Open, Player, Team };

// What became of unsaved changes before a navigation.
enum class UnsavedOutcome {
    NothingToAsk,  // no changes, or the confirmation setting is off: changes (if any) are dropped
    Saved,         // asked, "Yes", written
    SaveFailed,    // asked, "Yes", the write failed (the navigation still goes on)
    Dropped,       // asked, "No"
};

// Percentage of `done` out of `total`, rounded to the nearest whole number,
// halves to even; a total of 0 or less counts as 1.
[[nodiscard]] int gaugePercent(std::int64_t done, std::int64_t total);

class Session {
public:
    // `settings` is owned by the caller and outlives the session.
    Session(TSettings& settings, std::string gamePath);

    // --- run state --------------------------------------------------------
    TSettings& Settings;
    std::string GamePath;  // ends in '/'
    int CurrentSlot = 0;   // 1..7 once a slot was opened

    GameFiles Files;  // the open player and team files of the slot
    std::vector<TRecordLocator> PlayerIndex;
    std::vector<TRecordLocator> TeamIndex;
    std::vector<TTransferEntry> TransferIndex;
    std::vector<TNameEntry> NameIndex;
    std::int64_t PlayerCount = 0;
    std::int64_t TeamCount = 0;
    std::int64_t TransferCount = 0;
    std::int64_t NameCount = 0;
    bool TransfersLoaded = false;
    bool NamesLoaded = false;
    TGameDate GameDate;

    std::int32_t CurrentPlayerNo = -1;
    std::int32_t CurrentTeamNo = -1;
    TPlayerRecord CurrentPlayer;
    TPlayerRecord OriginalPlayer;
    TTeamRecord CurrentTeam;
    TTeamRecord OriginalTeam;
    bool PlayerChanged = false;
    bool TeamChanged = false;

    // The injury made on the condition cell by three typed entries in a row:
    // 0 arms it, then a condition 1..75 and any non-zero condition give the
    // two injury values. Cleared whenever a player is shown afresh.
    struct InjuryEntry {
        bool Armed = false;
        int Steps = 0;   // typed entries remembered since it was armed (0 or 1)
        int First = 0;   // Injury1 to be
        int Second = 0;  // Injury2 to be
        friend bool operator==(const InjuryEntry&, const InjuryEntry&) = default;
    };
    InjuryEntry Injury;

    // The path of a file of the opened slot, e.g. slotFile("PLHIST").
    [[nodiscard]] std::filesystem::path slotFile(std::string_view prefix) const;
    // The game date as the player rules take it.
    [[nodiscard]] GameDay gameDay() const { return {GameDate.Day, GameDate.Month, GameDate.Year}; }

    // What the editors show besides the records.
    EditorPage Page = EditorPage::Open;
    int PlayerTab = 0;   // tab page of the player editor, 0..5
    int TeamTab = 0;     // tab page of the team editor, 0..2
    std::string AgeHint; // gameDateText of the game date once a slot is open

    // --- loading ----------------------------------------------------------
    // The progress receiver: fills the indexes and counts from the codes of
    // a load and draws through `observer` (which may be null).
    [[nodiscard]] ProgressCallback progressReceiver(LoadObserver* observer);

    // Indexes the player and team files of `slot`, reads its game date and,
    // when WarnIfBidding is on, its transfers. On failure the files are
    // closed and false is returned.
    [[nodiscard]] bool loadSlot(int slot, LoadObserver* observer = nullptr);

    // The whole opening of a slot button (1..7): loads the slot, makes it
    // DefaultGame, sets the age hint and the remembered tab pages, then
    // shows the remembered player (DefaultPage 0) or team (DefaultPage 1)
    // and brings its editor to the front. A failure shows "Unable to open
    // file" through the observer's error box, closes the files and leaves
    // the open page in front.
    bool openSlot(int slot, LoadObserver& observer);

    // --- showing and saving records --------------------------------------
    // Reads player `number` (1-based) into CurrentPlayer; on success makes it
    // current, copies it to OriginalPlayer, limits it (normalisePlayer) and
    // clears PlayerChanged. On failure (no such number, unreadable record)
    // nothing changes and false is returned.
    [[nodiscard]] bool loadPlayer(std::int32_t number);
    // The same for teams (normaliseTeam, TeamChanged).
    [[nodiscard]] bool loadTeam(std::int32_t number);
    // Writes CurrentPlayer's data block at its place; on success clears
    // PlayerChanged. On failure the flag stays set so the user can retry,
    // and LastWriteError says why (nothing was written). When the file no
    // longer holds the record as it was shown, another program changed it:
    // nothing is written and LastWriteConflict is set.
    [[nodiscard]] bool savePlayer();
    [[nodiscard]] bool saveTeam();
    // The same, writing over whatever the file holds now (the answer
    // "Overwrite" to a conflict).
    [[nodiscard]] bool overwritePlayer();
    [[nodiscard]] bool overwriteTeam();

    // --- changes of the slot's files ----------------------------------------
    // Every write to the slot is one change (common/transaction.hpp): made
    // whole or not at all, under the game folder's write lock, each block
    // checked against the bytes the caller expects to find.
    [[nodiscard]] datafile::Transaction newChange() const;
    // Adds the data block of player (team) `index` (0-based), expecting
    // `before` there (empty: anything).
    void addPlayerBlock(datafile::Transaction& change, std::size_t index, std::span<const std::uint8_t> before,
                        std::span<const std::uint8_t> after) const;
    void addTeamBlock(datafile::Transaction& change, std::size_t index, std::span<const std::uint8_t> before,
                      std::span<const std::uint8_t> after) const;
    // Adds record `recordNo` of a history file of the slot.
    void addHistoryBlock(datafile::Transaction& change, std::string_view prefix, std::uint64_t recordNo,
                         std::span<const std::uint8_t> before, std::span<const std::uint8_t> after) const;
    // Checks that the player and team files are still the files the slot
    // was opened from; false, with LastWriteError set, when not.
    [[nodiscard]] bool filesUnmoved();
    // Makes the change (taking the write lock for it when it is not held).
    // False with LastWriteError (and LastWriteConflict) set when it was not
    // made; the files then hold what they held before.
    [[nodiscard]] bool commitChange(datafile::Transaction& change);
    // Takes the game folder's write lock and keeps it until
    // releaseWriteLock: a command line's read, change and write of a record
    // happen inside it, so two programs never undo each other's changes.
    // Empty, or why it could not be taken.
    [[nodiscard]] std::string holdWriteLock();
    void releaseWriteLock();
    [[nodiscard]] bool writeLockHeld() const { return writeLock_.held(); }

    // Why the open slot cannot be written (its files were opened for
    // reading only), or empty. Every write is then refused with it.
    [[nodiscard]] const std::string& readOnlyReason() const { return Files.readOnlyReason(); }
    // "slot 1 is open read-only (cannot open PLDATA1.S16: Read-only file system)"
    [[nodiscard]] std::string readOnlyText() const;

    // --- backups of the slot (model/backups.hpp) ---------------------------
    // When the slot is backed up before a write, and where; the programs set
    // it (a session nobody set up takes no backups).
    BackupPolicy Backups;
    // Takes the backup the policy asks for before the next write, named
    // `change` ("player 5 update") unless the policy names the command.
    // commitChange and a recruitment call it under the write lock. False,
    // with LastWriteError set, when the backup failed: nothing may be
    // written then.
    [[nodiscard]] bool backUpBeforeWrite(std::string_view change);

    std::string LastWriteError;     // why the last write was refused or failed
    bool LastWriteConflict = false; // it was refused: another program had changed the record
    std::size_t LastConflictBlock = 0;  // with LastWriteConflict: the change's block found changed
    std::string RecoveryNotice;     // set by loadSlot when it undid an interrupted change
    std::string LoadError;          // why the last loadSlot failed, when it knows (the system's reason)

    // The short name of team `teamNo` (0-based) for the labels of the
    // player editor; nothing when it is outside the index or unreadable.
    [[nodiscard]] TeamNameLookup teamNames();

    // --- navigation -------------------------------------------------------
    // Before a navigation that replaces the shown record of `editor`: when
    // its confirmation setting is on and it has unsaved changes, asks; "Yes"
    // saves. In every other case unsaved changes are dropped silently (the
    // next record simply replaces them).
    UnsavedOutcome confirmUnsaved(Editor editor, const ConfirmUnsavedAsk& ask);

    // Previous and Next of the player editor: ask first, then show the
    // player before (after) the current one, or the current one again at
    // the first (last). False when the record cannot be read: nothing
    // changes then.
    bool previousPlayer(const ConfirmUnsavedAsk& ask);
    bool nextPlayer(const ConfirmUnsavedAsk& ask);
    bool previousTeam(const ConfirmUnsavedAsk& ask);
    bool nextTeam(const ConfirmUnsavedAsk& ask);

    // "&Team..." of the player editor: ask first; show the player's club
    // (read only when it is not the current team, so unsaved team changes
    // survive a Review and back) and bring the team editor to the front
    // (DefaultPage 1). False, staying, when the club cannot be read.
    bool showPlayerClub(const ConfirmUnsavedAsk& ask);

    // "Review" (or a double click) in the squad or short list: ask first
    // about the team, then show player `number` (1-based) and bring the
    // player editor to the front (DefaultPage 0). Unsaved player changes are
    // not asked about. False, staying, when the player cannot be read.
    bool reviewPlayer(std::int32_t number, const ConfirmUnsavedAsk& ask);

    // --- end of the run ---------------------------------------------------
    // Frees the indexes, stores the current numbers and tab pages in the
    // LastPosition record of DefaultGame and, when a player or team was
    // shown, closes the game files and writes the last-position settings.
    [[nodiscard]] SettingsResult saveRunState(SettingsStore& store);

private:
    bool savePlayer(bool checked);
    bool saveTeam(bool checked);
    // Undoes an interrupted change of the slot; false (LoadError set) when
    // one is there and cannot be undone.
    bool recoverSlot(int slot);

    std::int64_t loadTotal_ = 1;
    datafile::WriteLock writeLock_;
    int backedUpSlot_ = 0;  // the slot backed up (or found backed up recently) in this run
    // The data blocks of the shown player and team as the files hold them,
    // as far as this program knows: what a save expects to find.
    PlayerData playerOnDisk_{};
    TeamData teamOnDisk_{};
};

// Holds the session's write lock from its making to its end, unless the
// caller held it already (then it stays the caller's): a recruitment's or a
// restore's reads, checks and writes happen inside it.
class ScopedWriteLock {
public:
    explicit ScopedWriteLock(Session& session) : session_(session), own_(!session.writeLockHeld()) {
        if (own_) problem_ = session.holdWriteLock();
    }
    ~ScopedWriteLock() {
        if (own_) session_.releaseWriteLock();
    }
    ScopedWriteLock(const ScopedWriteLock&) = delete;
    ScopedWriteLock& operator=(const ScopedWriteLock&) = delete;
    // Empty, or why the lock could not be taken.
    [[nodiscard]] const std::string& problem() const { return problem_; }

private:
    Session& session_;
    bool own_;
    std::string problem_;
};

}  // namespace velmora
