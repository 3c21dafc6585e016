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
#include <vector>

#include "model/game_folder.hpp"
#include "model/player_model.hpp"
#include "model/settings.hpp"
#include "records/record_files.hpp"
#include "records/record_types.hpp"

namespace velmora {

// What loading shows while it runs: the progress text, the two bars and the
// percentage gauge. Every method has an empty default, so a receiver only
// overrides what it draws.
class LoadObserver {
public:
    virtual ~LoadObserver() = default;
    virtual void progressText(const std::string& /*text*/) {}
    virtual void playerBar(std::int64_t /*range*/, std::int64_t /*position*/) {}
    virtual void teamBar(std::int64_t /*range*/, std::int64_t /*position*/) {}
    virtual void showProgress(bool /*shown*/) {}
    virtual void gauge(int /*percent*/) {}
};

// The answer to "Data Changed" (save the unsaved changes first?).
using ConfirmUnsavedAsk = std::function<bool()>;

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

    // The path of a file of the opened slot, e.g. slotFile("PLHIST").
    [[nodiscard]] std::filesystem::path slotFile(std::string_view prefix) const;
    // The game date as the player rules take it.
    [[nodiscard]] GameDay gameDay() const { return {GameDate.Day, GameDate.Month, GameDate.Year}; }

    // --- showing and saving records --------------------------------------
    // Reads player `number` (1-based) into CurrentPlayer; on success makes it
    // current, copies it to OriginalPlayer, limits it (normalisePlayer) and
    // clears PlayerChanged. On failure (no such number, unreadable record)
    // nothing changes and false is returned.
    [[nodiscard]] bool loadPlayer(std::int32_t number);
    // The same for teams (normaliseTeam, TeamChanged).
    [[nodiscard]] bool loadTeam(std::int32_t number);
    // Writes CurrentPlayer's data block at its place; on success clears
    // PlayerChanged. On failure the flag stays set so the user can retry.
    [[nodiscard]] bool savePlayer();
    [[nodiscard]] bool saveTeam();
};

}  // namespace velmora
