/*
 * Turns the choices in a few controls into one FieldChange for a fixed set of players and shows
 * its effect before anything is written. An edit of the field, the kind, the value or the
 * leave-out box ends in updatePreview, which hands the change to changePlayers as a dry run and
 * enables Yes only when somebody would change and no refusal stands in the way. Yes reads the
 * controls again and calls changePlayers for real. Once result_ is set the dialog is finished:
 * further previews and Yes clicks return at once, and the list keeps showing what was done.
 */
#include "ui/batch_change_dialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "model/player_model.hpp"
#include "ui/page_controls.hpp"

namespace velmora {

namespace {

constexpr int kDialogWidth = 520;
constexpr int kDialogHeight = 420;
// The preview names the changes of the first players and every refusal up
// to a screenful; the count says how many there are in all.
constexpr std::size_t kPreviewPlayers = 10;
constexpr std::size_t kShownRefusals = 50;

QString players(std::size_t n) {
    return QString::number(n) + (n == 1 ? QStringLiteral(" player") : QStringLiteral(" players"));
}

// "... and 25 more players" past the lines shown.
QString morePlayers(std::size_t n) {
    return QStringLiteral("... and %1 more ").arg(n) + (n == 1 ? QStringLiteral("player") : QStringLiteral("players"));
}

// "1 player refuses", "3 players refuse".
QString playersRefuse(std::size_t n) {
    return players(n) + (n == 1 ? QStringLiteral(" refuses") : QStringLiteral(" refuse"));
}

}  // namespace

// Fills and lays out the controls first, connects their signals next and calls fieldChanged last.
// The slots use nearly every control, so a signal arriving earlier would reach null pointers.
TBatchChangeDialog::TBatchChangeDialog(Session& session, std::vector<std::int32_t> numbers, QWidget* parent)
    : QDialog(parent), session_(session), players_(std::move(numbers)), fields_(settablePlayerFieldList()) {
    setObjectName(QStringLiteral("BatchChangeDialog"));
    setWindowTitle(fromStd(kBatchChangeTitle));
    setAccessibleName(fromStd(kBatchChangeTitle));
    resize(kDialogWidth, kDialogHeight);
    // Both default boxes block until they are answered. Neither is called during construction, so
    // a replacement set right after it is in time for the first use.
    showMessage_ = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
        QMessageBox box(icon, title, text, QMessageBox::Ok, this);
        box.exec();
    };
    askUnsaved_ = [this](std::int32_t player) {
        return QMessageBox::question(this, fromStd(kBatchChangeTitle),
                                     QStringLiteral("Player %1 has unsaved changes on the player page. The change "
                                                    "drops them and reads him again. Go on?")
                                         .arg(player),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };

    lbBatchCount = new QLabel(this);
    lbBatchCount->setObjectName(QStringLiteral("lbBatchCount"));
    lbBatchCount->setWordWrap(true);

    cbBatchField = new QComboBox(this);
    cbBatchField->setObjectName(QStringLiteral("cbBatchField"));
    cbBatchField->setAccessibleName(QStringLiteral("Field"));
    // Items go in the order of fields_, so an index of the box is also an index into fields_;
    // change() and fieldChanged() rely on this. Sorting or filtering the box alone would make them
    // pick the wrong field.
    for (const SettableField& f : fields_) cbBatchField->addItem(fromStd(f.Name));
    cbBatchKind = new QComboBox(this);
    cbBatchKind->setObjectName(QStringLiteral("cbBatchKind"));
    cbBatchKind->setAccessibleName(QStringLiteral("Kind of change"));
    // change() reads the kind by position: 1 is add, 2 is subtract, anything else is set. A new or
    // moved entry needs the same change there.
    cbBatchKind->addItems({QStringLiteral("set to"), QStringLiteral("add"), QStringLiteral("subtract")});
    edBatchValue = new QLineEdit(this);
    edBatchValue->setObjectName(QStringLiteral("edBatchValue"));
    edBatchValue->setAccessibleName(QStringLiteral("Value"));
    lbBatchRange = new QLabel(this);
    lbBatchRange->setObjectName(QStringLiteral("lbBatchRange"));
    lbBatchRange->setWordWrap(true);
    edBatchValue->setAccessibleDescription(QString());

    auto* form = new QFormLayout;
    auto* fieldLabel = new QLabel(QStringLiteral("&Field:"), this);
    fieldLabel->setBuddy(cbBatchField);
    auto* kindLabel = new QLabel(QStringLiteral("C&hange:"), this);
    kindLabel->setBuddy(cbBatchKind);
    auto* valueLabel = new QLabel(QStringLiteral("&Value:"), this);
    valueLabel->setBuddy(edBatchValue);
    form->addRow(fieldLabel, cbBatchField);
    form->addRow(kindLabel, cbBatchKind);
    form->addRow(valueLabel, edBatchValue);
    form->addRow(QString(), lbBatchRange);

    lbBatchPreview = new QLabel(QStringLiteral("&Preview:"), this);
    lvBatchPreview = new QListWidget(this);
    lvBatchPreview->setObjectName(QStringLiteral("lvBatchPreview"));
    lvBatchPreview->setAccessibleName(QStringLiteral("Changes"));
    lvBatchPreview->setWordWrap(true);  // a refusal's reason is read whole
    lvBatchPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbBatchPreview->setBuddy(lvBatchPreview);

    ckBatchSkip = new QCheckBox(QStringLiteral("&Leave out the players who refuse the change"), this);
    ckBatchSkip->setObjectName(QStringLiteral("ckBatchSkip"));
    lbBatchQuestion = new QLabel(this);
    lbBatchQuestion->setObjectName(QStringLiteral("lbBatchQuestion"));
    lbBatchQuestion->setWordWrap(true);

    bnBatchYes = new QPushButton(QStringLiteral("&Yes"), this);
    bnBatchYes->setObjectName(QStringLiteral("bnBatchYes"));
    bnBatchYes->setAccessibleName(QStringLiteral("Yes"));
    bnBatchNo = new QPushButton(QStringLiteral("&No"), this);
    bnBatchNo->setObjectName(QStringLiteral("bnBatchNo"));
    bnBatchNo->setAccessibleName(QStringLiteral("No"));
    // A push button in a dialog is an auto-default button unless told otherwise, and Enter in the
    // value field would then press one. With both off, typing a value and pressing Enter neither
    // writes nor closes.
    bnBatchYes->setAutoDefault(false);
    bnBatchNo->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bnBatchYes);
    buttons->addWidget(bnBatchNo);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbBatchCount);
    layout->addLayout(form);
    layout->addWidget(lbBatchPreview);
    layout->addWidget(lvBatchPreview, 1);
    layout->addWidget(ckBatchSkip);
    layout->addWidget(lbBatchQuestion);
    layout->addLayout(buttons);

    // Adding the first item to an empty combo box already emits currentIndexChanged, so these
    // connections wait until all controls exist. The direct call at the end then sets up the range
    // text and the first preview.
    connect(cbBatchField, &QComboBox::currentIndexChanged, this, [this] { fieldChanged(); });
    connect(cbBatchKind, &QComboBox::currentIndexChanged, this, [this] { updatePreview(); });
    connect(edBatchValue, &QLineEdit::textChanged, this, [this] { updatePreview(); });
    connect(ckBatchSkip, &QCheckBox::toggled, this, [this] { updatePreview(); });
    connect(bnBatchYes, &QPushButton::clicked, this, [this] { bnBatchYesClick(); });
    connect(bnBatchNo, &QPushButton::clicked, this, &QDialog::reject);
    fieldChanged();
}

