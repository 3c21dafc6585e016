#pragma once
// The main of the window's benchmarks: Qt's offscreen platform (unless
// another is asked for), a settings folder of their own, the application,
// then the registered benchmarks. `finished` runs after them, while the
// application still exists (windows made on first use go there).

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <functional>

#include "temp_dir.hpp"

namespace velmora::bench {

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
