// A change to a slot stopped at any moment, as by a kill or a power loss:
// once the slot is opened again, every file of it is as before the change
// or as after it, never a mix. And two programs writing one slot at once
// never undo each other's changes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "crash_harness.hpp"
#include "folder_snapshot.hpp"
#include "model/batch_change.hpp"
#include "model/demo_folder.hpp"
#include "model/player_model.hpp"
#include "model/recruitment.hpp"
#include "model/session.hpp"
#include "model/team_model.hpp"
#include "temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing_folder::differing;
using testing_folder::putBack;
using testing_folder::snapshot;
using testing_folder::Snapshot;

class CrashTrials : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    fs::path game = dir / "game";
    TSettings settings;

    void SetUp() override {
        DemoOptions options;
        options.Slots = 1;
        options.Players = 120;
        options.Teams = 10;
        ASSERT_TRUE(writeDemoFolder(game, options));
        settings.setFlag(SetupFlag::UpdatePlayerHistory, true);
        settings.setFlag(SetupFlag::UpdateManagerHistory, true);
        settings.setFlag(SetupFlag::ConfirmRecruitment, false);
        settings.setFlag(SetupFlag::WarnIfBidding, false);
    }

    [[nodiscard]] std::unique_ptr<Session> open() {
        auto session = std::make_unique<Session>(settings, game.string());
        if (!session->loadSlot(1)) throw std::runtime_error("cannot open slot 1: " + session->LoadError);
        return session;
    }

    // Runs `operation` once to its end for the state after, then stops it
    // at every file event in both modes; after each stop the slot is opened
    // (which undoes an interrupted change) and must be whole.
    void trial(const std::function<void(Session&)>& operation) {
        const Snapshot before = snapshot(game);
        const auto run = [&] {
            auto session = open();
            operation(*session);
        };
        const int events = crashharness::countEvents(run);
        const Snapshot after = snapshot(game);
        ASSERT_NE(differing(before, after), "") << "the operation changed nothing";
        ASSERT_GT(events, 0);
        for (const crashharness::Mode mode : {crashharness::Mode::Kill, crashharness::Mode::PowerLoss}) {
            for (int n = 1; n <= events; ++n) {
                SCOPED_TRACE("stopped before file event " + std::to_string(n) + " of " + std::to_string(events) +
                             (mode == crashharness::Mode::Kill ? " (kill)" : " (power loss)"));
                putBack(game, before);
                ASSERT_TRUE(crashharness::stopAt(n, mode, run));
                Session reopened(settings, game.string());
                ASSERT_TRUE(reopened.loadSlot(1)) << reopened.LoadError;
                const Snapshot now = snapshot(game);
                EXPECT_TRUE(now == before || now == after)
                    << "differs from before in: " << differing(before, now)
                    << "; from after in: " << differing(after, now);
            }
        }
    }
};

TEST_F(CrashTrials, APlayerSave) {
    trial([](Session& s) {
        if (!s.loadPlayer(5)) throw std::runtime_error("cannot read player 5");
        set(s.CurrentPlayer.Data, PlayerField::Morale, std::uint8_t{3});
        s.CurrentPlayer.Data[10] ^= 0x5A;
        if (!s.savePlayer()) throw std::runtime_error(s.LastWriteError);
    });
}

TEST_F(CrashTrials, ATeamSave) {
    trial([](Session& s) {
        if (!s.loadTeam(7)) throw std::runtime_error("cannot read team 7");
        s.CurrentTeam.Data[100] ^= 0xFF;
        if (!s.saveTeam()) throw std::runtime_error(s.LastWriteError);
    });
}

// Three records in one change, as an import of three players writes them.
TEST_F(CrashTrials, ThreeRecordsInOneChange) {
    trial([](Session& s) {
        datafile::Transaction change = s.newChange();
        for (const std::int32_t number : {2, 40, 117}) {
            if (!s.loadPlayer(number)) throw std::runtime_error("cannot read a player");
            TPlayerRecord changed = s.OriginalPlayer;
            changed.Data[20] ^= 0x33;
            s.addPlayerBlock(change, static_cast<std::size_t>(number - 1), s.OriginalPlayer.Data, changed.Data);
        }
        if (!s.commitChange(change)) throw std::runtime_error(s.LastWriteError);
    });
}

// A batch change of every player, relative and by band, as one change:
// after a stop the slot holds every player as before or every one as after.
TEST_F(CrashTrials, ABatchOfEveryPlayer) {
    trial([](Session& s) {
        std::vector<std::int32_t> all(s.PlayerIndex.size());
        for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::int32_t>(i + 1);
        const BatchResult result = changePlayers(s, all, {parseChange("Skills.Passing=20"), parseChange("Morale=Superb")},
                                                 {.DryRun = false, .SkipRefused = true});
        if (result.Outcome != BatchOutcome::Written || result.Changed.empty())
            throw std::runtime_error("the batch wrote nothing: " + result.Problem);
    });
}

