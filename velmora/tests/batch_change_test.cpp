// Batch changes: the same changes applied to many players or teams through
// the rules of `set`, every record checked before the first write, all
// written as one change or none.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fault_injection.hpp"
#include "folder_snapshot.hpp"
#include "model/batch_change.hpp"
#include "model/demo_folder.hpp"
#include "model/player_model.hpp"
#include "model/team_model.hpp"
#include "temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing_folder::putBack;
using testing_folder::snapshot;
using testing_folder::Snapshot;

std::vector<FieldChange> parsed(const std::vector<std::string>& texts) {
    std::vector<FieldChange> changes;
    for (const std::string& t : texts) changes.push_back(parseChange(t));
    return changes;
}

// The result of `findField` is dereferenced unchecked, so the name passed must be one in the
// player field table.
std::int64_t playerValue(const TPlayerRecord& p, std::string_view field) {
    return readField(p.Data, *findField(playerFields(), field));
}
std::int64_t teamValue(const TTeamRecord& t, std::string_view field) {
    return readField(t.Data, *findField(teamFields(), field));
}

// One case: the batch's changes and the `set` changes that stand for them
// on one record as shown (a relative change as its sum); none: the same.
template <typename Record>
struct BatchCase {
    // Put into the failure trace, so a failing record can be told from the same record in another
    // case.
    std::string Name;
    std::vector<std::string> Changes;
    // Called with the record just loaded, since the sum depends on the value that record holds at
    // that moment. An empty function means the texts in `Changes` are applied as they stand.
    std::function<std::vector<std::string>(const Record&)> OneByOne;
    // Makes `compare` insist on at least one refusal, so the case cannot pass without having tried
    // one. False promises nothing: records may still refuse, and both ways must then agree on
    // which.
    bool SomeRefuse = false;  // the demo slot has records that refuse them
};

// Two demo folders written from the same options let a batch on one be judged by single changes on
// the other. gtest builds the fixture anew for each test, so no test sees another's writes; within
// a test, the folders carry their changes from one case to the next.
class BatchChange : public ::testing::Test {
protected:
    // Must stay above the two paths: members are initialised in the order they are declared, and
    // both paths are built from it.
    testsupport::TempDir dir;
    fs::path batchGame = dir / "batch", oneByOneGame = dir / "one-by-one";
    TSettings settings;

    // One options object serves both folders, because the later byte comparison only means
    // something if they start alike. The player count must stay at 230 or more: the failed-write
    // test changes player 230.
    void SetUp() override {
        DemoOptions options;
        options.Slots = 1;
        options.Players = 240;
        options.Teams = 16;
        ASSERT_TRUE(writeDemoFolder(batchGame, options));
        ASSERT_TRUE(writeDemoFolder(oneByOneGame, options));
        settings.setFlag(SetupFlag::WarnIfBidding, false);
    }

    // Throws instead of using an ASSERT macro, which can only stand in a function returning void;
    // gtest reports the exception as a failure of the test.
    [[nodiscard]] std::unique_ptr<Session> open(const fs::path& game) {
        auto session = std::make_unique<Session>(settings, game.string());
        if (!session->loadSlot(1)) throw std::runtime_error("cannot open slot 1: " + session->LoadError);
        return session;
    }

    // Record numbers count from 1 while the indexes count from 0: `all(3)` gives 1, 2, 3, and
    // record 3 is at index 2.
    static std::vector<std::int32_t> all(std::size_t count) {
        std::vector<std::int32_t> numbers(count);
        for (std::size_t i = 0; i < count; ++i) numbers[i] = static_cast<std::int32_t>(i + 1);
        return numbers;
    }

