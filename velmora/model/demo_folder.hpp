#pragma once
// Synthetic CM2 game folders for tests, demonstrations and benchmarks. A demo
// folder holds everything the editor reads: the game program marker, the
// slot index with captions and, for each slot, the player, team, name,
// general, transfer and history files, all consistent with each other:
//
// - teams 0 .. NationCount-1 are nations, the rest clubs;
// - every player belongs to a club whose squad lists him (squads hold at
//   most 30), and to a nation; a few are on loan to another club;
// - each club picks up to 16 of its squad for its selection and keeps a
//   short list of players of other clubs that ends with {0xFFFF, 0xFFFF, 1};
// - the transfer file offers listed players, with bids from other clubs;
// - the name dictionary holds every first name and surname used, so that
//   each player's FirstNameNo and SurnameNo are NameId + 1 of an entry;
// - teams have managers (some have none: 0xFFFF) with history records, and
//   every player has a history record;
// - the general data file starts with the slot's game date.
//
// Names come from the generator's own invented lists (Windows-1252 bytes,
// mostly plain ASCII, a few accented). The same options always give the
// same bytes: the generator uses its own fixed pseudo-random sequence.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "model/game_folder.hpp"
#include "model/history_files.hpp"
#include "records/record_types.hpp"

namespace velmora {

struct DemoOptions {
    int Slots = 2;
    int Players = 400;
    int Teams = 40;
    std::uint64_t Seed = 1;
};

inline constexpr int kDemoMaxSlots = 9;
inline constexpr int kDemoMinTeams = 6;         // five nations and one club at least
inline constexpr int kDemoMaxPlayers = 65535;   // record counts are 16-bit
// Each manager's history takes 23,500 bytes: 5000 teams make about 100 MB.
inline constexpr int kDemoMaxTeams = 5000;
inline constexpr int kDemoMinNations = 5;

// Why the options cannot make a folder, or an empty text when they can.
// Players must fit the clubs' squads (30 each).
[[nodiscard]] std::string demoOptionsError(const DemoOptions& options);

// The number of nations among `teams` teams (the rest are clubs).
[[nodiscard]] int demoNationCount(int teams);

struct DemoName {
    std::string Text;  // Windows-1252
    std::uint32_t NameId = 0;
    std::uint16_t NameCode = 0;
};

// One slot's contents before they are written.
struct DemoSlot {
    TGameDate GameDate;
    std::string Caption;  // Windows-1252, at most 79 bytes
    int NationCount = 0;  // teams 0 .. NationCount-1 are nations
    std::vector<TPlayerRecord> Players;
    std::vector<TTeamRecord> Teams;
    std::vector<DemoName> Names;
    std::vector<TTransferEntry> Transfers;
    // History lines, newest first; the rest of each record is zero.
    std::vector<std::vector<PlayerHistoryLine>> PlayerHistory;    // one per player
    std::vector<std::vector<ManagerHistoryLine>> ManagerHistory;  // one per manager
};

// Builds slot `slot` (1-based) for valid options (see demoOptionsError).
[[nodiscard]] DemoSlot buildDemoSlot(const DemoOptions& options, int slot);

struct DemoResult {
    bool Ok = false;
    std::string Message;  // what failed; empty when Ok
    explicit operator bool() const { return Ok; }
};

// Writes the seven files of slot `slot` into `folder` (which exists). Each
// file is created new: one of the same name already there makes it fail.
// On failure the files it created are removed again.
[[nodiscard]] DemoResult writeDemoSlot(const std::filesystem::path& folder, int slot, const DemoSlot& contents);

// Writes "CM2E16.EXE" (empty), "GAMESS16.IDX" and every slot into `folder`,
// which must be missing (it is created) or an empty folder: anything else
// is refused with nothing written, so that a game's files are never
// replaced. On failure the files it created are removed again, and the
// folder too when it was created here.
[[nodiscard]] DemoResult writeDemoFolder(const std::filesystem::path& folder, const DemoOptions& options);

}  // namespace velmora
