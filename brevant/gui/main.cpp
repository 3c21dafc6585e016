// Brevant: raises the gold, troop numbers and unit statistics of a
// Warhammer: Dark Omen saved game.
//   brevant [--units UNITS.db] [--screenshot PATH]
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "common/program_options.hpp"
#include "gui/main_window.hpp"
#include "gui/settings.hpp"

namespace {

constexpr programoptions::Option kOptions[] = {
    {"--units", "UNITS.db", "use this unit table for this run instead of the stored one"},
    {"--screenshot", "PATH", "save a picture of the window as it starts to PATH (PNG) and exit"},
};
const programoptions::Program kProgram{
    "brevant",
    "Raises the gold, troop numbers and unit statistics of a Warhammer: Dark Omen saved game at the places its "
    "unit table lists.",
    kOptions,
    "Before a walk writes to a saved game, the game is backed up into $BREVANT_BACKUP_DIR (default: "
    "$XDG_DATA_HOME/brevant/backups, that is ~/.local/share/brevant/backups)."};

}  // namespace

int main(int argc, char** argv) {
    // Help, version and wrong options need no display.
    const programoptions::EarlyAnswer early = programoptions::answerEarly(kProgram, argc, argv, std::cout, std::cerr);
    if (early.ExitCode) return *early.ExitCode;
    QString units;
    QString screenshot;
    for (std::size_t i = 0; i + 1 < early.Arguments.size(); i += 2)
        (early.Arguments[i] == "--units" ? units : screenshot) = QString::fromLocal8Bit(early.Arguments[i + 1]);
    QApplication app(argc, argv);

    brevant::QtSettingsStore settings;
    brevant::MainWindow window(settings, units);
    // Where backups go is the environment's to say; the window is handed the
    // folder. Without one (no home folder) there are none.
    window.setBackups(datafile::programBackups(
        datafile::BackupWhen::OncePerRun,
        datafile::backupRootFrom("brevant", std::getenv("BREVANT_BACKUP_DIR"), std::getenv("XDG_DATA_HOME"),
                                 std::getenv("HOME")),
        "brevant"));
    if (!screenshot.isEmpty()) {
        window.setTableProblemShower([](const QString&) { return false; });
        QTimer::singleShot(200, &window, [&window, &screenshot] {
            const bool saved = window.grab().save(screenshot, "PNG");
            if (!saved) std::fprintf(stderr, "brevant: cannot write %s\n", screenshot.toLocal8Bit().constData());
            QApplication::exit(saved ? 0 : 1);
        });
    }
    QObject::connect(&window, &QDialog::finished, &app, &QApplication::quit);
    window.show();
    return app.exec();
}
