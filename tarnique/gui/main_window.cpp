#include "main_window.hpp"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPalette>
#include <algorithm>
#include <iterator>

#include "artwork.hpp"
#include "hover_button.hpp"
#include "scan_window.hpp"
#include "small_windows.hpp"
#include "value_table_view.hpp"

namespace tarnique {

namespace {

struct Column {
    const char* heading;
    int width;
};
// The Hold column takes its width from Description's, so that the four fit
// the table's width as the three did.
constexpr int kHoldWidth = 30;
constexpr Column kColumns[] = {
    {"Hold", kHoldWidth}, {"Description", 167 - kHoldWidth}, {"Value", 85}, {"Range", 85}};
constexpr int kColumnCount = static_cast<int>(std::size(kColumns));

}  // namespace

QString MainWindow::fromBlockText(const std::string& text) {
    QString s = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    // The block keeps Windows line ends; the text boxes here break on LF.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

MainWindow::MainWindow(const ConfigBlock& block, ProcessServices& services, QWidget* parent)
    : QDialog(parent), block_(block), mode_(targetModeOf(block)), services_(services), target_(mode_, services) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(kMainUnits.size(287, 138));
    QFont small = font();
    small.setPixelSize(10);
    setFont(small);
    timer_.setInterval(kRefreshPeriodMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        values_->timerTick();
        showValues();
        tellUndone();
        tellReleased();
        followTimerState();
    });

    runModal_ = [](QDialog& window) { window.exec(); };
    chooseFile_ = [](QWidget* owner) {
        QFileDialog dialog(owner);
        prepareOpenDialog(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().front();
    };

    // The About item, which the window system's menu of the window would
    // carry, lives in the banner's context menu and on F1.
    aboutMenu_ = new QMenu(this);
    // A process editor also finds the places of values in the chosen process.
    if (mode_ == TargetMode::ProcessMode) {
        findAction_ = aboutMenu_->addAction(QStringLiteral("&Find…"));
        connect(findAction_, &QAction::triggered, this, &MainWindow::showFind);
    }
    aboutMenu_->addSeparator();
    aboutAction_ = aboutMenu_->addAction(QStringLiteral("&About Tarnique v1.0"));
    aboutAction_->setData(static_cast<int>(CmdAbout));
    aboutAction_->setShortcut(QKeySequence(Qt::Key_F1));
    aboutAction_->setShortcutContext(Qt::WindowShortcut);
    addAction(aboutAction_);
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::showAbout);

    setWindowIcon(programIcon());

    if (mode_ == TargetMode::Unconfigured) {
        closesAtOnce_ = true;
        return;
    }
    values_ = std::make_unique<ValueTable>(block_, target_);
    buildControls();
    patch_->setEnabled(patchListPresent(block_));
    setWindowTitle(fromBlockText(block_.windowTitle()));
}

MainWindow::~MainWindow() = default;

void MainWindow::prepareOpenDialog(QFileDialog& dialog) {
    // One filter matching every file, shown as "File to edit (*.*)". The
    // pattern "*.*" matches names without a dot on Windows only, so the
    // pattern used is the "*" behind it, and the dialog shows the filter's
    // name without that pattern.
    dialog.setNameFilter(QStringLiteral("File to edit (*.*) (*)"));
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
}

void MainWindow::buildControls() {
    const DialogUnits& u = kMainUnits;
    bannerPicture_ = bannerPicture();
    banner_ = new QLabel(this);
    banner_->setObjectName(QStringLiteral("banner"));
    banner_->setPixmap(bannerPicture_);
    banner_->setGeometry(u.rect(0, 0, 287, 38));

    table_ = new ValueTableView(this);
    table_->setGeometry(u.rect(0, 38, 286, 97));
    table_->setColumnCount(kColumnCount);
    QStringList headings;
    for (const Column& c : kColumns) headings << QString::fromLatin1(c.heading);
    table_->setHeaderLabels(headings);
    table_->header()->setMinimumSectionSize(kHoldWidth);
    for (int i = 0; i < kColumnCount; ++i) table_->header()->resizeSection(i, kColumns[i].width);
    dressAsValueTable(*table_);
    for (const TableRow& row : values_->rows()) {
        auto* item = new QTreeWidgetItem(table_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setText(DescriptionColumn, fromBlockText(row.description));
        item->setText(RangeColumn, fromBlockText(row.range));
        showHoldState(table_->indexOfTopLevelItem(item));
    }
    connect(table_, &QTreeWidget::itemChanged, this, &MainWindow::holdChanged);
    connect(table_, &ValueTableView::clickEnded, this, &MainWindow::rowClicked);
    connect(table_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const int row = table_->selectedRow();
        values_->setSelectedRow(row < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(row)));
    });

    edit_ = new QLineEdit(this);
    edit_->setGeometry(u.rect(42, 6, 53, 12));
    edit_->setMaxLength(static_cast<int>(kEditBoxLimit));
    connect(edit_, &QLineEdit::textEdited, this, &MainWindow::editTextChanged);

    const auto makeButton = [this](int id, const QRect& where) {
        auto* b = new HoverButton(&bannerPicture_, this);
        b->setObjectName(QStringLiteral("button%1").arg(id));
        b->setGeometry(where);
        return b;
    };
    patch_ = makeButton(IdPatch, u.rect(274, 23, 12, 13));
    info_ = makeButton(IdInfo, u.rect(101, 2, 34, 32));
    open_ = makeButton(IdOpen, u.rect(5, 2, 34, 32));
    quit_ = makeButton(IdQuit, u.rect(142, 2, 34, 32));
    patch_->setEnabled(false);
    connect(open_, &QAbstractButton::clicked, this, &MainWindow::openClicked);
    connect(info_, &QAbstractButton::clicked, this, &MainWindow::infoClicked);
    connect(quit_, &QAbstractButton::clicked, this, &MainWindow::reject);
    connect(patch_, &QAbstractButton::clicked, this, &MainWindow::patchClicked);
    setTabOrder(table_, edit_);
}

