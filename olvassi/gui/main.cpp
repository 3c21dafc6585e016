// Olvassi: sets the money of an Earth 2140 saved game for one side.
#include <QApplication>

#include "main_window.hpp"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    olvassi::MainWindow window;
    window.show();
    app.exec();
    return 0;
}
