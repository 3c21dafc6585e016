#pragma once
// The About box: caption "About Pembrook", the program's icon, three centred
// lines and an OK button. OK, Escape and the close box close it.

#include <QDialog>

namespace olvassi {

class AboutBox : public QDialog {
    Q_OBJECT
public:
    explicit AboutBox(QWidget* owner);
};

}  // namespace olvassi
