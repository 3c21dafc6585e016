/*
 * Shows the backups of one slot in a list and puts the chosen one back. The slot box, the list,
 * the note and the Restore button all follow showSlot, which the constructor, a change of the box
 * and every finished restore go through. Restoring runs from the button or a double click: the
 * question is asked, restoreBackup does the work on the session, the owner is told through its
 * callback, and the list is read again. Messages and the question go through replaceable
 * functions, so the flow can run without real boxes.
 */
#include "ui/backups_dialog.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "model/message_text.hpp"
#include "ui/page_controls.hpp"

namespace velmora {

namespace {

constexpr int kDialogWidth = 460;
constexpr int kDialogHeight = 300;
constexpr int kWhenColumnWidth = 140;

}  // namespace

// The slot box is filled before its signal is connected, because adding the first entry already
// changes the current index and would call showSlot before the list and note exist. The closing
// showSlot call then fills the list once.
TBackupsDialog::TBackupsDialog(Session& session, const GameFolder& folder, int slot, QWidget* parent)
    : QDialog(parent), session_(session), folder_(folder) {
    setObjectName(QStringLiteral("BackupsDialog"));
    setWindowTitle(fromStd(kBackupsTitle));
    setAccessibleName(fromStd(kBackupsTitle));
    resize(kDialogWidth, kDialogHeight);
    showMessage_ = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
        QMessageBox box(icon, title, text, QMessageBox::Ok, this);
        box.exec();
    };
    ask_ = [this](const QString& title, const QString& text) {
        return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };

    auto* slotLabel = new QLabel(QStringLiteral("&Slot:"), this);
    cbBackupSlot = new QComboBox(this);
    cbBackupSlot->setObjectName(QStringLiteral("cbBackupSlot"));
    cbBackupSlot->setAccessibleName(QStringLiteral("Slot"));
    slotLabel->setBuddy(cbBackupSlot);
    // Slots that cannot be selected are skipped, so an entry's index says nothing about its slot.
    // With only slots 1 and 3 selectable, slot 3 sits at index 1; its number travels as the
    // entry's data and its caption comes from Captions[2].
    for (int n = 1; n <= kSlotButtonCount; ++n) {
        if (!slotSelectable(folder_, n)) continue;
        const QString caption = fromRecordText(folder_.Captions[static_cast<std::size_t>(n - 1)]);
        cbBackupSlot->addItem(QString::number(n) + QStringLiteral(": ") + caption, n);
    }

    lvBackups = new QTreeWidget(this);
    lvBackups->setObjectName(QStringLiteral("lvBackups"));
    lvBackups->setAccessibleName(QStringLiteral("Backups of the slot"));
    lvBackups->setRootIsDecorated(false);
    lvBackups->setHeaderLabels({QStringLiteral("Date and Time"), QStringLiteral("Change")});
    lvBackups->header()->resizeSection(0, kWhenColumnWidth);
    lvBackups->header()->setStretchLastSection(true);

    lbBackupNote = new QLabel(this);
    lbBackupNote->setObjectName(QStringLiteral("lbBackupNote"));
    lbBackupNote->setWordWrap(true);

    bnBackupRestore = new QPushButton(QStringLiteral("&Restore..."), this);
    bnBackupRestore->setObjectName(QStringLiteral("bnBackupRestore"));
    bnBackupRestore->setAccessibleName(QStringLiteral("Restore"));
    bnBackupClose = new QPushButton(QStringLiteral("&Close"), this);
    bnBackupClose->setObjectName(QStringLiteral("bnBackupClose"));
    bnBackupClose->setAccessibleName(QStringLiteral("Close"));
    // Enter closes the dialog instead of starting a restore, unless another button has the focus.
    bnBackupClose->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(slotLabel);
    top->addWidget(cbBackupSlot, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bnBackupRestore);
    buttons->addWidget(bnBackupClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lvBackups, 1);
    layout->addWidget(lbBackupNote);
    layout->addLayout(buttons);

