#include "gui/main_window.hpp"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "gui/about_window.hpp"
#include "gui/artwork.hpp"
#include "core/places.hpp"
#include "core/walk.hpp"
#include "gui/twips.hpp"

namespace brevant {

namespace {

const QString kCaption = QStringLiteral("Brevant");

struct LabelPlace {
    const char* caption;
    int left, top, width, height;  // twips
    qreal points;
};

constexpr LabelPlace kLabels[] = {
    {"Dark Omen", 1680, 1440, 3615, 735, 36},
    {"Unit / Gold Maximizer", 1080, 2520, 4815, 615, 24},
};

struct ButtonPlace {
    const char* caption;
    int left, top, width, height;  // twips
};

constexpr ButtonPlace kButtons[] = {
    {"&BREVANT OUT!", 2640, 3360, 1215, 495},
    {"&About", 120, 3360, 1215, 495},
    {"&Quit", 5520, 3360, 1215, 495},
};

std::string localPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

const QString kBuildCommand = QStringLiteral("brevant-cli import-units");

// A unit table problem with what the user can do about it: choose another
// table file, or build one. A problem that already gives the command that
// builds the table (as a missing file's does, with its own path) is not
// told it again.
QString withWhatToDo(const QString& problem) {
    if (problem.contains(kBuildCommand)) return problem + QStringLiteral("\n\nOr choose another unit table file.");
    return problem + QStringLiteral("\n\nChoose another unit table file, or build one from a CSV file with:\n") +
           kBuildCommand + QStringLiteral(" UNITS.csv UNITS.db");
}

}  // namespace

MainWindow::MainWindow(SettingsStore& settings, const QString& unitTableOverride, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(kCaption);
    setWindowIcon(programIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(pixels(6810), pixels(3945));
    background_ = mainArtwork(size());

    for (int i = 0; i < 2; ++i) {
        const LabelPlace& place = kLabels[i];
        const QString caption = QString::fromLatin1(place.caption);
        auto* label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("lblOut(%1)").arg(i));
        label->setGeometry(twipRect(place.left, place.top, place.width, place.height));
        label->setFont(titleFont(place.points, false, caption, label->width()));
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, letteringColour());
        label->setPalette(palette);
        labels_[i] = label;
    }
    // Made in this order, so the main button has the focus at start.
    for (int i = 0; i < 3; ++i) {
        const ButtonPlace& place = kButtons[i];
        auto* button = new QPushButton(QString::fromLatin1(place.caption), this);
        button->setObjectName(QStringLiteral("cmdMain(%1)").arg(i));
        button->setGeometry(twipRect(place.left, place.top, place.width, place.height));
        button->setFont(buttonFont(button->text(), button->width()));
        buttons_[i] = button;
    }
    buttons_[0]->setDefault(true);
    connect(buttons_[0], &QPushButton::clicked, this, &MainWindow::runMainAction);
    connect(buttons_[1], &QPushButton::clicked, this, [this] { showAbout_(this); });
    connect(buttons_[2], &QPushButton::clicked, this, &MainWindow::quit);

    chooseTableAction_ = new QAction(QStringLiteral("Choose &Unit Table..."), this);
    chooseTableAction_->setObjectName(QStringLiteral("chooseUnitTable"));
    connect(chooseTableAction_, &QAction::triggered, this, &MainWindow::chooseUnitTable);
    addAction(chooseTableAction_);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    chooseFile_ = [this](const QString& startFolder, const QString& filter) {
        return defaultChooseFile(this, startFolder, filter);
    };
    showMessage_ = [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, this);
        box.exec();
    };
    showAbout_ = [](QWidget* owner) {
        AboutWindow about(owner);
        about.exec();
    };
    showTableProblem_ = [this](const QString& text) {
        QMessageBox box(QMessageBox::Warning, kCaption, text, QMessageBox::NoButton, this);
        QPushButton* choose = box.addButton(QStringLiteral("Choose Unit Table..."), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Close);
        box.exec();
        return box.clickedButton() == choose;
    };
    chooseTable_ = [this](const QString& startFolder) {
        // Started in a folder, never at a file name, so the name box is empty.
        return QFileDialog::getOpenFileName(this, QStringLiteral("Choose Unit Table"), startFolder,
                                            QStringLiteral("SQLite databases (*.db *.sqlite *.sqlite3);;All files (*)"));
    };

    // The unit table is opened as the window loads and stays open while it lives.
    unitTablePath_ = unitTableOverride.isEmpty() ? settings_.unitTablePath() : unitTableOverride;
    const Outcome opened = openUnitTable(table_, localPath(unitTablePath_));
    if (!opened.ok()) tableProblem_ = QString::fromStdString(opened.message);
}

