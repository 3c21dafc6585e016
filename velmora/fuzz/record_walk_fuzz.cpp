// Fuzz target: the record walk over a slot's player, team and name files,
// and everything the editors, the search and a save then do with the
// records found.
//
// Input: three parts, the bytes of PLDATA1.S16, TMDATA1.S16 and
// NMDATA1.S16; the rest of the game folder is the demo generator's. Checks
// that the index never holds more records than the header counts or than
// the file could hold, that each record lies after the one before, that
// the texts read singly and as views agree, that each record shown is
// within the editor's limits, and that saving a record changes its data
// block and nothing else.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_game.hpp"
#include "model/search.hpp"
#include "model/search_text.hpp"

namespace {

using namespace velmora;
using namespace velmorafuzz;

// Saving the shown record writes its data block at its place and nothing else.
void checkSave(const std::filesystem::path& file, std::int32_t dataStart, std::size_t blockSize,
               const Bytes& block, const Bytes& before, bool saved) {
    const Bytes after = fuzzsupport::readFile(file);
    if (!saved) {
        require(after == before, "a failed save changes nothing");
        return;
    }
    const auto start = static_cast<std::size_t>(dataStart);
    // The record was read whole before it was saved, so its block lies inside the file.
    require(after.size() == before.size(), "a save keeps the file's size");
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i >= start && i < start + blockSize) require(after[i] == block[i - start], "the block is written");
        else require(after[i] == before[i], "bytes outside the block stay");
    }
}

class QuietSearch : public SearchObserver {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto parts = fuzzsupport::splitParts({data, size}, 3);
    const std::string playerName = slotFile(kPlayerFilePrefix);
    const std::string teamName = slotFile(kTeamFilePrefix);
    const std::string nameName = slotFile(kNameFilePrefix);
    const std::string folder = runFolder({{playerName, parts[0]}, {teamName, parts[1]}, {nameName, parts[2]}});

    TSettings settings;
    settings.setFlag(SetupFlag::WarnIfBidding, false);
    Session session(settings, folder);
    if (!session.loadSlot(1)) {
        require(!session.Files.playerFileOpen() && !session.Files.teamFileOpen(), "a failed load closes the files");
        return 0;
    }
    require(static_cast<std::int64_t>(session.PlayerIndex.size()) <= session.PlayerCount,
            "no more players than the header counts");
    require(static_cast<std::int64_t>(session.TeamIndex.size()) <= session.TeamCount,
            "no more teams than the header counts");
    std::int64_t expected = kPlayerFirstRecord;
    for (const TRecordLocator& l : session.PlayerIndex) {
        require(l.RecordStart == expected && l.DataStart >= l.RecordStart + 2 * kPlayerTextFields,
                "players follow each other");
        require(static_cast<std::size_t>(l.RecordStart) < parts[0].size(), "a player starts inside the file");
        expected = l.DataStart + static_cast<std::int64_t>(kPlayerDataSize);
    }
    expected = kTeamFirstRecord;
    for (const TRecordLocator& l : session.TeamIndex) {
        require(l.RecordStart == expected && l.DataStart >= l.RecordStart + 2 * kTeamTextFields,
                "teams follow each other");
        require(static_cast<std::size_t>(l.RecordStart) < parts[1].size(), "a team starts inside the file");
        expected = l.DataStart + static_cast<std::int64_t>(kTeamDataSize);
    }

    for (std::size_t n = 1; n <= session.PlayerIndex.size(); ++n) {
        const TRecordLocator& l = session.PlayerIndex[n - 1];
        bool named = true;
        PlayerNames names;
        try {
            names = session.Files.readPlayerNames(l);
            const PlayerNameViews views = session.Files.viewPlayerNames(l);
            require(views.firstName() == names.FirstName && views.surname() == names.Surname,
                    "texts read as views are the texts read");
        } catch (const RecordIoError&) {
            named = false;
        }
        if (!session.loadPlayer(static_cast<std::int32_t>(n))) continue;
        require(named, "a player that loads has readable names");
        require(names.FirstName.size() <= kShortStringMax && names.Surname.size() <= kShortStringMax,
                "texts are cut to 40 characters");
        showPlayer(session);
    }
    for (std::size_t n = 1; n <= session.TeamIndex.size(); ++n) {
        if (!session.loadTeam(static_cast<std::int32_t>(n))) continue;
        showTeam(session);
    }

