#pragma once
// What Velmora's fuzz targets share: a small demo game folder made once per
// process by the demo generator, run folders that hold its files with some
// of them replaced by the fuzz input, and the reads the editors make when
// they show a player or a team, so that every field of a damaged record
// passes through the same rules and texts as on screen.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_input.hpp"
#include "model/demo_folder.hpp"
#include "model/game_folder.hpp"
#include "model/player_model.hpp"
#include "model/session.hpp"
#include "model/team_model.hpp"

namespace velmorafuzz {

using fuzzsupport::Bytes;
using fuzzsupport::Part;
using fuzzsupport::require;

// Two slots, eight teams (five nations, three clubs), 24 players: small
// enough that a run rewrites its folder quickly.
inline velmora::DemoOptions baseOptions() {
    velmora::DemoOptions options;
    options.Slots = 2;
    options.Players = 24;
    options.Teams = 8;
    options.Seed = 7;
    return options;
}

// The file name of a slot file: "PLDATA1.S16" and the like.
inline std::string slotFile(std::string_view prefix, int slot = 1) {
    return std::string(prefix) + std::to_string(slot) + ".S16";
}

// The files of the demo folder made from `options`, by name.
inline std::map<std::string, Bytes> demoFiles(const velmora::DemoOptions& options, const std::string& folderName) {
    const std::filesystem::path folder = fuzzsupport::ScratchDir::path() / folderName;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    const velmora::DemoResult made = velmora::writeDemoFolder(folder, options);
    require(made.Ok, "the demo generator makes its folder");
    std::map<std::string, Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = fuzzsupport::readFile(entry.path());
    }
    std::filesystem::remove_all(folder, ec);
    return files;
}

inline const std::map<std::string, Bytes>& baseFiles() {
    static const std::map<std::string, Bytes> files = demoFiles(baseOptions(), "base");
    return files;
}

// The run folder: the base files, those named in `replaced` holding the
// given bytes instead. The folder is kept from run to run and only the
// files that differ from the last run are written again, so the targets
// must write to no file but the replaced ones. Gives the folder as the
// editor keeps it (ending in '/').
inline std::string runFolder(const std::map<std::string, Part>& replaced) {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path made = fuzzsupport::ScratchDir::path() / "game";
        std::filesystem::create_directory(made);
        for (const auto& [name, bytes] : baseFiles()) fuzzsupport::writeFile(made / name, bytes);
        return made;
    }();
    static std::vector<std::string> lastReplaced;
    for (const std::string& name : lastReplaced) {
        if (replaced.count(name) == 0) fuzzsupport::writeFile(folder / name, baseFiles().at(name));
    }
    lastReplaced.clear();
    for (const auto& [name, bytes] : replaced) {
        fuzzsupport::writeFile(folder / name, bytes);
        lastReplaced.push_back(name);
    }
    return velmora::normaliseFolder(folder.string());
}

// Everything the player editor reads of the shown player.
inline void showPlayer(velmora::Session& session) {
    using namespace velmora;
    const TPlayerRecord& player = session.CurrentPlayer;
    const PlayerData& data = player.Data;
    const GameDay day = session.gameDay();
    for (int format = -1; format <= kFormatNameMax + 1; ++format) (void)formatName(player.FirstName, player.Surname, format);
    (void)fullPlayerName(player.FirstName, player.Surname);
    const TeamNameLookup lookup = session.teamNames();
    (void)teamLabel(lookup, get(data, PlayerField::ClubTeam));
    (void)teamLabel(lookup, get(data, PlayerField::NationTeam));
    (void)loanText(data, lookup);
    const int age = playerAge(data, day);
    require(age >= 0, "an age is never negative");
    (void)birthYearRange(day);
    (void)expiryYearRange(day);
    (void)askingPriceText(player);
    (void)wagesText(data);
    (void)conditionText(player);
    (void)transferStatusText(get(data, PlayerField::TransferStatus));
    (void)moraleText(moraleBand(get(data, PlayerField::Morale)));
    (void)formText(formBand(get(data, PlayerField::Form)));
    for (std::size_t line : {PlayerField::DomesticStats, PlayerField::RegionalStats, PlayerField::InternationalStats}) {
        (void)averageRating(readStatLine(data, line));
    }
    (void)readContract(data, PlayerField::Contract);
    (void)readContract(data, PlayerField::PreviousContract);
    for (const FieldInfo& field : playerFields()) {
        const std::int64_t shown = shownValue(field, readField(data, field));
        require(shown >= field.Min && shown <= field.Max, "a shown value lies within its limits");
    }
    TPlayerRecord offered = session.OriginalPlayer;
    (void)offerContract(offered, day);
    TPlayerRecord again = session.CurrentPlayer;
    normalisePlayer(again, day);
    require(again == session.CurrentPlayer, "a shown player is already within every limit");
}

// Everything the team editor reads of the shown team.
inline void showTeam(velmora::Session& session) {
    using namespace velmora;
    const TTeamRecord& team = session.CurrentTeam;
    const TeamData& data = team.Data;
    const auto squad = squadEntries(team);
    require(squad.size() <= TeamField::SquadSlots, "a squad list holds at most 35");
    const auto shortList = shortListEntries(team);
    require(shortList.size() <= TeamField::ShortListSlots, "a short list holds at most 16");
    (void)recruitmentOffered(shortList.size(), team);
    const std::int64_t balance = currentBalance(team);
    TTeamRecord changed = team;
    if (setCurrentBalance(changed, balance)) require(currentBalance(changed) == balance, "a balance set reads back");
    (void)kitText(colourIndex(get(data, TeamField::HomeShirt)), colourIndex(get(data, TeamField::HomeShorts)));
    (void)kitHint(colourIndex(get(data, TeamField::AwayShirt)), colourIndex(get(data, TeamField::AwayShorts)));
    for (const FinanceRow& row : financeRows()) {
        for (auto column : {FinanceColumn::ThisMonth, FinanceColumn::ThisSeason, FinanceColumn::LastSeason}) {
            (void)shownFinance(data, column, row.Item);
        }
    }
    for (const FieldInfo& field : teamFields()) {
        const std::int64_t shown = shownValue(field, readField(data, field));
        require(shown >= field.Min && shown <= field.Max, "a shown value lies within its limits");
    }
    TTeamRecord again = session.CurrentTeam;
    normaliseTeam(again);
    require(again == session.CurrentTeam, "a shown team is already within every limit");
}

}  // namespace velmorafuzz