// Spaces around the value are dropped, so a value of blanks alone counts as none. The text is not
// checked here; whether it suits the field is left to the batch's dry run.
std::optional<FieldChange> TBatchChangeDialog::change() const {
    const int field = cbBatchField->currentIndex();
    const QString value = edBatchValue->text().trimmed();
    if (field < 0 || value.isEmpty()) return std::nullopt;
    FieldChange c;
    c.Field = fields_[static_cast<std::size_t>(field)].Name;
    c.Value = value.toStdString();
    const int kind = cbBatchKind->currentIndex();
    c.Change = kind == 1 ? FieldChange::Kind::Add : kind == 2 ? FieldChange::Kind::Subtract : FieldChange::Kind::Set;
    return c;
}

// Brings the kind and the range text in line with the chosen field, then previews.
void TBatchChangeDialog::fieldChanged() {
    const int field = cbBatchField->currentIndex();
    if (field < 0) return;
    const SettableField& f = fields_[static_cast<std::size_t>(field)];
    // Add and subtract only where the value is a number.
    if (!f.Relative) cbBatchKind->setCurrentIndex(0);
    cbBatchKind->setEnabled(f.Relative);
    lbBatchRange->setText(fromStd(f.Range));
    edBatchValue->setAccessibleDescription(fromStd(f.Range));
    updatePreview();
}