    PlayerResultList players;
    TeamResultList teams;
    QuietSearch quiet;
    try {
        (void)searchPlayers(session, "A E", players, quiet);
        (void)searchTeams(session, "A E", teams, quiet);
    } catch (const RecordIoError&) {
        // A record whose texts cannot be read ends a search; that is its outcome.
    }
    // The search finds what the plain rule finds in the names read one by
    // one, up to the first record whose names cannot be read.
    std::vector<std::int32_t> plain;
    const std::vector<std::string> words = splitSearchText("A E");
    for (std::size_t i = 0; i < session.PlayerIndex.size(); ++i) {
        PlayerNames names;
        try {
            names = session.Files.readPlayerNames(session.PlayerIndex[i]);
        } catch (const RecordIoError&) {
            break;
        }
        if (matchesWords(names.FirstName + " " + names.Surname, words)) plain.push_back(static_cast<std::int32_t>(i + 1));
    }
    std::vector<std::int32_t> searched;
    for (const PlayerResult& found : players.entries()) searched.push_back(found.Number);
    require(searched == plain, "a search finds what the plain rule finds");
    for (const PlayerResult& found : players.entries()) (void)playerListLine(found, 0);
    for (const TeamResult& found : teams.entries()) (void)teamListLine(found);

    // Save the first player and team that load, as the editors' Save does.
    const std::filesystem::path dir(folder);
    if (!session.PlayerIndex.empty() && session.loadPlayer(1)) {
        const Bytes before = fuzzsupport::readFile(dir / playerName);
        const bool saved = session.savePlayer();
        const Bytes block(session.CurrentPlayer.Data.begin(), session.CurrentPlayer.Data.end());
        checkSave(dir / playerName, session.PlayerIndex[0].DataStart, kPlayerDataSize, block, before, saved);
    }
    if (!session.TeamIndex.empty() && session.loadTeam(1)) {
        const Bytes before = fuzzsupport::readFile(dir / teamName);
        const bool saved = session.saveTeam();
        const Bytes block(session.CurrentTeam.Data.begin(), session.CurrentTeam.Data.end());
        checkSave(dir / teamName, session.TeamIndex[0].DataStart, kTeamDataSize, block, before, saved);
    }

    require(!std::filesystem::exists(dir / slotJournalName(1)), "a save, made or not, leaves no journal behind");

    // The name dictionary, as a recruitment loads it.
    std::vector<TNameEntry> entries;
    std::int64_t declared = -1;
    const bool namesRead = session.Files.loadNames(dir / nameName, [&](const ProgressPayload& payload, std::int64_t value,
                                                                      ProgressCode code) {
        if (code == ProgressCode::NameFileOpened) declared = value;
        if (const auto* e = std::get_if<const TNameEntry*>(&payload)) entries.push_back(**e);
    });
    session.Files.closeNameFile();
    if (declared >= 0) require(static_cast<std::int64_t>(entries.size()) <= declared, "no more names than counted");
    std::int64_t nextName = kNameFirstRecord;
    for (const TNameEntry& e : entries) {
        require(e.RecordStart == nextName && e.DataStart >= e.RecordStart + 2, "names follow each other");
        require(static_cast<std::size_t>(e.DataStart) + kNameDataSize <= parts[2].size(), "a name's block is whole");
        nextName = e.DataStart + static_cast<std::int64_t>(kNameDataSize);
    }
    (void)namesRead;
    return 0;
}
