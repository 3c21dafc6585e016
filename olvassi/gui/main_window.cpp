#include "main_window.hpp"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPalette>
#include <QShowEvent>
#include <QStatusBar>
#include <QWidget>

#include "about_box.hpp"
#include "program_icon.hpp"

namespace olvassi {

namespace {

// The window system's dark grey stock brush.
const QColor kDarkGrey(64, 64, 64);

struct MenuItem {
    const char* text;
    int command;  // 0 for a separator
};

constexpr MenuItem kFileMenu[] = {
    {"&Open (AutoDetect)", CmdOpenAuto},
    {"&Open ED Saved Game...", CmdOpenEd},
    {"O&pen UCS Saved Game...", CmdOpenUcs},
    {nullptr, 0},
    {"E&xit", CmdExit},
    {"&About Olvassi...", CmdAbout},
};

QString dialogTitle(int command) {
    switch (command) {
        case CmdOpenAuto: return QStringLiteral("Open AUTODETECT File");
        case CmdOpenEd: return QStringLiteral("Open ED File");
        default: return QStringLiteral("Open UCS File");
    }
}

PatchMode modeOf(int command) {
    switch (command) {
        case CmdOpenAuto: return PatchMode::AutoDetect;
        case CmdOpenEd: return PatchMode::ED;
        default: return PatchMode::UCS;
    }
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Olvassi"));
    setWindowIcon(programIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kOuterWidth, kOuterHeight);

    auto* client = new QWidget(this);
    client->setAutoFillBackground(true);
    QPalette palette = client->palette();
    palette.setColor(QPalette::Window, kDarkGrey);
    client->setPalette(palette);
    setCentralWidget(client);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    for (const MenuItem& item : kFileMenu) {
        if (item.text == nullptr) {
            file->addSeparator();
            continue;
        }
        QAction* action = file->addAction(QString::fromLatin1(item.text));
        action->setData(item.command);
        const int command = item.command;
        connect(action, &QAction::triggered, this, [this, command] {
            if (command == CmdExit) {
                close();
            } else if (command == CmdAbout) {
                showAbout_(this);
            } else {
                runPatch(command);
            }
        });
    }

    statusBar()->setSizeGripEnabled(true);
    setStatus(QStringLiteral("Ready"));

    chooseFile_ = [this](const QString& title, const QString& startName) {
        return defaultChooseFile(this, title, startName);
    };
    showMessage_ = [](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok);
        box.exec();
    };
    showAbout_ = [](QWidget* owner) {
        AboutBox box(owner);
        box.exec();
    };
}

bool MainWindow::event(QEvent* event) {
    // The status bar holds only the texts of the patch. Menu items send an
    // empty status tip as the mouse passes over them, which would wipe the
    // last text; they are dropped.
    if (event->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    keepOuterSize();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // A window manager puts its frame around the window after it is shown
    // and then moves the window into that frame: from this move on the
    // frame is known.
    keepOuterSize();
}

void MainWindow::keepOuterSize() {
    // The window's size is its outer size: the client gets what the frame
    // leaves, once the window system has reported a frame.
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() < 0 || frame.height() < 0 || frame.isNull()) return;
    const QSize client(kOuterWidth - frame.width(), kOuterHeight - frame.height());
    if (size() != client) setFixedSize(client);
}

QString MainWindow::statusText() const { return statusBar()->currentMessage(); }

QAction* MainWindow::commandAction(int command) const {
    for (QAction* action : menuBar()->actions().front()->menu()->actions()) {
        if (action->data().toInt() == command && !action->isSeparator()) return action;
    }
    return nullptr;
}

void MainWindow::setStatus(const QString& text) {
    statusBar()->showMessage(text);
    statusBar()->repaint();
}

void MainWindow::prepareOpenDialog(QFileDialog& dialog) {
    // Each filter shows its text and matches the pattern in its last
    // brackets, which the dialog hides. "*.*" matches only names with a dot
    // outside Windows, so "All Files (*.*)" is matched by "*" behind it.
    const QString savedGames = QStringLiteral("earth2140 Saved Game (*.dat) (*.dat)");
    dialog.setNameFilters({savedGames, QStringLiteral("All Files (*.*) (*)")});
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.selectNameFilter(savedGames);
    dialog.setDefaultSuffix(QStringLiteral("DAT"));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
}

QString MainWindow::defaultChooseFile(QWidget* owner, const QString& title, const QString& startName) {
    QFileDialog dialog(owner, title, startName);
    prepareOpenDialog(dialog);
    if (!startName.isEmpty()) dialog.selectFile(startName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

void MainWindow::runPatch(int command) {
    setStatus(QStringLiteral("Open Menu Activated"));
    const QString chosen = chooseFile_(dialogTitle(command), lastFileName_);
    if (chosen.isEmpty()) {
        setStatus(QStringLiteral("No Filename Selected"));
        return;
    }
    lastFileName_ = chosen;

    const PatchOutcome outcome = patchSavedGame(chosen.toStdString(), modeOf(command),
                                                [this](const std::string& text) {
                                                    setStatus(QString::fromStdString(text));
                                                });
    if (!outcome.undone.empty()) {
        showMessage_(QMessageBox::Information, QStringLiteral("Olvassi"), QString::fromStdString(outcome.undone));
    }
    if (!outcome.patched()) {
        showMessage_(QMessageBox::NoIcon, QStringLiteral("OY!"), QString::fromStdString(errorText(outcome)));
    }
}

}  // namespace olvassi