// Record numbers count from 1 and PlayerIndex from 0, so player 12 is found at index 11. A number
// below 1 or beyond the index is returned as bare digits. The names are asked for at each call,
// which happens once for every line shown.
QString TBatchChangeDialog::playerText(std::int32_t number) {
    QString text = QString::number(number);
    if (number < 1 || static_cast<std::size_t>(number) > session_.PlayerIndex.size()) return text;
    try {
        const PlayerNames names = session_.Files.readPlayerNames(session_.PlayerIndex[static_cast<std::size_t>(number - 1)]);
        text += QStringLiteral(" ") + fromRecordText(formatName(names.FirstName, names.Surname, session_.Settings.FormatName));
    } catch (const RecordIoError&) {
        // The number alone names him.
    }
    return text;
}

// Replaces the list with the lines of one batch result, either a check or, with `written` true, a
// finished change. With 53 refusals it gives 50 lines and then "... and 3 more players who
// refuse".
void TBatchChangeDialog::showLines(const BatchResult& checked, bool written) {
    lvBatchPreview->clear();
    // The players who refuse first: they decide whether the change is made.
    const std::size_t refusals = std::min(checked.Refused.size(), kShownRefusals);
    for (std::size_t i = 0; i < refusals; ++i)
        lvBatchPreview->addItem(QStringLiteral("%1 refuses: %2")
                                    .arg(playerText(checked.Refused[i].Number), fromStd(checked.Refused[i].Reason)));
    if (refusals < checked.Refused.size())
        lvBatchPreview->addItem(morePlayers(checked.Refused.size() - refusals) + QStringLiteral(" who refuse"));
    // The limit counts players, not lines: a player with two changed fields takes two lines. Of 12
    // changed players a preview shows 10 and "... and 2 more players", while a written batch names
    // all 12. Refusals stay capped in both cases.
    const std::size_t shown = written ? checked.Changed.size() : std::min(checked.Changed.size(), kPreviewPlayers);
    for (std::size_t i = 0; i < shown; ++i) {
        const BatchRecordChange& r = checked.Changed[i];
        for (const FieldDifference& f : r.Fields)
            lvBatchPreview->addItem(QStringLiteral("%1: %2 %3 to %4")
                                        .arg(playerText(r.Number), fromStd(f.Field), fromStd(f.Before), fromStd(f.After)));
    }
    if (shown < checked.Changed.size()) lvBatchPreview->addItem(morePlayers(checked.Changed.size() - shown));
}

// Starts from no preview and Yes disabled, so every early return below leaves nothing to confirm.
// Only the last line enables Yes.
void TBatchChangeDialog::updatePreview() {
    if (result_) return;  // the result stays shown
    preview_.reset();
    bnBatchYes->setEnabled(false);
    const std::optional<FieldChange> c = change();
    // Leaving players out is offered only while some refuse the change.
    ckBatchSkip->setVisible(false);
    if (!c) {
        lvBatchPreview->clear();
        lbBatchCount->setText(QStringLiteral("Change %1: choose the field and the value.").arg(players(players_.size())));
        lbBatchQuestion->clear();
        return;
    }
    // SkipRefused is on whatever the box says. The box is weighed only further down, so ticking it
    // alters the question and the Yes button, not how the check is run.
    preview_ = changePlayers(session_, players_, {*c}, {.DryRun = true, .SkipRefused = true});
    const BatchResult& p = *preview_;
    // A failure concerns the batch as a whole, so its problem text takes the place of the player
    // lines.
    if (p.Outcome == BatchOutcome::Failed) {
        lvBatchPreview->clear();
        lvBatchPreview->addItem(fromStd(p.Problem));
        lbBatchCount->setText(QStringLiteral("Change %1:").arg(players(players_.size())));
        lbBatchQuestion->clear();
        return;
    }
    showLines(p, false);
    // For 25 players of whom 20 change, 3 refuse and 2 already fit, the text reads "Change 25
    // players: 20 change, 3 refuse, 2 stay as they are."
    QString count = QStringLiteral("Change %1: %2 change").arg(players(players_.size())).arg(p.Changed.size());
    if (!p.Refused.empty())
        count += QStringLiteral(", %1 %2").arg(p.Refused.size()).arg(p.Refused.size() == 1 ? QStringLiteral("refuses") : QStringLiteral("refuse"));
    if (p.Unchanged) count += QStringLiteral(", %1 stay as they are").arg(p.Unchanged);
    lbBatchCount->setText(count + QStringLiteral("."));
    ckBatchSkip->setVisible(!p.Refused.empty());
    if (p.Changed.empty()) {
        lbBatchQuestion->setText(QStringLiteral("The change alters no player."));
        return;
    }
    if (!p.Refused.empty() && !ckBatchSkip->isChecked()) {
        lbBatchQuestion->setText(QStringLiteral("%1 the change: nothing is changed unless they are left out.")
                                     .arg(playersRefuse(p.Refused.size())));
        return;
    }
    const QString value = fromStd(c->Value), field = fromStd(c->Field);
    QString what;
    switch (c->Change) {
        case FieldChange::Kind::Set: what = QStringLiteral("Set %1 to %2").arg(field, value); break;
        case FieldChange::Kind::Add: what = QStringLiteral("Add %1 to %2").arg(value, field); break;
        case FieldChange::Kind::Subtract: what = QStringLiteral("Subtract %1 from %2").arg(value, field); break;
    }
    // The number is that of the players who change, not of those chosen. Passing both strings in
    // one arg call fills the places in a single pass, so a "%1" typed as the value is not taken
    // for a placeholder.
    lbBatchQuestion->setText(QStringLiteral("%1 for %2?").arg(what, players(p.Changed.size())));
    bnBatchYes->setEnabled(true);
}

