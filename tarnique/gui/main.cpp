// Tarnique: edits numbers at fixed places of a file or of a running
// program's memory, as its configuration block describes.
//   tarnique [--block FILE] [--pid PID] [--find VALUE] [--screenshot PATH]
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <memory>

#include "common/program_options.hpp"
#include "core/embedded_block.hpp"
#include "core/config_block.hpp"
#include "main_window.hpp"
#include "scan_window.hpp"

namespace {

constexpr programoptions::Option kOptions[] = {
    {"--block", "FILE", "use the block in FILE (a block file, or a program carrying one) instead of the block built "
                        "into this program"},
    {"--pid", "PID", "edit the memory of process PID"},
    {"--find", "VALUE", "open the Find window over the main window and scan for VALUE at once"},
    {"--screenshot", "PATH", "save a picture of the window as it starts to PATH (PNG) and exit"},
};
const programoptions::Program kProgram{
    "tarnique",
    "Edits numbers at fixed places of a file or of a running program's memory, as its configuration block "
    "describes.",
    kOptions};

}  // namespace

int main(int argc, char** argv) {
    // Help, version and wrong options need no display.
    const programoptions::EarlyAnswer early = programoptions::answerEarly(kProgram, argc, argv, std::cout, std::cerr);
    if (early.ExitCode) return *early.ExitCode;
    QString screenshot;
    QString find;
    std::uint32_t processId = 0;
    tarnique::ConfigBlock block = tarnique::embeddedBlock();
    for (std::size_t i = 0; i + 1 < early.Arguments.size(); i += 2) {
        const std::string& option = early.Arguments[i];
        const std::string& value = early.Arguments[i + 1];
        if (option == "--screenshot") {
            screenshot = QString::fromLocal8Bit(value);
        } else if (option == "--find") {
            find = QString::fromLocal8Bit(value);
        } else if (option == "--pid") {
            bool ok = false;
            processId = QString::fromLocal8Bit(value).toUInt(&ok);
            if (!ok) {
                std::fprintf(stderr, "tarnique: '%s' is not a process ID (try tarnique --help)\n",
                             qPrintable(QString::fromLocal8Bit(value)));
                return 2;
            }
        } else {
            const auto loaded = tarnique::loadBlockFile(value);
            if (!loaded.block) {
                std::fprintf(stderr, "tarnique: %s\n", loaded.error.c_str());
                return 1;
            }
            block = *loaded.block;
        }
    }
    QApplication app(argc, argv);

    auto services = tarnique::systemProcessServices();
    tarnique::MainWindow window(block, *services);
    // The template block: the window closes at once and the program ends,
    // after saying what it is, so that a start from the desktop's menu does
    // not end without a word.
    if (window.closesAtOnce()) {
        if (screenshot.isEmpty()) tarnique::templateNotice(QApplication::applicationFilePath())->exec();
        return 0;
    }
    if (processId != 0) window.chooseProcess(processId);

    // --find: the Find window over the main window, VALUE scanned for at once.
    std::unique_ptr<tarnique::ScanWindow> scan;
    if (!find.isEmpty()) {
        scan = std::make_unique<tarnique::ScanWindow>(*services, processId,
                                                      tarnique::refreshPausesWhenInactive(block), &window);
        scan->valueBox()->setText(find);
        scan->firstButton()->click();
    }
    QWidget& shown = scan ? static_cast<QWidget&>(*scan) : window;

    if (!screenshot.isEmpty()) {
        window.show();
        if (scan) scan->show();
        int result = 0;
        QTimer::singleShot(200, &window, [&] {
            if (!shown.grab().save(screenshot, "PNG")) result = 1;
            app.quit();
        });
        app.exec();
        return result;
    }
    if (scan) {
        window.show();
        scan->exec();
    }
    window.exec();
    return 0;
}
