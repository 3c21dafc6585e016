#pragma once
// What the window benchmarks share: a demo slot of 40,000 players and 3,000
// teams written once per run, and a main that runs the benchmarks on Qt's
// offscreen platform with settings of their own.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "model/demo_folder.hpp"
#include "model/game_folder.hpp"
#include "platform/qsettings_store.hpp"
#include "temp_dir.hpp"
#include "ui/velm_main.hpp"

namespace velmora::bench {

inline constexpr int kPlayers = 40000;
inline constexpr int kTeams = 3000;

struct BigSlot {
    testsupport::TempDir dir;
    std::string folder;
    BigSlot() {
        if (!writeDemoFolder(dir.path() / "game", {1, kPlayers, kTeams, 1})) std::abort();
        folder = normaliseFolder((dir.path() / "game").string());
    }
};

inline BigSlot& bigSlot() {
    static BigSlot slot;
    return slot;
}

// The window over the big slot, with settings of its own, shown and with
// slot 1 opened; its message boxes are dropped.
struct BigSlotWindow {
    testsupport::TempDir dir;  // the window's settings
    std::unique_ptr<QSettingsStore> store;
    std::unique_ptr<TVelmMain> window;

    BigSlotWindow() {
        store = std::make_unique<QSettingsStore>(QString::fromStdString((dir.path() / "velmora.ini").string()),
                                                 QSettings::IniFormat);
        window = std::make_unique<TVelmMain>(*store, bigSlot().folder);
        window->setMessageShower([](QMessageBox::Icon, const QString&, const QString&) {});
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()) || !window->openSlot(1)) std::abort();
    }
};

// `finished` runs after the benchmarks, while the application still exists
// (windows made on first use go there).
inline int runOffscreenBenchmarks(int argc, char** argv, const std::function<void()>& finished = {}) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::TempDir config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (finished) finished();
    return 0;
}

}  // namespace velmora::bench