// Can be called directly as well as by the button, so it repeats the conditions itself: Yes
// enabled, a preview present, no result yet.
void TBatchChangeDialog::bnBatchYesClick() {
    if (!bnBatchYes->isEnabled() || !preview_ || result_) return;
    const std::optional<FieldChange> c = change();
    if (!c) return;
    const std::int32_t shown = session_.CurrentPlayerNo;
    // The question comes before the write, so that No leaves everything as it was. It looks at all
    // the chosen players, including a shown player who would refuse or stay as he is.
    if (session_.PlayerChanged && std::find(players_.begin(), players_.end(), shown) != players_.end() &&
        !askUnsaved_(shown))
        return;
    // Here the box does decide: without its tick, a player who refuses now stops the batch.
    BatchResult r = changePlayers(session_, players_, {*c}, {.DryRun = false, .SkipRefused = ckBatchSkip->isChecked()});
    // result_ stays empty on this path and the controls are untouched, so the user can press Yes
    // again or choose something else.
    if (r.Outcome == BatchOutcome::Failed) {
        showMessage_(QMessageBox::Warning, fromStd(kBatchChangeTitle), fromStd(r.Problem) + QStringLiteral(". Nothing was written."));
        return;
    }
    if (r.Outcome == BatchOutcome::Refused) {
        // A player refuses now who did not when the preview was made (the
        // files changed in between): nothing was written.
        showLines(r, false);
        showMessage_(QMessageBox::Warning, fromStd(kBatchChangeTitle),
                     QStringLiteral("%1 the change. Nothing was written.").arg(playersRefuse(r.Refused.size())));
        updatePreview();
        return;
    }
    // Set before the controls are touched, so from here on a signal from them can no longer
    // replace the result with a preview.
    result_ = std::move(r);
    showLines(*result_, true);
    QString done = QStringLiteral("Changed %1").arg(players(result_->Changed.size()));
    if (!result_->Refused.empty()) done += QStringLiteral("; %1 refused").arg(players(result_->Refused.size()));
    lbBatchCount->setText(done + QStringLiteral("."));
    lbBatchPreview->setText(QStringLiteral("&Result:"));
    lbBatchQuestion->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{cbBatchField, cbBatchKind, edBatchValue, ckBatchSkip})
        w->setEnabled(false);
    // The remaining button is still connected to reject, so exec() returns Rejected even after a
    // successful write. A caller learns of the change through result() or the applied callback,
    // not the return code.
    bnBatchYes->hide();
    bnBatchNo->setText(QStringLiteral("&Close"));
    bnBatchNo->setAccessibleName(QStringLiteral("Close"));
    // Enter may now close the dialog, as there is nothing left to confirm.
    bnBatchNo->setDefault(true);
    bnBatchNo->setFocus();
    // Called last, when the dialog already shows its final state. The callback is optional and
    // gets a reference to the dialog's own result_, which it must copy to keep beyond the dialog's
    // life.
    if (applied_) applied_(*result_);
}

}  // namespace velmora
