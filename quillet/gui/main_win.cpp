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
#include <QStyle>
#include <QValidator>

#include "artwork.hpp"
#include "twips.hpp"

namespace quillet {

namespace {

// The stat labels: control name and width in twips; captions come from the
// stat table. Each label is as high as its box (below).
struct LabelPlace {
    const char* name;
    int width;
};

constexpr LabelPlace kLabels[kStatCount] = {
    {"Str", 1095}, {"Per", 1335}, {"Edr", 1335}, {"Cha", 1335}, {"Int", 1335}, {"Agi", 735}, {"Lck", 615},
};

constexpr int kFirstRowTop = 360;
constexpr int kRowStep = 480;
constexpr int kLabelLeft = 240;
constexpr int kBoxLeft = 1680;

constexpr int kBoxWidth = 375;
constexpr int kBoxHeight = 420;

// Any two characters can be typed into a stat box, as on the form; a third
// only when the text is then a stat of 0 to 255, so that a three-digit stat
// read from the file can be typed back.
constexpr int kTypedLength = 2;

class StatTextLimit : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        if (input.size() <= kTypedLength) return Acceptable;
        return input.size() == kTypedLength + 1 && parseStatText(input.toStdString()) ? Acceptable : Invalid;
    }
};

// QLineEdit keeps this many pixels between its frame and its text on each side.
constexpr int kLineEditTextInset = 2;

// The font of the stat boxes: the form's font, made smaller where needed so
// that every stat text, 0 to 255, shows whole in a box of the form's size,
// with the text cursor after it (one pixel) still in view.
QFont statBoxFont(const QFont& formFont, const QStyle* style) {
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int textWidth = pixels(kBoxWidth) - 2 * (frame + kLineEditTextInset) - 1;
    std::vector<std::pair<QString, int>> texts;
    for (int stat = 0; stat <= 255; ++stat) texts.emplace_back(QString::number(stat), textWidth);
    return fontFitting(formFont, texts);
}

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

    const QFont boxFont = statBoxFont(font, client->style());
    for (std::size_t row = 0; row < kStatCount; ++row) {
        const int top = kFirstRowTop + static_cast<int>(row) * kRowStep;
        // A label spans its box's height with its text centred, as the box
        // centres its own, so that the two texts stand level.
        auto* label = new QLabel(qt(kStatTable[row].label), client);
        label->setObjectName(QString::fromLatin1(kLabels[row].name));
        label->setGeometry(twipRect(kLabelLeft, top, kLabels[row].width, kBoxHeight));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

        auto* box = new QLineEdit(qt(kNoStatText), client);
        box->setObjectName(qt(kStatTable[row].name));
        box->setGeometry(twipRect(kBoxLeft, top, kBoxWidth, kBoxHeight));
        box->setFont(boxFont);
        box->setValidator(new StatTextLimit(box));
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

void MainWin::tellUndone(const FileOutcome& outcome) {
    if (!outcome.undone.empty())
        showMessage_(QMessageBox::Information, programTitle(), QString::fromStdString(outcome.undone));
}

void MainWin::loadFile(const QString& path) {
    const FileOutcome outcome = readStats(path.toStdString());
    tellUndone(outcome);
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
        writeStats(path, *parsed.stats, [this](std::size_t row) { statBoxes_[row]->setText(qt(kNoStatText)); },
                   datafile::kLockWait, &backups_);
    tellUndone(outcome);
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
