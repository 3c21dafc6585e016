// Tarnique: edits numbers at fixed places of a file or of a running
// program's memory, as its configuration block describes.
//   tarnique [--block FILE] [--screenshot PATH]
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "core/embedded_block.hpp"
#include "main_window.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString screenshot;
    tarnique::ConfigBlock block = tarnique::embeddedBlock();
    const QStringList args = QApplication::arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if ((args[i] == QLatin1String("--screenshot") || args[i] == QLatin1String("--block")) && i + 1 < args.size()) {
            if (args[i] == QLatin1String("--screenshot")) {
                screenshot = args[++i];
                continue;
            }
            const auto loaded = tarnique::loadBlockFile(args[++i].toStdString());
            if (!loaded.block) {
                std::fprintf(stderr, "tarnique: %s\n", loaded.error.c_str());
                return 1;
            }
            block = *loaded.block;
        } else {
            std::fprintf(stderr, "usage: tarnique [--block FILE] [--screenshot PATH]\n");
            return 2;
        }
    }

    auto services = tarnique::systemProcessServices();
    tarnique::MainWindow window(block, *services);
    // The template block: the window closes at once and the program ends.
    if (window.closesAtOnce()) return 0;

    if (!screenshot.isEmpty()) {
        window.show();
        int result = 0;
        QTimer::singleShot(200, &window, [&] {
            if (!window.grab().save(screenshot, "PNG")) result = 1;
            app.quit();
        });
        app.exec();
        return result;
    }
    window.exec();
    return 0;
}