    connect(cbBackupSlot, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when the box has no current entry, and then there is no slot to show.
        if (index >= 0) showSlot(cbBackupSlot->itemData(index).toInt());
    });
    connect(lvBackups, &QTreeWidget::itemSelectionChanged, this, &TBackupsDialog::selectionChanged);
    connect(lvBackups, &QTreeWidget::itemDoubleClicked, this, [this] { bnRestoreClick(); });
    connect(bnBackupRestore, &QPushButton::clicked, this, &TBackupsDialog::bnRestoreClick);
    connect(bnBackupClose, &QPushButton::clicked, this, &QDialog::accept);

    // A slot the folder does not offer gives way to its first.
    showSlot(cbBackupSlot->findData(slot) >= 0 ? slot : cbBackupSlot->itemData(0).toInt());
}

// Works in up to two passes. If the box stands on another slot, setting its index emits the
// signal, which calls this method again with the box already in step; that inner call fills the
// list. If the box already shows the slot, no signal would come, so the list is filled directly,
// which is also how a restore refreshes it.
void TBackupsDialog::showSlot(int slot) {
    slot_ = slot;
    if (const int index = cbBackupSlot->findData(slot); index >= 0 && index != cbBackupSlot->currentIndex()) {
        cbBackupSlot->setCurrentIndex(index);  // shows the slot through its signal
        return;
    }
    lvBackups->clear();
    const SlotBackups backups(session_.Backups.Root, folder_.GamePath, slot);
    const datafile::BackupListing listing = backups.list();
    for (const datafile::BackupSummary& backup : listing.backups) {
        auto* item = new QTreeWidgetItem(lvBackups, {fromStd(backup.when), fromStd(backup.change)});
        // The id is kept beside the visible texts, since bnRestoreClick needs it to name the
        // backup to restoreBackup.
        item->setData(0, Qt::UserRole, fromStd(backup.id));
        item->setToolTip(0, fromStd(backup.id));
    }
    // A listing problem takes precedence over an empty list, so a failed read is not reported as a
    // slot without backups. Otherwise the note names the folder of the backups.
    if (!listing.ok()) lbBackupNote->setText(fromStd(listing.problem));
    else if (listing.backups.empty()) lbBackupNote->setText(fromStd(fillText(kNoBackupsText, std::to_string(slot))));
    else lbBackupNote->setText(fromStd(backups.store().folder().string()));
    if (lvBackups->topLevelItemCount() > 0) lvBackups->setCurrentItem(lvBackups->topLevelItem(0));
    // Called directly so that the button is also disabled when the list stays empty and no row
    // gets selected.
    selectionChanged();
}

void TBackupsDialog::selectionChanged() { bnBackupRestore->setEnabled(lvBackups->currentItem() != nullptr); }

void TBackupsDialog::bnRestoreClick() {
    const QTreeWidgetItem* item = lvBackups->currentItem();
    if (item == nullptr) return;
    const std::string id = item->data(0, Qt::UserRole).toString().toStdString();
    // The slot fills %1 first; the two texts then go in together, so a percent sign with a digit
    // in the first is not taken for a place to fill.
    const QString question = QStringLiteral("Put slot %1 back as it was on %2 (%3)?\n\n"
                                            "The slot's files as they are now are backed up first.")
                                 .arg(slot_)
                                 .arg(item->text(0), item->text(1));
    // A missing asker counts as No: nothing is restored without a Yes.
    if (!ask_ || !ask_(fromStd(kRestoreTitle), question)) return;
    // The number is held locally so that the restore, the callback and the refresh all name the
    // same slot, even if slot_ changes meanwhile.
    const int slot = slot_;
    const RestoreOutcome outcome = restoreBackup(session_, slot, id);
    if (!outcome.Restored) {
        showMessage_(QMessageBox::Critical, fromStd(kRestoreTitle), fromStd(outcome.Problem));
        // The list is read again after a failure too, so it shows what is on disk now.
        showSlot(slot);
        return;
    }
    if (restored_) restored_(slot);
    // The text is built before showSlot, which clears the list and deletes the item it reads from.
    // The refresh comes before the message, so the list behind the box is already up to date.
    QString done = QStringLiteral("Slot %1 is back as it was on %2.").arg(slot).arg(item->text(0));
    if (!outcome.SavedId.empty()) done += QStringLiteral("\nThe files as they were are the newest backup in the list.");
    if (!outcome.RecoveryNotice.empty()) done = fromStd(outcome.RecoveryNotice) + QLatin1Char('\n') + done;
    showSlot(slot);
    showMessage_(QMessageBox::Information, fromStd(kRestoredTitle), done);
}

}  // namespace velmora
