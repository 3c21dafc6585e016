// The Change dialog on the offscreen platform: the fields of `set`, the
// count and the preview of a dry run as the choice changes, Yes through the
// batch, the result, and the question about unsaved changes on the player
// page.

#include "ui/batch_change_dialog.hpp"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/folder_snapshot.hpp"
#include "model/demo_folder.hpp"
#include "model/player_model.hpp"
#include "temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing_folder::snapshot;
using testing_folder::Snapshot;

// A demo folder with one slot, opened in a session, and a batch of players 1 to 40. The order of
// the members matters: game is built from dir, and the session is destroyed before the temporary
// folder it works on.
class BatchChangeDialog : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    fs::path game = dir / "game";
    TSettings settings;
    std::unique_ptr<Session> session;
    std::vector<std::int32_t> numbers;  // the first 40 players: a few injured among them
    std::vector<std::int32_t> injured;

    void SetUp() override {
        ASSERT_TRUE(writeDemoFolder(game, {.Slots = 1, .Players = 200, .Teams = 12, .Seed = 2}));
        settings.setFlag(SetupFlag::WarnIfBidding, false);
        session = std::make_unique<Session>(settings, game.string());
        ASSERT_TRUE(session->loadSlot(1));
        for (std::int32_t n = 1; n <= 40; ++n) {
            numbers.push_back(n);
            // Loading makes the player the session's current one, which is where the injury is
            // read from.
            ASSERT_TRUE(session->loadPlayer(n));
            if (isInjured(session->CurrentPlayer.Data)) injured.push_back(n);
        }
        // The refusal checks need at least one injured player, and injured.front() in a later test
        // must not be called on an empty list.
        ASSERT_FALSE(injured.empty()) << "the demo players have no injured player";
        ASSERT_TRUE(session->loadPlayer(100));  // the player page shows one outside the batch
    }

    // Makes a choice the way a user would; kind 0 sets, 1 adds and 2 subtracts. The field comes
    // first because picking a word field puts the kind back to 0, and the old value is cleared
    // because the keys typed are added to what is there.
    static void choose(TBatchChangeDialog& d, const QString& field, int kind, const QString& value) {
        d.fieldChoice()->setCurrentText(field);
        d.kindChoice()->setCurrentIndex(kind);
        d.valueEdit()->clear();
        QTest::keyClicks(d.valueEdit(), value);
    }
};