MainWindow::~MainWindow() { closeUnitTable(table_); }

QString MainWindow::saveGameFilter() {
    return QStringLiteral("Warhammer Savefiles ([Dd][Aa][Rr][Kk][Oo][Mm][Ee][Nn].\?\?\?)");
}

QString MainWindow::saveGameStartFolder() {
    const auto found = findSaveGameFolder(std::getenv("WINEPREFIX"), std::getenv("HOME"));
    return found ? QFile::decodeName(found->string().c_str()) : QDir::homePath();
}

QString MainWindow::unitTableStartFolder(const QString& currentPath) {
    for (const QString& folder : {QFileInfo(currentPath).absolutePath(), userDataFolder(), QDir::homePath()}) {
        if (QFileInfo(folder).isDir()) return folder;
    }
    return QDir::rootPath();
}

void MainWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (arranged_) return;
    arranged_ = true;
    arrange();
    centreOnScreen(*this);
    if (!tableProblem_.isEmpty()) QTimer::singleShot(0, this, &MainWindow::reportTableProblem);
}

void MainWindow::arrange() {
    // Centred by the window's outer width, frame included; tops stay.
    const int outerWidth = frameGeometry().width();
    for (QWidget* control : {static_cast<QWidget*>(labels_[0]), static_cast<QWidget*>(labels_[1]),
                             static_cast<QWidget*>(buttons_[0])}) {
        control->move((outerWidth - control->width()) / 2, control->y());
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // "&Quit" is the cancel button: Escape presses it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        buttons_[2]->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MainWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
}

void MainWindow::runMainAction() {
    if (!table_.isOpen()) {
        reportTableProblem();
        if (!table_.isOpen()) return;
    }
    const QString startFolder = saveGameStartFolder();
    const QString filter = saveGameFilter();
    while (fileName_.isEmpty()) fileName_ = chooseFile_(startFolder, filter);

    const Outcome outcome = maximiseSaveGame(table_, localPath(fileName_), datafile::kLockWait, &backups_);
    if (!outcome.undone.empty()) showMessage_(QMessageBox::Information, kCaption, QString::fromStdString(outcome.undone));
    if (!outcome.ok()) showMessage_(QMessageBox::Warning, kCaption, QString::fromStdString(outcome.message));
}

void MainWindow::quit() {
    closeUnitTable(table_);
    close();
}

void MainWindow::reportTableProblem() {
    if (showTableProblem_(withWhatToDo(tableProblem_))) chooseUnitTable();
}

void MainWindow::chooseUnitTable() {
    const QString path = chooseTable_(unitTableStartFolder(unitTablePath_));
    if (path.isEmpty()) return;
    UnitTable candidate;
    const Outcome opened = openUnitTable(candidate, localPath(path));
    if (!opened.ok()) {
        const QString problem = QString::fromStdString(opened.message);
        if (!table_.isOpen()) tableProblem_ = problem;
        if (showTableProblem_(withWhatToDo(problem))) chooseUnitTable();
        return;
    }
    closeUnitTable(table_);
    table_ = std::move(candidate);
    unitTablePath_ = path;
    tableProblem_.clear();
    settings_.setUnitTablePath(path);
}

QString MainWindow::defaultChooseFile(QWidget* owner, const QString& startFolder, const QString& filter) {
    // The dialog keeps its standard title.
    QFileDialog dialog(owner);
    dialog.setDirectory(startFolder);
    dialog.setNameFilter(filter);
    // The letter classes that match any case stay out of sight.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

}  // namespace brevant
