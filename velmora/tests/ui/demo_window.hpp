#pragma once
// The main window over a demo game folder for the window's tests: a
// settings file of its own, slot 1 opened on a chosen page and record, and
// the bytes of a folder for checking what a step wrote.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "model/demo_folder.hpp"
#include "platform/qsettings_store.hpp"
#include "temp_dir.hpp"
#include "ui/velm_main.hpp"

namespace velmora::testwindow {

// Every regular file of a folder, by name.
inline std::map<std::string, testsupport::Bytes> folderBytes(const std::filesystem::path& folder) {
    std::map<std::string, testsupport::Bytes> bytes;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) bytes[entry.path().filename().string()] = testsupport::readFile(entry.path());
    return bytes;
}

// A demo folder of `options` in `scratch`/game, and the window over the
// settings file `scratch`/velmora.ini with slot 1 opened: the team page on
// team `teamNo` (tab `teamTab`) when it is given, else the player page.
struct DemoWindow {
    std::filesystem::path Game;
    std::unique_ptr<QSettingsStore> Store;
    std::unique_ptr<TVelmMain> Window;

    void open(const std::filesystem::path& scratch, const DemoOptions& options, std::int32_t teamNo = -1,
              std::uint8_t teamTab = 0) {
        QCoreApplication::setApplicationName(QStringLiteral("Velmora"));
        Game = scratch / "game";
        ASSERT_TRUE(writeDemoFolder(Game, options));
        Store = std::make_unique<QSettingsStore>(QString::fromStdString((scratch / "velmora.ini").string()),
                                                 QSettings::IniFormat);
        TSettings seed;
        ASSERT_TRUE(loadSettings(*Store, seed).Ok);
        seed.DefaultPage = teamNo > 0 ? 1 : 0;
        ASSERT_TRUE(saveRunState(*Store, seed, RunPosition{1, teamNo > 0 ? teamNo : 1, 0, teamTab}).Ok);
        Window = std::make_unique<TVelmMain>(*Store, Game.string());
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        ASSERT_TRUE(Window->openSlot(1));
        ASSERT_EQ(Window->currentPage(), teamNo > 0 ? 6 : 5);
    }
};

}  // namespace velmora::testwindow
