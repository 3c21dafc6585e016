// The Open page's Backups... on the offscreen platform: the first UPDATE of
// a run backs the slot up, the dialog lists the slot's backups and puts one
// back after its question, byte for byte, and the open slot's player is
// read again.

#include "ui/backups_dialog.hpp"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "controls/extended_button.hpp"
#include "demo_window.hpp"
#include "temp_dir.hpp"
#include "ui/player_page.hpp"
#include "ui/value_cell_label.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testwindow::folderBytes;

struct Shown {
    QMessageBox::Icon Icon;
    QString Title;
    QString Text;
};

TEST(BackupsDialog, ListsTheSlotsBackupsAndRestoresOneAfterItsQuestion) {
    testsupport::TempDir scratch;
    testwindow::DemoWindow demo;
    ASSERT_NO_FATAL_FAILURE(demo.open(scratch.path(), {2, 60, 12, 4}));
    TVelmMain& window = *demo.Window;
    std::vector<Shown> shown;
    window.setMessageShower([&shown](QMessageBox::Icon icon, const QString& title, const QString& text) {
        shown.push_back({icon, title, text});
    });
    auto* backupsButton = window.findChild<TExtendedButton*>(QStringLiteral("bnBackups"));
    ASSERT_NE(backupsButton, nullptr);
    EXPECT_EQ(backupsButton->accessibleName(), QStringLiteral("Backups"));
    // No backups until the program says where they go.
    EXPECT_FALSE(backupsButton->isEnabled());
    window.setBackupRoot(scratch.path() / "backups");
    EXPECT_TRUE(backupsButton->isEnabled());

    // The first UPDATE of the run backs the slot up first.
    const auto original = folderBytes(demo.Game);
    TValueCellLabel* bans = window.playerPage().cell("lbPlayerDBans");
    ASSERT_NE(bans, nullptr);
    const int before = bans->caption().toInt();
    ASSERT_TRUE(bans->typeValue(QString::number((before + 1) % 9)));
    window.playerPage().bnPlayerUpdateClick();
    ASSERT_TRUE(shown.empty()) << shown.front().Text.toStdString();
    const auto updated = folderBytes(demo.Game);
    ASSERT_NE(updated, original);

    // Backups... on the Open page: the dialog opens on the open slot.
    window.showPage(3);
    std::vector<QString> questions;
    int runs = 0;
    window.setBackupsDialogRunner([&](TBackupsDialog& dialog) {
        ++runs;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Backups"));
        EXPECT_EQ(dialog.slotChoice()->count(), 2);
        EXPECT_EQ(dialog.slotChoice()->currentData().toInt(), 1);
        QTreeWidget* list = dialog.backupList();
        ASSERT_EQ(list->topLevelItemCount(), 1);
        const QTreeWidgetItem* only = list->topLevelItem(0);
        EXPECT_EQ(only->text(1), QStringLiteral("velmora player 1 update"));
        EXPECT_EQ(only->text(0).size(), 19);  // "2026-12-14 22:15:30"
        EXPECT_TRUE(dialog.restoreButton()->isEnabled());

        // The other slot has none yet.
        dialog.slotChoice()->setCurrentIndex(1);
        EXPECT_EQ(dialog.slot(), 2);
        EXPECT_EQ(list->topLevelItemCount(), 0);
        EXPECT_EQ(dialog.note()->text(), QStringLiteral("Slot 2 has no backups yet."));
        EXPECT_FALSE(dialog.restoreButton()->isEnabled());
        dialog.slotChoice()->setCurrentIndex(0);
        ASSERT_EQ(list->topLevelItemCount(), 1);

        // No, then Yes.
        bool answer = false;
        dialog.setQuestionAsker([&](const QString& title, const QString& text) {
            EXPECT_EQ(title, QStringLiteral("Restore Backup"));
            questions.push_back(text);
            return answer;
        });
        QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
        EXPECT_EQ(folderBytes(demo.Game), updated);
        answer = true;
        QTest::mouseClick(dialog.restoreButton(), Qt::LeftButton);
        // The slot as it was is the newest backup now.
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_TRUE(list->topLevelItem(0)->text(1).startsWith(QStringLiteral("velmora backups restore ")));
        QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    });
    QTest::mouseClick(backupsButton, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Put slot 1 back as it was on "))) << questions[0].toStdString();
    EXPECT_NE(questions[0].indexOf(QStringLiteral("(velmora player 1 update)")), -1);

    // Byte for byte as before the UPDATE, said in a box, and the player
    // shown is read again.
    EXPECT_EQ(folderBytes(demo.Game), original);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Icon, QMessageBox::Information);
    EXPECT_EQ(shown[0].Title, QStringLiteral("Backup Restored"));
    EXPECT_EQ(bans->caption().toInt(), before);
    EXPECT_FALSE(window.session().PlayerChanged);
}

}  // namespace
}  // namespace velmora
