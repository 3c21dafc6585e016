/*
 * Checks that settings saved through a QSettings-backed store come back from an ini file, and that
 * a save which cannot reach its file reports failure. One store loads, then saves setup and run
 * state; a second one, opened after the first is gone, must load equal values.
 */
#include "platform/qsettings_store.hpp"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <filesystem>

#include "temp_dir.hpp"

namespace velmora {
namespace {

QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

TEST(QSettingsStore, RoundTripThroughTheProgramsSettingsFile) {
    testsupport::TempDir dir;
    // setPath acts on the whole process and on QSettings objects created afterwards, so it must
    // come before the first store. Otherwise the test would work on the user's own settings.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qpath(dir.path()));
    const std::string gamePath = "/games/cm2 \xC3\xA9t\xC3\xA9/";  // a folder name is kept as UTF-8

    {
        QSettingsStore store(QSettings::IniFormat);
        EXPECT_EQ(store.fileName(), qpath(dir / "Software/Velmora.ini"));
        TSettings s;
        const SettingsResult first = loadSettings(store, s);
        ASSERT_TRUE(first.Ok) << first.Message;
        // Loading from an empty store also writes to it, and Wrote reports that.
        EXPECT_TRUE(first.Wrote);

        s.GamePath = gamePath;
        s.FormatName = 3;
        s.SetupFlags[12] = 0x5A;  // a word without an option
        s.setFlag(SetupFlag::ConfirmUnsavedPlayer, true);
        s.setFlag(SetupFlag::WarnIfBidding, false);
        ASSERT_TRUE(saveSetup(store, s).Ok);
        // Changed after saveSetup, so the values read back below come from saveRunState, which
        // files the position under game 3.
        s.DefaultGame = 3;
        s.DefaultPage = 1;
        ASSERT_TRUE(saveRunState(store, s, RunPosition{120, 15, 2, 1}).Ok);
    }
    ASSERT_TRUE(QFile::exists(qpath(dir / "Software/Velmora.ini")));

    QSettingsStore reopened(QSettings::IniFormat);
    TSettings t;
    const SettingsResult again = loadSettings(reopened, t);
    ASSERT_TRUE(again.Ok) << again.Message;
    EXPECT_EQ(t.GamePath, gamePath);
    EXPECT_EQ(t.FormatName, 3);
    EXPECT_EQ(t.DefaultGame, 3);
    EXPECT_EQ(t.DefaultPage, 1);
    EXPECT_EQ(t.SetupFlags[12], 0x5A);
    EXPECT_TRUE(t.flag(SetupFlag::ConfirmUnsavedPlayer));
    EXPECT_FALSE(t.flag(SetupFlag::WarnIfBidding));
    EXPECT_EQ(lastPosition(t.LastPosition, 3), (LastPosition{120, 15, 2, 1}));
    // No position was saved for game 1, so it reads as the default.
    EXPECT_EQ(lastPosition(t.LastPosition, 1), LastPosition{});
    EXPECT_EQ(reopened.readString(kMainKey, kVersionValue), std::string(kVersionText));

    // Values keep their kinds: a number is no block, a block no number.
    EXPECT_FALSE(reopened.readBinary(kMainKey, kDefaultGameValue).has_value());
    EXPECT_FALSE(reopened.readInteger(kMainKey, kLastPositionValue).has_value());
    EXPECT_FALSE(reopened.readString(kMainKey, "Missing").has_value());
}

TEST(QSettingsStore, AnUnwritableFileFailsTheSave) {
    testsupport::TempDir dir;
    // A folder stands where the settings file should be.
    std::filesystem::create_directory(dir / "blocked.ini");
    QSettingsStore store(qpath(dir / "blocked.ini"), QSettings::IniFormat);
    TSettings s;
    // The store is built without complaint; the failure has to surface in the result of the save.
    const SettingsResult r = saveSetup(store, s);
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(r.Message.empty());
}

}  // namespace
}  // namespace velmora
