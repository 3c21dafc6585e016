// Olvassi: sets the money of an Earth 2140 saved game for one side.
//   olvassi [--screenshot PATH]
// --screenshot saves a picture of the window as it starts and ends.
#include <QApplication>
#include <QTimer>
#include <iostream>

#include "common/program_options.hpp"
#include "main_window.hpp"

namespace {

constexpr programoptions::Option kOptions[] = {
    {"--screenshot", "PATH", "save a picture of the window as it starts to PATH (PNG) and exit"},
};
const programoptions::Program kProgram{
    "olvassi",
    "Sets the money of one side of an Earth 2140 saved game, keeping a backup of the game beside it.",
    kOptions};

}  // namespace

int main(int argc, char** argv) {
    // Help, version and wrong options need no display.
    const programoptions::EarlyAnswer early = programoptions::answerEarly(kProgram, argc, argv, std::cout, std::cerr);
    if (early.ExitCode) return *early.ExitCode;
    QApplication app(argc, argv);
    olvassi::MainWindow window;
    window.show();

    if (early.Arguments.size() == 2) {
        const QString path = QString::fromLocal8Bit(early.Arguments[1]);
        QTimer::singleShot(200, &window, [&window, path] {
            const bool saved = window.grab().save(path, "PNG");
            QApplication::exit(saved ? 0 : 1);
        });
        return app.exec();
    }
    app.exec();
    return 0;
}
