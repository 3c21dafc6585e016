#pragma once
// frmAbout: caption "Brevant", the program's artwork, the line "Brevant -
// Version 1.0" and an OK button that is both the default and the cancel
// button, so Enter, Escape and a click all close it. Centred on the screen.

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPushButton;

namespace brevant {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* owner = nullptr);

    [[nodiscard]] QLabel* label() const { return label_; }
    [[nodiscard]] QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap background_;
    QLabel* label_;
    QPushButton* ok_;
    bool centred_ = false;
};

// Moves a top-level window to the middle of its screen, by its outer size.
void centreOnScreen(QWidget& window);

}  // namespace brevant