HoverButton* MainWindow::button(int id) const {
    switch (id) {
        case IdOpen: return open_;
        case IdInfo: return info_;
        case IdQuit: return quit_;
        case IdPatch: return patch_;
        default: return nullptr;
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (closesAtOnce_) QTimer::singleShot(0, this, [this] { closeWindow(QDialog::Rejected); });
}

bool MainWindow::event(QEvent* event) {
    if (values_ && event->type() == QEvent::WindowActivate) {
        values_->windowActivated();
        showValues();
        tellUndone();
        tellReleased();
        // The period starts afresh, also when the timer already runs.
        timer_.start();
    } else if (values_ && event->type() == QEvent::WindowDeactivate) {
        values_->windowDeactivated();
        followTimerState();
    }
    return QDialog::event(event);
}

void MainWindow::followTimerState() {
    if (!values_ || !values_->timerRunning()) {
        timer_.stop();
    } else if (!timer_.isActive()) {
        timer_.start();
    }
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // On a focused button Enter presses that button; elsewhere it is
        // the window's default command, which closes it as with QUIT.
        if (auto* focused = qobject_cast<HoverButton*>(focusWidget()); focused != nullptr && focused->isEnabled()) {
            focused->click();
        } else {
            closeWindow(QDialog::Accepted);
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    if (banner_ != nullptr && !banner_->geometry().contains(event->pos())) {
        QDialog::contextMenuEvent(event);
        return;
    }
    aboutMenu_->popup(event->globalPos());
}

void MainWindow::reject() { closeWindow(QDialog::Rejected); }

void MainWindow::closeWindow(int result) {
    if (values_) values_->windowClosing();
    timer_.stop();
    done(result);
}

void MainWindow::openClicked() {
    if (mode_ == TargetMode::FileMode) {
        const QString path = chooseFile_(this);
        if (!path.isEmpty()) target_.chooseFile(path.toStdString());
    } else if (mode_ == TargetMode::ProcessMode) {
        ProcessListWindow window(target_, this);
        runModal_(window);
    }
}

void MainWindow::infoClicked() {
    NotesWindow window(fromBlockText(block_.notesText()), this);
    runModal_(window);
}

void MainWindow::patchClicked() {
    // DONE confirms that every byte of the patch list was stored; a target
    // that could not be opened or written shows nothing.
    const bool complete = target_.applyPatchList(patchList(block_)).complete;
    tellUndone();
    if (!complete) return;
    DoneWindow window(this);
    runModal_(window);
}

void MainWindow::showAbout() {
    AboutWindow window(this);
    runModal_(window);
}

void MainWindow::showFind() {
    ScanWindow window(services_, target_.choice().chosenProcessId, refreshPausesWhenInactive(block_), this);
    runModal_(window);
}

void MainWindow::rowClicked() {
    const int row = table_->selectedRow();
    const std::string text =
        values_->rowClicked(row < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(row)));
    // Not an edit: setText raises no textEdited.
    edit_->setText(QString::fromStdString(text));
}

void MainWindow::editTextChanged() {
    const QString text = edit_->text();
    std::size_t start = static_cast<std::size_t>(edit_->cursorPosition());
    std::size_t end = start;
    if (edit_->hasSelectedText()) {
        start = static_cast<std::size_t>(edit_->selectionStart());
        end = start + static_cast<std::size_t>(edit_->selectedText().size());
    }
    const BoxText box = values_->editTextChanged(text.toLatin1().toStdString(), start, end);
    if (box.replaced) {
        edit_->setText(QString::fromStdString(box.text));
        if (box.selectionStart == box.selectionEnd) {
            edit_->setCursorPosition(static_cast<int>(box.selectionEnd));
        } else {
            edit_->setSelection(static_cast<int>(box.selectionStart),
                                static_cast<int>(box.selectionEnd - box.selectionStart));
        }
    }
    showValues();
    tellUndone();
    tellReleased();
}

void MainWindow::holdChanged(QTreeWidgetItem* item, int column) {
    if (column != HoldColumn || showingHold_) return;
    const int index = table_->indexOfTopLevelItem(item);
    if (index < 0) return;
    const auto row = static_cast<std::size_t>(index);
    const bool wanted = item->checkState(HoldColumn) == Qt::Checked;
    if (wanted == values_->isHeld(row)) return;
    if (wanted) {
        const std::string refusal = values_->holdRow(row);
        if (!refusal.empty()) {
            showHoldState(index, QString::fromStdString(refusal));
            tell(item->text(DescriptionColumn) + QStringLiteral(" cannot be held: ") + QString::fromStdString(refusal));
            return;
        }
    } else {
        values_->releaseRow(row);
    }
    showHoldState(index);
    showValues();
    followTimerState();
}

void MainWindow::showHoldState(int index, const QString& why) {
    QTreeWidgetItem* item = table_->topLevelItem(index);
    if (item == nullptr) return;
    const bool held = values_->isHeld(static_cast<std::size_t>(index));
    showingHold_ = true;
    item->setCheckState(HoldColumn, held ? Qt::Checked : Qt::Unchecked);
    // Held rows are drawn in the table's highlight colour.
    for (int c = 0; c < kColumnCount; ++c) {
        if (held) {
            item->setForeground(c, table_->palette().color(QPalette::Active, QPalette::Highlight));
        } else {
            item->setData(c, Qt::ForegroundRole, QVariant());
        }
    }
    const QString description = item->text(DescriptionColumn);
    item->setData(HoldColumn, Qt::AccessibleTextRole, QStringLiteral("Hold ") + description);
    const QString state = held ? QStringLiteral("Held: kept at its value while the game runs")
                               : why.isEmpty() ? QStringLiteral("Not held; check to keep it at its value")
                                               : QStringLiteral("Not held: ") + why;
    item->setData(HoldColumn, Qt::AccessibleDescriptionRole, state);
    item->setToolTip(HoldColumn, state);
    showingHold_ = false;
}

void MainWindow::tellReleased() {
    const std::vector<HoldRelease> released = values_->takeReleased();
    if (released.empty()) return;
    // One line per reason, naming the rows it let go.
    std::vector<std::pair<std::string, QStringList>> byReason;
    for (const HoldRelease& r : released) {
        const int index = static_cast<int>(r.row);
        showHoldState(index, QString::fromStdString(r.reason));
        auto it = std::find_if(byReason.begin(), byReason.end(), [&](const auto& e) { return e.first == r.reason; });
        if (it == byReason.end()) it = byReason.insert(byReason.end(), {r.reason, {}});
        if (QTreeWidgetItem* item = table_->topLevelItem(index)) it->second << item->text(DescriptionColumn);
    }
    QStringList lines;
    for (const auto& [reason, rows] : byReason) {
        lines << rows.join(QStringLiteral(", ")) + QStringLiteral(": ") + QString::fromStdString(reason);
    }
    tell(QStringLiteral("No longer held:\n") + lines.join(QLatin1Char('\n')));
}

void MainWindow::tell(const QString& text) {
    // Shown once the event that led to it is handled.
    QTimer::singleShot(0, this, [this, text] {
        QMessageBox box(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
        runModal_(box);
    });
}

void MainWindow::tellUndone() {
    const std::string undone = target_.takeUndone();
    if (!undone.empty()) tell(QString::fromStdString(undone));
}

void MainWindow::showValues() {
    const auto& rows = values_->rows();
    for (int i = 0; i < table_->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i) {
        const QString value = QString::fromStdString(rows[static_cast<std::size_t>(i)].value);
        QTreeWidgetItem* item = table_->topLevelItem(i);
        if (item->text(ValueColumn) != value) item->setText(ValueColumn, value);
    }
}

std::unique_ptr<QMessageBox> templateNotice(const QString& program) {
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Information, QStringLiteral("Tarnique"),
        QStringLiteral("Tarnique edits numbers at fixed places of a game's file or of a running game's memory, "
                       "as a table of described values says.\n\n"
                       "This copy has no table yet: it is the template from which an editor for one game is "
                       "made, so there is nothing to show."),
        QMessageBox::Ok);
    box->setInformativeText(QStringLiteral(
        "Write a definition of the values, then make a configured copy:\n\n"
        "tarnique-cli pack DEFINITION BLOCKFILE\n"
        "tarnique-cli embed BLOCKFILE --program %1 --out MYEDITOR\n\n"
        "or start this copy with the block: %1 --block BLOCKFILE\n\n"
        "The guide tarnique.md (in /usr/share/doc/save-editor-suite/docs/) shows every step.")
                                .arg(program));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return box;
}

}  // namespace tarnique
