// Quillet: sets the seven primary stats of a Fallout character file.
//   quillet [--screenshot PATH]
#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "artwork.hpp"
#include "main_win.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quillet"));
    app.setWindowIcon(quillet::programIcon());

    QString screenshot;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--screenshot") && i + 1 < args.size()) {
            screenshot = args[++i];
        } else {
            std::fprintf(stderr, "usage: quillet [--screenshot PATH]\n");
            return 2;
        }
    }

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
