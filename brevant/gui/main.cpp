// Brevant: raises the gold, troop numbers and unit statistics of a
// Warhammer: Dark Omen saved game.
//   brevant [--units UNITS.db] [--screenshot PATH]
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "gui/main_window.hpp"
#include "gui/settings.hpp"

namespace {

constexpr const char* kUsage =
    "usage: brevant [--units UNITS.db] [--screenshot PATH]\n"
    "\n"
    "  --units UNITS.db    use this unit table for this run instead of the stored one\n"
    "  --screenshot PATH   save a picture of the window as it starts to PATH (PNG) and exit\n"
    "  --help              show this text\n";

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString units;
    QString screenshot;
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if ((arg == QLatin1String("--units") || arg == QLatin1String("--screenshot")) && i + 1 < args.size()) {
            (arg == QLatin1String("--units") ? units : screenshot) = args[++i];
        } else {
            std::fprintf(stderr, "brevant: unexpected argument '%s'\n%s", arg.toLocal8Bit().constData(), kUsage);
            return 2;
        }
    }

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