    // The batch on one folder against `set` on each record of the other,
    // refused records left alone: with skipping, the two folders end alike
    // and the same records are refused; without, a refusal anywhere leaves
    // the folder as it was.
    template <typename Record>
    void compare(const BatchCase<Record>& c, bool teams) {
        SCOPED_TRACE(c.Name);
        std::set<std::int32_t> refusedOneByOne;
        {
            // The inner block ends this session once the last record is saved, before the files it
            // wrote are compared.
            auto s = open(oneByOneGame);
            const std::size_t count = teams ? s->TeamIndex.size() : s->PlayerIndex.size();
            for (const std::int32_t n : all(count)) {
                ASSERT_TRUE(teams ? s->loadTeam(n) : s->loadPlayer(n));
                std::vector<std::string> texts = c.Changes;
                // `OneByOne` takes only its own record type, so the call for the other type would
                // not compile; a plain `if` on `teams` is not enough. The caller must pass a
                // `teams` that agrees with `Record`.
                if constexpr (std::is_same_v<Record, TTeamRecord>) {
                    if (c.OneByOne) texts = c.OneByOne(s->CurrentTeam);
                } else {
                    if (c.OneByOne) texts = c.OneByOne(s->CurrentPlayer);
                }
                // Only `ChangeRefused` counts as a refusal; another exception leaves `compare` and
                // fails the test.
                try {
                    if (teams) applyTeamChanges(*s, parsed(texts));
                    else applyPlayerChanges(*s, parsed(texts));
                } catch (const ChangeRefused&) {
                    refusedOneByOne.insert(n);
                    // Skips the save, so whatever the refused changes had already done to the
                    // loaded record is not written; the next round loads another record over it.
                    continue;
                }
                ASSERT_TRUE(teams ? s->saveTeam() : s->savePlayer()) << s->LastWriteError;
            }
        }
        if (c.SomeRefuse) {
            ASSERT_FALSE(refusedOneByOne.empty()) << "no record of the demo slot refuses the change";
        }
        const Snapshot before = snapshot(batchGame);
        // The skipping pass must come last. It leaves the batch folder equal to the other one,
        // which is where the next case has to start; after an all-or-nothing pass that was
        // refused, the batch folder would still lack the changes the other folder has taken.
        for (const bool skip : {false, true}) {
            SCOPED_TRACE(skip ? "skipping refused records" : "all or nothing");
            // Done before the session is opened, so that it reads the restored files and not the
            // result of the previous pass.
            putBack(batchGame, before);
            auto s = open(batchGame);
            const std::vector<std::int32_t> numbers = all(teams ? s->TeamIndex.size() : s->PlayerIndex.size());
            // The batch gets the texts unresolved: `Ability+=15` goes in once for all records,
            // where the other folder was given a separate sum for each.
            const BatchResult r = teams ? changeTeams(*s, numbers, parsed(c.Changes), {.DryRun = false, .SkipRefused = skip})
                                        : changePlayers(*s, numbers, parsed(c.Changes), {.DryRun = false, .SkipRefused = skip});
            std::set<std::int32_t> refused;
            for (const BatchRefusal& f : r.Refused) refused.insert(f.Number);
            // Holds in both passes, so even a batch that will write nothing has to go through all
            // its records and name each refusal, not stop at the first.
            EXPECT_EQ(refused, refusedOneByOne);
            // The session is closed before the folder's files are read.
            s.reset();
            if (!skip && !refusedOneByOne.empty()) {
                EXPECT_EQ(r.Outcome, BatchOutcome::Refused);
                EXPECT_TRUE(snapshot(batchGame) == before) << "a refused batch wrote";
            } else {
                EXPECT_EQ(r.Outcome, BatchOutcome::Written) << r.Problem;
                // Each record lands in exactly one of the three groups. `Changed` has one entry
                // per record, however many of its fields changed.
                EXPECT_EQ(r.Changed.size() + r.Unchanged + r.Refused.size(), numbers.size());
                for (const std::string_view prefix : {kPlayerFilePrefix, kTeamFilePrefix})
                    EXPECT_EQ(testsupport::readFile(slotFileName(batchGame.string(), prefix, 1)),
                              testsupport::readFile(slotFileName(oneByOneGame.string(), prefix, 1)))
                        << prefix << " differs from the changes made one by one";
            }
        }
    }
};

