// Quillet: sets the seven primary stats of a Fallout character file.
//   quillet [--screenshot PATH]
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "artwork.hpp"
#include "common/program_options.hpp"
#include "main_win.hpp"

namespace {

constexpr programoptions::Option kOptions[] = {
    {"--screenshot", "PATH", "save a picture of the window as it starts to PATH (PNG) and exit"},
};
const programoptions::Program kProgram{
    "quillet", "Sets the seven primary stats (Strength to Luck) of a Fallout character file.", kOptions,
    "Before stats are written, the file is backed up into $QUILLET_BACKUP_DIR (default: "
    "$XDG_DATA_HOME/quillet/backups, that is ~/.local/share/quillet/backups)."};

}  // namespace

int main(int argc, char** argv) {
    // Help, version and wrong options need no display.
    const programoptions::EarlyAnswer early = programoptions::answerEarly(kProgram, argc, argv, std::cout, std::cerr);
    if (early.ExitCode) return *early.ExitCode;
    QString screenshot;
    if (early.Arguments.size() >= 2) screenshot = QString::fromLocal8Bit(early.Arguments.back());
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quillet"));
    app.setWindowIcon(quillet::programIcon());

    quillet::MainWin window;
    // Where backups go is the environment's to say; the window is handed the
    // folder. Without one (no home folder) there are none.
    window.setBackups(datafile::programBackups(
        datafile::BackupWhen::OncePerRun,
        datafile::backupRootFrom("quillet", std::getenv("QUILLET_BACKUP_DIR"), std::getenv("XDG_DATA_HOME"),
                                 std::getenv("HOME")),
        "quillet"));
    window.show();
    if (!screenshot.isEmpty()) {
        // The window as at start, once its first paint has settled.
        QTimer::singleShot(200, &window, [&window, &screenshot] {
            const bool saved = window.grab().save(screenshot, "PNG");
            QApplication::exit(saved ? 0 : 1);
        });
    }
    return app.exec();
}
