#pragma once
// The Backups dialog of the Open page: the backups of a slot, newest first
// (date and time, what they were taken for), and Restore, which puts the
// chosen one back after a Yes/No question (model/backups.hpp). The slot is
// chosen in the dialog; it starts on the slot the window names.

#include <QDialog>
#include <QMessageBox>
#include <QString>

#include <functional>
#include <string>

#include "model/backups.hpp"
#include "model/game_folder.hpp"
#include "model/session.hpp"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace velmora {

inline constexpr std::string_view kBackupsTitle = "Backups";
inline constexpr std::string_view kRestoreTitle = "Restore Backup";
inline constexpr std::string_view kRestoredTitle = "Backup Restored";
inline constexpr std::string_view kNoBackupsText = "Slot %s has no backups yet.";

class TBackupsDialog : public QDialog {
    Q_OBJECT
public:
    using MessageShower = std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)>;
    // A Yes/No question: (title, text); true for Yes.
    using QuestionAsker = std::function<bool(const QString& title, const QString& text)>;

    // The backups of the slots of `folder` that the session's policy keeps;
    // `slot` is shown first. The session and the folder outlive the dialog.
    TBackupsDialog(Session& session, const GameFolder& folder, int slot, QWidget* parent = nullptr);

    // --- seams ------------------------------------------------------------
    // The default boxes are real message boxes over the dialog.
    void setMessageShower(MessageShower shower) { showMessage_ = std::move(shower); }
    void setQuestionAsker(QuestionAsker asker) { ask_ = std::move(asker); }
    // Called after a backup of slot `slot` was put back.
    void setRestored(std::function<void(int slot)> restored) { restored_ = std::move(restored); }

    // --- operations -------------------------------------------------------
    // Shows the backups of slot `slot` (1..7).
    void showSlot(int slot);
    [[nodiscard]] int slot() const { return slot_; }
    // Restore: asks, then puts the selected backup back.
    void bnRestoreClick();

    // --- controls, for the window's tests ---------------------------------
    [[nodiscard]] QComboBox* slotChoice() const { return cbBackupSlot; }
    [[nodiscard]] QTreeWidget* backupList() const { return lvBackups; }
    [[nodiscard]] QLabel* note() const { return lbBackupNote; }
    [[nodiscard]] QPushButton* restoreButton() const { return bnBackupRestore; }
    [[nodiscard]] QPushButton* closeButton() const { return bnBackupClose; }

private:
    void selectionChanged();

    Session& session_;
    const GameFolder& folder_;
    int slot_ = 1;
    MessageShower showMessage_;
    QuestionAsker ask_;
    std::function<void(int)> restored_;

    QComboBox* cbBackupSlot = nullptr;
    QTreeWidget* lvBackups = nullptr;
    QLabel* lbBackupNote = nullptr;
    QPushButton* bnBackupRestore = nullptr;
    QPushButton* bnBackupClose = nullptr;
};

}  // namespace velmora