// Fields that hold numbers can be set, added to or subtracted from, while fields that hold words,
// and Fix, can just be set.
TEST_F(BatchChangeDialog, OffersTheFieldsOfSetAndAddOrSubtractForNumbers) {
    TBatchChangeDialog d(*session, numbers);
    const std::vector<SettableField> fields = settablePlayerFieldList();
    ASSERT_EQ(d.fieldChoice()->count(), static_cast<int>(fields.size()));
    for (std::size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(d.fieldChoice()->itemText(static_cast<int>(i)).toStdString(), fields[i].Name);
    const struct {
        QString Field;
        bool Relative;
    } cases[] = {{"Ability", true}, {"Morale", true}, {"MoraleText", false}, {"Positions", false}, {"Fix", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Field.toStdString());
        // The kind is put on Add and enabled before each field is picked, so a word field has to
        // undo both itself instead of inheriting them from the case before.
        d.kindChoice()->setEnabled(true);
        d.kindChoice()->setCurrentIndex(1);
        d.fieldChoice()->setCurrentText(c.Field);
        EXPECT_EQ(d.kindChoice()->isEnabled(), c.Relative);
        if (!c.Relative) {
            EXPECT_EQ(d.kindChoice()->currentIndex(), 0) << "a word is only set";
        }
        EXPECT_FALSE(d.rangeLabel()->text().isEmpty());
    }
    // The loop picked fields but typed nothing, so there is no change yet to try out: Yes stays
    // off and the count asks for a choice.
    EXPECT_FALSE(d.yesButton()->isEnabled()) << "no value yet";
    EXPECT_TRUE(d.skipRefusedBox()->isHidden()) << "no player refuses yet";
    EXPECT_EQ(d.countLabel()->text(), QStringLiteral("Change 40 players: choose the field and the value."));
}

// The expected texts are built from a dry run made here, not from fixed numbers, so the test does
// not depend on which demo players are injured.
TEST_F(BatchChangeDialog, PreviewsTheChangeThenAppliesItWithTheRefusedLeftOut) {
    const Snapshot before = snapshot(game);
    TBatchChangeDialog d(*session, numbers);
    int applied = 0;
    d.setApplied([&](const BatchResult&) { ++applied; });
    choose(d, QStringLiteral("Condition"), 0, QStringLiteral("100"));

    // The preview is the dry run of the batch: its counts and lines.
    const BatchResult dry = changePlayers(*session, numbers, {parseChange("Condition=100")}, {.DryRun = true});
    // Setting the condition is refused for an injured player, so the refusals must match the
    // injured players found in SetUp.
    ASSERT_EQ(dry.Refused.size(), injured.size());
    // For example, 35 changes, 3 refusals and 2 players already at 100 give "Change 40 players: 35
    // change, 3 refuse, 2 stay as they are."; the last part is left out when it would be zero.
    std::string count = "Change 40 players: " + std::to_string(dry.Changed.size()) + " change, " +
                        std::to_string(dry.Refused.size()) + (dry.Refused.size() == 1 ? " refuses" : " refuse");
    if (dry.Unchanged) count += ", " + std::to_string(dry.Unchanged) + " stay as they are";
    EXPECT_EQ(d.countLabel()->text().toStdString(), count + ".");
    // Who refuses and why, then the changes of the first ten players and
    // how many more change.
    const QListWidget* list = d.previewList();
    const int refusals = static_cast<int>(injured.size());
    // One line for each refusal, ten for the first changes and one for the rest, which takes more
    // than ten changing players.
    ASSERT_EQ(list->count(), refusals + 11);
    for (int i = 0; i < refusals; ++i) {
        const QString refusal = list->item(i)->text();
        // Refusals come in the order of the batch. The space after the number keeps player 1 from
        // matching a line about player 12.
        EXPECT_TRUE(refusal.startsWith(QString::number(injured[static_cast<std::size_t>(i)]) + QStringLiteral(" ")));
        EXPECT_TRUE(refusal.endsWith(
            QStringLiteral(" refuses: 'Condition=100': the player is injured (Fix=1 clears the injury first)")));
    }
    const BatchRecordChange& first = dry.Changed.front();
    const QString line = list->item(refusals)->text();
    EXPECT_TRUE(line.startsWith(QString::number(first.Number) + QStringLiteral(" ")));
    EXPECT_TRUE(line.endsWith(QStringLiteral(": Condition %1 to 100").arg(QString::fromStdString(first.Fields[0].Before))))
        << line.toStdString();
    // With 35 changing players this last line would say 25 more.
    EXPECT_EQ(list->item(refusals + 10)->text(), QStringLiteral("... and %1 more players").arg(dry.Changed.size() - 10));

    // All or nothing until the refusing players are left out.
    EXPECT_TRUE(d.skipRefusedBox()->isVisible() || !d.isVisible());
    EXPECT_FALSE(d.yesButton()->isEnabled());
    // Ticking the box turns the refusals from a reason to stop into players to skip, and the
    // question then counts just those who change.
    d.skipRefusedBox()->setChecked(true);
    ASSERT_TRUE(d.yesButton()->isEnabled());
    EXPECT_EQ(d.questionLabel()->text(), QStringLiteral("Set Condition to 100 for %1 players?").arg(dry.Changed.size()));
    // Checked before Yes is clicked: typing, previewing and ticking the box must leave the folder
    // as it was.
    EXPECT_TRUE(snapshot(game) == before) << "the preview wrote";

    QTest::mouseClick(d.yesButton(), Qt::LeftButton);
    ASSERT_TRUE(d.result());
    EXPECT_EQ(d.result()->Outcome, BatchOutcome::Written);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(d.countLabel()->text().toStdString(),
              "Changed " + std::to_string(dry.Changed.size()) + " players; " + std::to_string(injured.size()) +
                  (injured.size() == 1 ? " player" : " players") + " refused.");
    // After the write the dialog shows its result, so Yes goes away and the No button serves to
    // close it.
    EXPECT_TRUE(d.yesButton()->isHidden());
    EXPECT_EQ(d.noButton()->text(), QStringLiteral("&Close"));
    for (const std::int32_t n : numbers) {
        // Each player is loaded again after the batch. The comparison works both ways: a healthy
        // player must be at 100, changed now or there before, and an injured one must not be.
        ASSERT_TRUE(session->loadPlayer(n));
        const bool hurt = std::find(injured.begin(), injured.end(), n) != injured.end();
        EXPECT_EQ(condition(session->CurrentPlayer.Data) == 100, !hurt) << "player " << n;
    }
}

// The batch writes to the folder, while the shown player's edits exist only in the session, so
// going on would drop them; the dialog has to ask before it writes.
TEST_F(BatchChangeDialog, AsksFirstWhenTheShownPlayerOfTheBatchHasUnsavedChanges) {
    // Player 1, or player 2 when player 1 is the first injured one; either way a member of the
    // batch.
    const std::int32_t shown = numbers.front() == injured.front() ? numbers[1] : numbers.front();
    ASSERT_TRUE(session->loadPlayer(shown));
    const std::int64_t happiness = get(session->CurrentPlayer.Data, PlayerField::Happiness);
    session->PlayerChanged = true;  // as the player page after an edit
    const Snapshot before = snapshot(game);
    // Staying comes first because it must change nothing: the snapshot, the happiness and the
    // unsaved mark are then still valid for the round that goes on.
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn ? "going on" : "staying");
        TBatchChangeDialog d(*session, numbers);
        std::vector<std::int32_t> asked;
        d.setUnsavedAsker([&](std::int32_t player) {
            asked.push_back(player);
            return goOn;
        });
        choose(d, QStringLiteral("Happiness"), 2, QStringLiteral("1"));
        ASSERT_TRUE(d.yesButton()->isEnabled()) << d.questionLabel()->text().toStdString();
        // The first 30 characters end just before the number of players, which depends on how many
        // of them can change.
        EXPECT_EQ(d.questionLabel()->text().left(30), QStringLiteral("Subtract 1 from Happiness for "));
        d.bnBatchYesClick();
        // Asked exactly once, and about the shown player, although the batch has 40.
        EXPECT_EQ(asked, std::vector<std::int32_t>{shown});
        if (!goOn) {
            EXPECT_FALSE(d.result());
            EXPECT_TRUE(snapshot(game) == before);
            EXPECT_TRUE(session->PlayerChanged);
        } else {
            ASSERT_TRUE(d.result());
            EXPECT_FALSE(session->PlayerChanged) << "the shown player is read again";
            // One less than the value read at the start, which also shows that the subtraction ran
            // once and that the session holds the newly written record.
            EXPECT_EQ(get(session->CurrentPlayer.Data, PlayerField::Happiness), happiness - 1);
        }
    }
}

// Controls without a text of their own need an accessible name; the check box is covered by its
// label.
TEST_F(BatchChangeDialog, ControlsHaveNamesForScreenReaders) {
    TBatchChangeDialog d(*session, numbers);
    for (QWidget* w : std::initializer_list<QWidget*>{d.fieldChoice(), d.kindChoice(), d.valueEdit(), d.previewList(),
                                                      d.yesButton(), d.noButton()})
        EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
    EXPECT_EQ(d.skipRefusedBox()->text(), QStringLiteral("&Leave out the players who refuse the change"));
    d.fieldChoice()->setCurrentText(QStringLiteral("Condition"));
    // The range depends on the field, so the description has to follow when another field is
    // picked.
    EXPECT_EQ(d.valueEdit()->accessibleDescription(), d.rangeLabel()->text()) << "the value's range is read with it";
}

}  // namespace
}  // namespace velmora
