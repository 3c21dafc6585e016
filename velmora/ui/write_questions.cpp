/*
 * Both functions show a modal box, block until it is dismissed and return the choice, leaving the
 * caller to act on it.
 */
#include "ui/write_questions.hpp"

#include <QCoreApplication>
#include <QPushButton>

namespace velmora {

ConflictAnswer askConflictInBox(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, parent);
    QPushButton* overwrite = box.addButton(QStringLiteral("&Overwrite"), QMessageBox::DestructiveRole);
    QPushButton* reload = box.addButton(QStringLiteral("&Reload"), QMessageBox::ResetRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // Enter pressed straight away lands on Cancel, so nothing is overwritten by reflex.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Buttons with custom text have no StandardButton value, so the pointers are compared; closing
    // the box falls through to Cancel.
    if (box.clickedButton() == overwrite) return ConflictAnswer::Overwrite;
    if (box.clickedButton() == reload) return ConflictAnswer::Reload;
    return ConflictAnswer::Cancel;
}

QMessageBox::StandardButton askSaveChangesInBox(QWidget* parent, const QString& text) {
    // Enter means Yes here, unlike in the conflict box.
    return QMessageBox::question(parent, QCoreApplication::applicationName(), text,
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
}

}  // namespace velmora
