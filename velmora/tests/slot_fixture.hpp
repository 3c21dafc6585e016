#pragma once
// A small game folder written by the tests themselves, and a Session opened
// on its slot 1 (indexes, counts and game date filled as loading does).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/game_folder.hpp"
#include "model/session.hpp"
#include "model/settings.hpp"
#include "records/record_files.hpp"
#include "records/record_writer.hpp"
#include "temp_dir.hpp"

namespace velmora::testing_slot {

inline TPlayerRecord player(std::string first, std::string surname) {
    TPlayerRecord p;
    p.FirstName = std::move(first);
    p.Surname = std::move(surname);
    return p;
}

inline TTeamRecord team(std::string fullName, std::string city, std::string teamName = "Short") {
    TTeamRecord t;
    t.FullName = std::move(fullName);
    t.City = std::move(city);
    t.TeamName = std::move(teamName);
    t.Stadium = "Park";
    return t;
}

class SlotFixture {
public:
    testsupport::TempDir dir;
    TSettings settings;
    std::unique_ptr<Session> session;

    [[nodiscard]] std::string folder() const { return normaliseFolder(dir.path().string()); }
    [[nodiscard]] std::filesystem::path file(std::string_view prefix) const {
        return slotFileName(folder(), prefix, 1);
    }

    void writeSlot(const std::vector<TPlayerRecord>& players, const std::vector<TTeamRecord>& teams,
                   const TGameDate& date = {}) {
        testsupport::writeFile(dir / "CM2E16.EXE", {});
        testsupport::writeFile(dir / "GAMESS16.IDX", testsupport::Bytes(80, 0));
        ASSERT_TRUE(writeBytes(file(kPlayerFilePrefix), playerFileBytes(players)));
        ASSERT_TRUE(writeBytes(file(kTeamFilePrefix), teamFileBytes(teams)));
        const auto dateBytes = date.toBytes();
        ASSERT_TRUE(writeBytes(file(kGeneralFilePrefix), Bytes(dateBytes.begin(), dateBytes.end())));
    }

    // Opens slot 1 the way loading does: both record files walked into the
    // indexes, the game date read, the transfers read when the bidding
    // warning is on.
    void open() {
        session = std::make_unique<Session>(settings, folder());
        Session& s = *session;
        s.CurrentSlot = 1;
        const bool ok = s.Files.loadPlayersAndTeams(
            s.slotFile(kPlayerFilePrefix), s.slotFile(kTeamFilePrefix),
            [&s](const ProgressPayload& payload, std::int64_t value, ProgressCode code) {
                switch (code) {
                    case ProgressCode::PlayerFileOpened: s.PlayerCount = value; break;
                    case ProgressCode::TeamFileOpened: s.TeamCount = value; break;
                    case ProgressCode::PlayerIndexed: s.PlayerIndex.push_back(*std::get<const TRecordLocator*>(payload)); break;
                    case ProgressCode::TeamIndexed: s.TeamIndex.push_back(*std::get<const TRecordLocator*>(payload)); break;
                    default: break;
                }
            });
        ASSERT_TRUE(ok);
        const auto date = readGameDate(folder(), 1);
        ASSERT_TRUE(date.has_value());
        s.GameDate = *date;
        if (settings.flag(SetupFlag::WarnIfBidding)) {
            s.TransfersLoaded = loadTransfers(
                s.slotFile(kTransferFilePrefix),
                [&s](const ProgressPayload& payload, std::int64_t value, ProgressCode code) {
                    if (code == ProgressCode::TransferCountRead) s.TransferCount = value;
                    if (code == ProgressCode::TransferRead) s.TransferIndex.push_back(*std::get<const TTransferEntry*>(payload));
                });
        }
    }
};

}  // namespace velmora::testing_slot