TEST_F(BatchChange, PlayersAsSetChangesThemOneByOne) {
    // The inner lambda captures by value because it outlives the call that makes it. With a step
    // of 150, a player whose Happiness is 60 gets `Happiness=210`.
    const auto sum = [](std::string field, std::int64_t step) {
        return [field, step](const TPlayerRecord& p) {
            return std::vector<std::string>{field + "=" + std::to_string(playerValue(p, field) + step)};
        };
    };
    // The cases run in this order on the same folders, each on what the last one left.
    // `Condition=100` has to come before `Fix=1`: it needs injured players to refuse it, and the
    // fix clears their injuries.
    const std::vector<BatchCase<TPlayerRecord>> cases = {
        {"a skill", {"Skills.Passing=17"}, {}},
        {"two relative changes", {"Ability+=15", "Potential-=10"},
         [](const TPlayerRecord& p) {
             // Both sums come from the record before either change: Ability 100 and Potential 150
             // give `Ability=115` and `Potential=140`.
             return std::vector<std::string>{"Ability=" + std::to_string(playerValue(p, "Ability") + 15),
                                             "Potential=" + std::to_string(playerValue(p, "Potential") - 10)};
         }},
        {"a relative change past the field's range", {"Happiness+=150"}, sum("Happiness", 150), true},
        {"a morale band by its word", {"Morale=Very Good"}, {}},
        {"a morale band by a relative value", {"Morale+=4"}, sum("Morale", 4)},
        {"a form band", {"FormText=Superb"}, {}},
        {"a birth month (the day follows its length)", {"BirthMonth=2"}, {}},
        {"a birth day beyond some months", {"BirthDay=31"}, {}, true},
        {"contracts extended", {"Contract.ExpiryYear+=3"},
         [](const TPlayerRecord& p) {
             // The stored year counts from 1900, while the change is written with the full year: a
             // stored 98 gives 1900 + 98 + 3 = 2001.
             return std::vector<std::string>{"Contract.ExpiryYear=" +
                                             std::to_string(1900 + get(p.Data, PlayerField::ExpiryYear) + 3)};
         }},
        {"full condition (not while injured)", {"Condition=100"}, {}, true},
        {"injuries fixed (the fit refuse)", {"Fix=1"}, {}, true},
        {"an asking price onto the money grid", {"AskingPrice=12345"}, {}, true},
        {"a contract offered where the offer button is enabled", {"OfferContract=1"}, {}, true},
    };
    for (const auto& c : cases) compare(c, false);
}

TEST_F(BatchChange, TeamsAsSetChangesThemOneByOne) {
    const std::vector<BatchCase<TTeamRecord>> cases = {
        {"a capacity raised", {"StadiumCapacity+=1000"},
         [](const TTeamRecord& t) {
             return std::vector<std::string>{"StadiumCapacity=" + std::to_string(teamValue(t, "StadiumCapacity") + 1000)};
         }},
        {"a kit colour", {"HomeShirt=VLRED"}, {}},
        {"a colour is not a number", {"HomeShirt+=1"}, {}, true},
    };
    for (const auto& c : cases) compare(c, true);
}

