/*
 * Writes the files of slot 1 into a temporary folder and then loads them through a real Session,
 * so tests run on known records. The order of calls matters: writeSlot() lays down the base files,
 * including an empty transfer file, the other writers then add to or replace them, and open()
 * comes last because it loads what is on disk. Calling writeSlot() again would undo
 * writeTransfers().
 */
#pragma once
// A small game folder written by the tests themselves, and a Session opened
// on its slot 1.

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

// Fields not set here keep the defaults of TPlayerRecord.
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
    // Declared before session and therefore destroyed after it, so the folder and the settings
    // outlive the session built on them.
    testsupport::TempDir dir;
    TSettings settings;
    std::unique_ptr<Session> session;

    // The writers and open() both take the folder from here, so they agree on one form of the
    // path.
    [[nodiscard]] std::string folder() const { return normaliseFolder(dir.path().string()); }
    [[nodiscard]] std::filesystem::path file(std::string_view prefix) const {
        return slotFileName(folder(), prefix, 1);
    }

    void writeSlot(const std::vector<TPlayerRecord>& players, const std::vector<TTeamRecord>& teams,
                   const TGameDate& date = {}) {
        testsupport::writeFile(dir / "CM2E16.EXE", {});
        testsupport::writeFile(dir / "GAMESS16.IDX", testsupport::Bytes(80, 0));
        // A failed ASSERT leaves only this helper, not the calling test, which runs on unless it
        // checks for fatal failures.
        ASSERT_TRUE(writeBytes(file(kPlayerFilePrefix), playerFileBytes(players)));
        ASSERT_TRUE(writeBytes(file(kTeamFilePrefix), teamFileBytes(teams)));
        const auto dateBytes = date.toBytes();
        ASSERT_TRUE(writeBytes(file(kGeneralFilePrefix), Bytes(dateBytes.begin(), dateBytes.end())));
        ASSERT_TRUE(writeBytes(file(kTransferFilePrefix), transferFileBytes({})));
    }

    // The name dictionary: one record per (name, NameId, NameCode).
    void writeNames(const std::vector<TNameEntry>& entries) {
        std::vector<RecordImage> records;
        // The name text is made from the id, so NameId 12 gives "N12" and a test can predict it.
        for (const TNameEntry& e : entries)
            records.push_back(nameImage("N" + std::to_string(e.NameId), e.NameId, e.NameCode));
        ASSERT_TRUE(writeBytes(file(kNameFilePrefix),
                               recordFileBytes(static_cast<std::uint32_t>(records.size()), CountWidth::U32, records)));
    }

    void writeTransfers(const std::vector<TTransferEntry>& entries) {
        ASSERT_TRUE(writeBytes(file(kTransferFilePrefix), transferFileBytes(entries)));
    }

    // A history file of `records` records of `recordSize` bytes, patterned
    // so that any byte moved or changed by mistake shows.
    void writeHistory(std::string_view prefix, std::size_t records, std::size_t recordSize) {
        ASSERT_TRUE(writeBytes(file(prefix), testsupport::patternedBytes(records * recordSize)));
    }

    // Opens slot 1 as loading does.
    void open() {
        // On a second call the new session is built before the old one is released.
        session = std::make_unique<Session>(settings, folder());
        ASSERT_TRUE(session->loadSlot(1));
    }
};

}  // namespace velmora::testing_slot
