#include "gui/about_window.hpp"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "gui/artwork.hpp"
#include "gui/twips.hpp"

namespace brevant {

void centreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (screen == nullptr) return;
    const QRect area = screen->geometry();
    const QSize outer = window.frameGeometry().size();
    window.move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

AboutWindow::AboutWindow(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("Brevant"));
    setWindowIcon(programIcon());
    setModal(true);
    setFixedSize(pixels(4815), pixels(3345));
    background_ = aboutArtwork(size());

    const QString title = QStringLiteral("Brevant - Version 1.0");
    const QRect titleBox = twipRect(120, 120, 3735, 375);
    label_ = new QLabel(title, this);
    label_->setObjectName(QStringLiteral("lblOut(0)"));
    label_->setGeometry(titleBox);
    label_->setFont(titleFont(14.25, true, title, titleBox.width()));
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, letteringColour());
    label_->setPalette(palette);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("cmdMain"));
    ok_->setGeometry(twipRect(3960, 960, 735, 375));
    ok_->setFont(buttonFont(ok_->text(), ok_->width()));
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    // Escape rejects the dialog, which closes it as OK does.
}

void AboutWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!centred_) {
        centred_ = true;
        centreOnScreen(*this);
    }
}

void AboutWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawPixmap(0, 0, background_);
}

}  // namespace brevant