TEST_F(BatchChange, ReportsEachChangedFieldAndEachRefusal) {
    auto s = open(batchGame);
    std::int32_t injured = 0, fit = 0;
    // Zero stands for "not found yet", which works because numbers start at 1. The search stops
    // once it has one of each, keeping the latest: with players 1 to 3 fit and 4 injured, it ends
    // with fit = 3 and injured = 4.
    for (std::int32_t n = 1; n <= static_cast<std::int32_t>(s->PlayerIndex.size()) && (!injured || !fit); ++n) {
        ASSERT_TRUE(s->loadPlayer(n));
        (isInjured(s->CurrentPlayer.Data) ? injured : fit) = n;
    }
    ASSERT_TRUE(injured && fit);
    ASSERT_TRUE(s->loadPlayer(fit));
    // The search may have ended on the injured player, so the fit one is loaded again; the copy
    // keeps his values from before the batch.
    const TPlayerRecord shown = s->CurrentPlayer;
    const std::vector<std::int32_t> numbers = {fit, injured};
    // Condition is named first on purpose to the result: the report below still lists Happiness
    // first. A refusal does not turn a dry run's outcome into `Refused`; it stays `Checked`.
    const BatchResult dry = changePlayers(*s, numbers, parsed({"Condition=100", "Happiness-=1"}), {.DryRun = true});
    EXPECT_EQ(dry.Outcome, BatchOutcome::Checked);
    ASSERT_EQ(dry.Refused.size(), 1u);
    EXPECT_EQ(dry.Refused[0].Number, injured);
    EXPECT_EQ(dry.Refused[0].Reason, "'Condition=100': the player is injured (Fix=1 clears the injury first)");
    ASSERT_EQ(dry.Changed.size(), 1u);
    const std::string happiness = std::to_string(playerValue(shown, "Happiness"));
    // In the order of `set --list`.
    std::string expected = std::to_string(fit) + "\tHappiness\t" + happiness + "\t" +
                           std::to_string(playerValue(shown, "Happiness") - 1) + "\n";
    // A field that already holds the new value gets no line, so a player at 100 is reported for
    // Happiness alone.
    if (condition(shown.Data) != 100)
        expected += std::to_string(fit) + "\tCondition\t" + std::to_string(condition(shown.Data)) + "\t100\n";
    EXPECT_EQ(batchReportText(dry), expected);
}

