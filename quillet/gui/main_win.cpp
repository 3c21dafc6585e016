#include "main_win.hpp"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QValidator>

#include "artwork.hpp"
#include "twips.hpp"

namespace quillet {

namespace {

// The stat labels: control name, place and size in twips; captions come
// from the stat table.
struct LabelPlace {
    const char* name;
    int width;
    int height;
};

constexpr LabelPlace kLabels[kStatCount] = {
    {"Str", 1095, 375}, {"Per", 1335, 375}, {"Edr", 1335, 255}, {"Cha", 1335, 255},
    {"Int", 1335, 375}, {"Agi", 735, 375},  {"Lck", 615, 255},
};

constexpr int kFirstRowTop = 360;
constexpr int kRowStep = 480;
constexpr int kLabelLeft = 240;
constexpr int kBoxLeft = 1680;

// At most this many characters can be typed into a stat box; a longer text
// put there by a load is shown whole.
constexpr int kTypedLength = 2;

// Refuses an edit that would leave the box longer than two characters.
// Unlike QLineEdit's maximum length it does not cut texts set by the
// program, so a three-digit stat read from the file shows whole.
class TypedLengthLimit : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        return input.size() <= kTypedLength ? Acceptable : Invalid;
    }
};

QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QSize MainWin::clientSize() { return twipSize(7815, 3705); }

MainWin::MainWin(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainWin"));
    setWindowTitle(QStringLiteral("~~~~~~~~~~~~~Quillet v1.0~~~~~~~~~~~~~"));
    setWindowIcon(programIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* client = new QWidget(this);
    client->setFixedSize(clientSize());
    setCentralWidget(client);
    // The window takes the size of its client and menu bar and keeps it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // One font for every control, fitted so that each label's caption fits
    // its label when the system lacks the original face.
    std::vector<std::pair<QString, int>> captions;
    for (std::size_t row = 0; row < kStatCount; ++row) {
        captions.emplace_back(qt(kStatTable[row].label), pixels(kLabels[row].width));
    }
    const QFont font = fontFitting(formFont(12), captions);
    client->setFont(font);

    auto* title = new QLabel(QStringLiteral("Quillet v1.0"), client);
    title->setObjectName(QStringLiteral("Title"));
    title->setGeometry(twipRect(2280, 0, 3495, 375));
    QFont italic = font;
    italic.setItalic(true);
    title->setFont(italic);

    auto* logo = new QLabel(client);
    logo->setObjectName(QStringLiteral("FalloutLogo"));
    logo->setGeometry(twipRect(2280, 360, 5355, 2700));
    logo->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    logo->setLineWidth(2);
    logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    logo->setPixmap(artwork(logo->contentsRect().size()));

    for (std::size_t row = 0; row < kStatCount; ++row) {
        const int top = kFirstRowTop + static_cast<int>(row) * kRowStep;
        auto* label = new QLabel(qt(kStatTable[row].label), client);
        label->setObjectName(QString::fromLatin1(kLabels[row].name));
        label->setGeometry(twipRect(kLabelLeft, top, kLabels[row].width, kLabels[row].height));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

        auto* box = new QLineEdit(qt(kNoStatText), client);
        box->setObjectName(qt(kStatTable[row].name));
        box->setGeometry(twipRect(kBoxLeft, top, 375, 420));
        box->setValidator(new TypedLengthLimit(box));
        box->setTextMargins(0, 0, 0, 0);
        statBoxes_[row] = box;
    }

    gcdName_ = new QLineEdit(qt(kNoFileText), client);
    gcdName_->setObjectName(QStringLiteral("GcdName"));
    gcdName_->setGeometry(twipRect(2280, 3240, 5355, 420));
    gcdName_->setEnabled(false);

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File"));
    open_ = file->addAction(QStringLiteral("&Open"));
    open_->setObjectName(QStringLiteral("Open"));
    save_ = file->addAction(QStringLiteral("&Save"));
    save_->setObjectName(QStringLiteral("SaveGCD"));
    save_->setEnabled(false);
    file->addSeparator()->setObjectName(QStringLiteral("Line1"));
    exit_ = file->addAction(QStringLiteral("E&xit"));
    exit_->setObjectName(QStringLiteral("Exit"));

    connect(open_, &QAction::triggered, this, &MainWin::openChosen);
    connect(save_, &QAction::triggered, this, &MainWin::saveChosen);
    connect(exit_, &QAction::triggered, this, &MainWin::close);

    showMessage_ = messageBoxShower(this);
    listDrives_ = [] { return OpenWin::mountedDrives(); };
}

void MainWin::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!centred_) {
        centred_ = true;
        centreOnScreen(this);
    }
}

void MainWin::closeEvent(QCloseEvent* event) {
    // Ending the program closes every window, the chooser too.
    if (openWin_) openWin_->close();
    event->accept();
}

void MainWin::openChosen() {
    if (!openWin_) {
        openWin_ = new OpenWin(this, QDir::currentPath(), listDrives_(),
                               [this](QMessageBox::Icon icon, const QString& caption, const QString& text) {
                                   showMessage_(icon, caption, text);
                               });
        connect(openWin_, &OpenWin::loadRequested, this, &MainWin::loadFile);
    }
    openWin_->show();
    openWin_->raise();
    openWin_->activateWindow();
}

void MainWin::loadFile(const QString& path) {
    const FileOutcome outcome = readStats(path.toStdString());
    if (!outcome.ok()) {
        // The chooser stays open so that another file can be picked; the
        // main window keeps what it showed.
        showMessage_(QMessageBox::Warning, programTitle(),
                     QString::fromStdString(loadFailureMessage(outcome, path.toStdString())));
        return;
    }
    gcdName_->setText(path);
    if (openWin_) openWin_->hide();
    for (std::size_t row = 0; row < kStatCount; ++row) {
        statBoxes_[row]->setText(QString::fromStdString(statText(outcome.stats[row])));
        // A three-digit stat may be wider than its box: show its start.
        statBoxes_[row]->setCursorPosition(0);
    }
    save_->setEnabled(true);
}

void MainWin::saveChosen() {
    std::array<std::string, kStatCount> texts;
    for (std::size_t row = 0; row < kStatCount; ++row) texts[row] = statBoxes_[row]->text().toStdString();
    const ParsedStats parsed = parseStatTexts(texts);
    if (!parsed.stats) {
        showMessage_(QMessageBox::Warning, programTitle(),
                     QString::fromStdString(badStatMessage(parsed.badRow, texts[parsed.badRow])));
        return;
    }

    const std::string path = gcdName_->text().toStdString();
    const FileOutcome outcome =
        writeStats(path, *parsed.stats, [this](std::size_t row) { statBoxes_[row]->setText(qt(kNoStatText)); });
    if (!outcome.ok()) {
        // The texts stay for another try.
        for (std::size_t row = 0; row < kStatCount; ++row) statBoxes_[row]->setText(QString::fromStdString(texts[row]));
        showMessage_(QMessageBox::Warning, programTitle(),
                     QString::fromStdString(saveFailureMessage(outcome, path)));
        return;
    }
    showMessage_(QMessageBox::NoIcon, programTitle(), qt(kHackedText));
    gcdName_->setText(qt(kNoFileText));
    save_->setEnabled(false);
}

}  // namespace quillet
