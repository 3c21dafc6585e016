// main() for window tests: one QApplication for the whole test binary, on the
// offscreen platform unless the caller chose another. Qt's own settings
// (file dialog history and the like) go to a temporary folder, so tests never
// touch the user's configuration.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "temp_dir.hpp"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testsupport::TempDir config;
    ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