TEST_F(BatchChange, RefusesWhatSetRefusesWithTheReason) {
    auto s = open(batchGame);
    ASSERT_TRUE(s->loadPlayer(1));
    const std::string ability = std::to_string(playerValue(s->CurrentPlayer, "Ability"));
    const std::string sum = std::to_string(playerValue(s->CurrentPlayer, "Ability") + 500);
    // Built from the field table, so the expected text follows the limits if they change.
    const std::string range = std::to_string(findField(playerFields(), "Ability")->Min) + ".." +
                              std::to_string(findField(playerFields(), "Ability")->Max);
    // A relative change that fails on its sum is quoted both ways: from 120, `Ability+=500` is
    // refused as `Ability=620`. One that has no sum, for want of a number on either side, is
    // quoted only as given.
    const struct {
        std::string Change;
        std::string Reason;
    } cases[] = {
        {"Ability+=500", "'Ability+=500' from " + ability + ": 'Ability=" + sum + "': " + sum + " is outside " + range},
        {"Ability+=many", "'Ability+=many': 'many' is not a whole number"},
        {"Positions+=1", "'Positions+=1': Positions is not a number: only Positions=Value changes it"},
        {"Fix+=1", "'Fix+=1': Fix is not a number: only Fix=Value changes it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Change);
        const std::vector<std::int32_t> one = {1};
        // Being a dry run, it leaves player 1 as he was, so the starting value read above holds
        // for each case.
        const BatchResult r = changePlayers(*s, one, parsed({c.Change}), {.DryRun = true});
        ASSERT_EQ(r.Refused.size(), 1u);
        EXPECT_EQ(r.Refused[0].Reason, c.Reason);
    }
    // A field that no record takes fails the batch before a record is read.
    const std::vector<std::int32_t> one = {1};
    // Ability is a player field, and here it is given to teams. The error belongs to the batch as
    // a whole, so it is found in `Problem` and no record is listed as refused.
    const BatchResult unknown = changeTeams(*s, one, parsed({"Ability=1"}));
    EXPECT_EQ(unknown.Outcome, BatchOutcome::Failed);
    EXPECT_EQ(unknown.Problem, "'Ability=1': unknown field (see set --list)");
    EXPECT_TRUE(unknown.Refused.empty());
}

TEST_F(BatchChange, TakesEachNumberOnceAndRefusesNumbersOutsideTheSlot) {
    auto s = open(batchGame);
    ASSERT_TRUE(s->loadPlayer(3));
    const std::int64_t happiness = playerValue(s->CurrentPlayer, "Happiness");
    const std::int32_t past = static_cast<std::int32_t>(s->PlayerIndex.size()) + 1;
    // In a slot of 240 players this is 3, 3, 241, 0. The repeated 3 is neither refused nor applied
    // twice, which leaves two refusals: 241 and 0.
    const std::vector<std::int32_t> numbers = {3, 3, past, 0};
    const BatchResult r = changePlayers(*s, numbers, parsed({"Happiness-=1"}), {.DryRun = false, .SkipRefused = true});
    EXPECT_EQ(r.Outcome, BatchOutcome::Written);
    ASSERT_EQ(r.Refused.size(), 2u);
    EXPECT_EQ(r.Refused[0].Reason, "there is no player " + std::to_string(past) + " (the slot has " +
                                       std::to_string(past - 1) + ")");
    // Player 3 is the session's shown player: he is read again, changed once.
    EXPECT_EQ(playerValue(s->CurrentPlayer, "Happiness"), happiness - 1);
    EXPECT_FALSE(s->PlayerChanged);
    // A second session reads the slot from disk, which shows that the new value was written and
    // not just held in the first session.
    auto again = open(batchGame);
    ASSERT_TRUE(again->loadPlayer(3));
    EXPECT_EQ(playerValue(again->CurrentPlayer, "Happiness"), happiness - 1);
}

TEST_F(BatchChange, ADryRunAndABatchThatChangesNothingWriteNothing) {
    const Snapshot before = snapshot(batchGame);
    auto s = open(batchGame);
    const std::vector<std::int32_t> numbers = all(s->PlayerIndex.size());
    const BatchResult dry = changePlayers(*s, numbers, parsed({"Skills.Passing=20"}), {.DryRun = true});
    EXPECT_EQ(dry.Outcome, BatchOutcome::Checked);
    EXPECT_FALSE(dry.Changed.empty());
    // Adding zero leaves each record as it was, yet the outcome is `Written`: it says that the
    // batch went through, not that bytes changed. The default options are used, so this is no dry
    // run.
    const BatchResult none = changePlayers(*s, numbers, parsed({"Happiness+=0"}));
    EXPECT_EQ(none.Outcome, BatchOutcome::Written);
    EXPECT_TRUE(none.Changed.empty());
    EXPECT_EQ(none.Unchanged, numbers.size());
    s.reset();
    EXPECT_TRUE(snapshot(batchGame) == before);
}

// A write that fails part way (the last block cannot be written) puts back
// the blocks written before it: the batch fails with the reason and the
// slot is as it was.
TEST_F(BatchChange, AFailedWriteIsReportedAndLeavesTheSlotAsItWas) {
    const Snapshot before = snapshot(batchGame);
    auto s = open(batchGame);
    const std::vector<std::int32_t> numbers = {1, 2, 230};
    // Player 230 is at index 229.
    const auto lastBlock = static_cast<std::uint64_t>(s->PlayerIndex[229].DataStart);
    BatchResult r;
    {
        // The limit falls ten bytes into player 230's block, so its write starts and then breaks
        // off. It stays in force until `changePlayers` returns, so putting the earlier blocks back
        // has to work under it too.
        const testsupport::WriteLimit limit(lastBlock + 10);
        r = changePlayers(*s, numbers, parsed({"Skills.Passing=1", "Happiness=1"}));
    }
    EXPECT_EQ(r.Outcome, BatchOutcome::Failed);
    // `rfind` with position 0 can match only at the start, so this checks the beginning of the
    // message and leaves the rest open.
    EXPECT_EQ(r.Problem.rfind("cannot write the players: cannot write PLDATA1.S16 (File too large)", 0), 0u) << r.Problem;
    s.reset();
    EXPECT_TRUE(snapshot(batchGame) == before) << testing_folder::differing(before, snapshot(batchGame));
}

}  // namespace
}  // namespace velmora
