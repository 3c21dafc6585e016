#include "small_windows.hpp"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>

#include "artwork.hpp"

namespace tarnique {

namespace {

const QColor kGreen(0, 255, 0);
const QColor kBlack(0, 0, 0);

void prepareSmallWindow(QDialog& window, const DialogUnits& units, int width, int height, int fontPixels) {
    window.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    window.setModal(true);
    window.setFixedSize(units.size(width, height));
    QFont font = window.font();
    font.setPixelSize(fontPixels);
    window.setFont(font);
}

// A picture control: the control takes the picture's own size.
void placePicture(QWidget* owner, const QPixmap& picture, QPoint at) {
    auto* label = new QLabel(owner);
    label->setPixmap(picture);
    label->setGeometry(QRect(at, picture.size()));
}

QPushButton* plainButton(QWidget* owner, const QRect& where) {
    auto* button = new QPushButton(owner);
    button->setGeometry(where);
    button->setAutoDefault(false);
    return button;
}

// `font` made smaller, a pixel at a time down to 8 pixels, until `text` fits
// `width` pixels.
QFont fontFitting(QFont font, const QString& text, int width) {
    while (QFontMetrics(font).horizontalAdvance(text) > width && font.pixelSize() > 8) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    return font;
}

void greenOnBlack(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, kBlack);
    palette.setColor(QPalette::Text, kGreen);
    widget->setPalette(palette);
}

}  // namespace

NotesWindow::NotesWindow(const QString& notes, QWidget* owner) : QDialog(owner), notes_(notes) {
    const DialogUnits& u = kSmallWindowUnits;
    prepareSmallWindow(*this, u, 218, 103, 11);
    placePicture(this, notesEdgeSidePicture(), {u.x(215), u.y(0)});
    placePicture(this, notesEdgeSidePicture(), {u.x(0), u.y(0)});
    placePicture(this, notesEdgeTopPicture(), {u.x(0), u.y(0)});
    placePicture(this, notesEdgeTopPicture(), {u.x(0), u.y(89)});
    close_ = plainButton(this, u.rect(2, 94, 214, 8));
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    text_ = new QPlainTextEdit(this);
    text_->setGeometry(u.rect(2, 4, 214, 86));
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setTabChangesFocus(true);
    greenOnBlack(text_);
    text_->setPlainText(notes_);
    // Compared with the box's own reading of the notes: the box turns a lone
    // carriage return into a line break and a non-breaking space into a
    // space, so comparing with the notes themselves would put them back for
    // ever.
    shown_ = text_->toPlainText();
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (text_->toPlainText() != shown_) text_->setPlainText(notes_);
    });
    text_->setFocus();
}

ProcessListWindow::ProcessListWindow(Target& target, QWidget* owner) : QDialog(owner), target_(target) {
    const DialogUnits& u = kSmallWindowUnits;
    prepareSmallWindow(*this, u, 138, 124, 11);
    placePicture(this, processEdgeTopPicture(), {u.x(0), u.y(0)});
    placePicture(this, processEdgeTopPicture(), {u.x(0), u.y(111)});
    placePicture(this, processEdgeSidePicture(), {u.x(134), u.y(0)});
    placePicture(this, processEdgeSidePicture(), {u.x(0), u.y(0)});

    listArea_ = u.rect(3, 3, 131, 110);
    hint_ = new QLabel(QStringLiteral("Type a game's first letters to find it"), this);
    hint_->setObjectName(QStringLiteral("hint"));
    hint_->setAutoFillBackground(true);
    hint_->setContentsMargins(2, 0, 2, 0);
    hint_->setFont(fontFitting(font(), hint_->text(), listArea_.width() - 4));
    hint_->setFixedSize(listArea_.width(), QFontMetrics(hint_->font()).height() + 2);
    hint_->move(listArea_.topLeft());
    hint_->hide();
    QPalette hintColours = hint_->palette();
    hintColours.setColor(QPalette::Window, kBlack);
    hintColours.setColor(QPalette::WindowText, kGreen);
    hint_->setPalette(hintColours);

    list_ = new QListWidget(this);
    list_->setGeometry(listArea_);
    list_->setSortingEnabled(false);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setUniformItemSizes(true);
    greenOnBlack(list_);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { rowDoubleClicked(); });

    close_ = plainButton(this, u.rect(3, 115, 131, 8));
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
}

void ProcessListWindow::fill() {
    list_->clear();
    for (const ProcessSnapshotRow& row : target_.listProcesses()) {
        list_->addItem(QString::fromLocal8Bit(row.displayName.c_str()));
    }
    // A list longer than the box can show gets the hint above it, and gives
    // up the hint's line for it.
    const int rowsHeight = list_->count() * list_->sizeHintForRow(0);
    const bool isLong = list_->count() > 0 && rowsHeight > listArea_.height() - 2 * list_->frameWidth();
    hint_->setVisible(isLong);
    list_->setGeometry(isLong ? listArea_.adjusted(0, hint_->height(), 0, 0) : listArea_);
}

bool ProcessListWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) fill();
    return QDialog::event(event);
}

void ProcessListWindow::showEvent(QShowEvent* event) {
    fill();
    QDialog::showEvent(event);
}

void ProcessListWindow::rowDoubleClicked() {
    const auto selected = list_->selectedItems();
    if (selected.isEmpty()) return;
    target_.chooseProcess(static_cast<std::size_t>(list_->row(selected.front())));
    accept();
}

DoneWindow::DoneWindow(QWidget* owner) : QDialog(owner) {
    const DialogUnits& u = kNoticeUnits;
    prepareSmallWindow(*this, u, 51, 14, 11);
    // The notice is exactly its picture: 51 x 14 units would leave a strip on
    // the right of the 76 x 24 picture and cut its bottom row.
    const QPixmap picture = donePicture();
    setFixedSize(picture.size());
    placePicture(this, picture, {0, 0});
    close_ = plainButton(this, u.rect(42, 6, 6, 6));
    // The Enter key closes the notice too.
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

AboutWindow::AboutWindow(QWidget* owner) : QDialog(owner) {
    const DialogUnits& u = kNoticeUnits;
    prepareSmallWindow(*this, u, 150, 52, 11);
    placePicture(this, aboutPicture(), {0, 0});
    placePicture(this, aboutBadgePicture(), {u.x(130), u.y(9)});
    close_ = plainButton(this, u.rect(138, 42, 8, 8));
    close_->setDefault(true);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace tarnique