// A recruitment with both histories: the squads, the player's record, his
// career history and both managers' histories.
TEST_F(CrashTrials, ARecruitmentWithBothHistories) {
    // A player on a club's short list who plays for another club.
    auto session = open();
    std::uint16_t player = 0, team = 0;
    bool found = false;
    for (std::int32_t t = 1; t <= static_cast<std::int32_t>(session->TeamIndex.size()) && !found; ++t) {
        ASSERT_TRUE(session->loadTeam(t));
        if (get(session->CurrentTeam.Data, TeamField::ManagerNo) == kNoManager) continue;
        for (const std::uint16_t p : shortListEntries(session->CurrentTeam)) {
            if (!session->loadPlayer(p + 1)) continue;
            const std::uint16_t club = get(session->CurrentPlayer.Data, PlayerField::ClubTeam);
            if (club != t - 1 && club >= kFirstClubTeam) {
                player = p;
                team = static_cast<std::uint16_t>(t - 1);
                found = true;
                break;
            }
        }
    }
    ASSERT_TRUE(found) << "the demo slot has no short-listed player of another club";
    session.reset();
    trial([&](Session& s) {
        RecruitObserver quiet;
        const RecruitOutcome outcome = recruitPlayer(s, player, team, {}, quiet);
        if (outcome.state(RecruitLine::Teams) != LineState::Succeeded ||
            outcome.state(RecruitLine::PlayerHistory) != LineState::Succeeded ||
            outcome.state(RecruitLine::ManagerHistory) != LineState::Succeeded)
            throw std::runtime_error("the recruitment failed: " + outcome.Problem);
    });
}

TEST_F(CrashTrials, OpeningSaysWhatItUndid) {
    const Snapshot before = snapshot(game);
    // Stopped after the journal and the first block were written.
    ASSERT_TRUE(crashharness::stopAt(6, crashharness::Mode::Kill, [&] {
        auto s = open();
        datafile::Transaction change = s->newChange();
        for (const std::int32_t number : {3, 4}) {
            if (!s->loadPlayer(number)) throw std::runtime_error("cannot read a player");
            TPlayerRecord changed = s->OriginalPlayer;
            changed.Data[0] ^= 1;
            s->addPlayerBlock(change, static_cast<std::size_t>(number - 1), s->OriginalPlayer.Data, changed.Data);
        }
        (void)s->commitChange(change);
    }));
    ASSERT_TRUE(fs::exists(game / slotJournalName(1)));
    ASSERT_NE(differing(before, snapshot(game)), "");
    Session reopened(settings, game.string());
    ASSERT_TRUE(reopened.loadSlot(1)) << reopened.LoadError;
    EXPECT_EQ(reopened.RecoveryNotice, "An interrupted change to slot 1 was undone: 2 records put back.");
    EXPECT_EQ(snapshot(game), before);
    Session again(settings, game.string());
    ASSERT_TRUE(again.loadSlot(1));
    EXPECT_EQ(again.RecoveryNotice, "");
}

// Two programs each change their own field of one player a hundred times,
// every one reading, changing and writing the record under the lock: no
// change is lost.
TEST_F(CrashTrials, TwoWritersNeverUndoEachOther) {
    constexpr int kRounds = 100;
    const auto writer = [&](std::size_t byte) {
        for (int i = 0; i < kRounds; ++i) {
            auto s = open();
            if (!s->holdWriteLock().empty()) ::_exit(2);
            if (!s->loadPlayer(9)) ::_exit(3);
            s->CurrentPlayer = s->OriginalPlayer;
            ++s->CurrentPlayer.Data[byte];
            if (!s->savePlayer()) ::_exit(4);
            s->releaseWriteLock();
        }
        ::_exit(0);
    };
    auto s = open();
    ASSERT_TRUE(s->loadPlayer(9));
    const std::uint8_t first = s->OriginalPlayer.Data[30];
    const std::uint8_t second = s->OriginalPlayer.Data[31];
    s.reset();
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = ::fork();
        if (children[k] == 0) writer(30 + static_cast<std::size_t>(k));
    }
    for (const pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    s = open();
    ASSERT_TRUE(s->loadPlayer(9));
    EXPECT_EQ(s->OriginalPlayer.Data[30], static_cast<std::uint8_t>(first + kRounds));
    EXPECT_EQ(s->OriginalPlayer.Data[31], static_cast<std::uint8_t>(second + kRounds));
}

// The window's case: a record changed on disk after it was shown is not
// written over; overwriting it is a choice.
TEST_F(CrashTrials, ASaveOverAChangeMadeElsewhereIsRefused) {
    auto window = open();
    ASSERT_TRUE(window->loadPlayer(1));
    {
        auto other = open();
        ASSERT_TRUE(other->loadPlayer(1));
        other->CurrentPlayer.Data[40] ^= 0x0F;
        ASSERT_TRUE(other->savePlayer());
    }
    const Snapshot changedElsewhere = snapshot(game);
    window->CurrentPlayer.Data[41] ^= 0xF0;
    window->PlayerChanged = true;
    EXPECT_FALSE(window->savePlayer());
    EXPECT_TRUE(window->LastWriteConflict);
    EXPECT_TRUE(window->PlayerChanged);
    EXPECT_EQ(snapshot(game), changedElsewhere);
    const PlayerData written = window->CurrentPlayer.Data;
    ASSERT_TRUE(window->overwritePlayer());
    EXPECT_FALSE(window->PlayerChanged);
    ASSERT_TRUE(window->loadPlayer(1));
    EXPECT_EQ(window->OriginalPlayer.Data, written);
}

}  // namespace
}  // namespace velmora
