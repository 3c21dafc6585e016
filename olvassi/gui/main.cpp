// Olvassi: sets the money of an Earth 2140 saved game for one side.
//   olvassi [--screenshot PATH]
// --screenshot saves a picture of the window as it starts and ends.
#include <QApplication>
#include <QStringList>
#include <QTimer>

#include "main_window.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    olvassi::MainWindow window;
    window.show();

    const QStringList args = QApplication::arguments();
    const qsizetype shot = args.indexOf(QStringLiteral("--screenshot"));
    if (shot > 0 && shot + 1 < args.size()) {
        const QString path = args.at(shot + 1);
        QTimer::singleShot(200, &window, [&window, path] {
            const bool saved = window.grab().save(path, "PNG");
            QApplication::exit(saved ? 0 : 1);
        });
        return app.exec();
    }
    app.exec();
    return 0;
}
