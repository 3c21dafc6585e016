#pragma once
// The Change dialog: one change to many players at once. Given the players
// (their record numbers), it offers a field of `set` (the fields `player
// set --list` names), the kind of change (set to, add, subtract) and the
// value; shows how many players it acts on and, checked through a dry run
// of the batch as the choice changes, the first changes and every player
// who refuses with the reason. Yes applies the batch (model/batch_change.hpp),
// all players or none, and the dialog then shows what was changed and what
// was refused.

#include <QDialog>
#include <QMessageBox>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/batch_change.hpp"
#include "model/session.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace velmora {

inline constexpr std::string_view kBatchChangeTitle = "Change Players";

class TBatchChangeDialog : public QDialog {
    Q_OBJECT
public:
    using MessageShower = std::function<void(QMessageBox::Icon icon, const QString& title, const QString& text)>;
    // The question before a batch that would drop unsaved changes: the
    // session's shown player (`player`) is one of the batch and has unsaved
    // changes on the player page. True goes on (the changes are dropped, the
    // player read again once the batch is written); false writes nothing.
    using UnsavedAsker = std::function<bool(std::int32_t player)>;

    // The session outlives the dialog.
    TBatchChangeDialog(Session& session, std::vector<std::int32_t> players, QWidget* parent = nullptr);

    // --- seams ------------------------------------------------------------
    // The defaults are real message boxes over the dialog.
    void setMessageShower(MessageShower shower) { showMessage_ = std::move(shower); }
    void setUnsavedAsker(UnsavedAsker asker) { askUnsaved_ = std::move(asker); }
    // Called once the batch has written (the caller refreshes its table and
    // the player page).
    void setApplied(std::function<void(const BatchResult&)> applied) { applied_ = std::move(applied); }

    // --- operations -------------------------------------------------------
    // The change the controls describe (none while the value is empty).
    [[nodiscard]] std::optional<FieldChange> change() const;
    // Checks the change on every player (a dry run) and shows the preview.
    void updatePreview();
    // Yes: asks about unsaved changes where needed, then applies the batch
    // and shows its result.
    void bnBatchYesClick();
    // The result of the last Yes (none before).
    [[nodiscard]] const std::optional<BatchResult>& result() const { return result_; }

    // --- controls, for the window's tests ---------------------------------
    [[nodiscard]] QComboBox* fieldChoice() const { return cbBatchField; }
    [[nodiscard]] QComboBox* kindChoice() const { return cbBatchKind; }
    [[nodiscard]] QLineEdit* valueEdit() const { return edBatchValue; }
    [[nodiscard]] QLabel* rangeLabel() const { return lbBatchRange; }
    [[nodiscard]] QLabel* countLabel() const { return lbBatchCount; }
    [[nodiscard]] QListWidget* previewList() const { return lvBatchPreview; }
    [[nodiscard]] QCheckBox* skipRefusedBox() const { return ckBatchSkip; }
    [[nodiscard]] QLabel* questionLabel() const { return lbBatchQuestion; }
    [[nodiscard]] QPushButton* yesButton() const { return bnBatchYes; }
    [[nodiscard]] QPushButton* noButton() const { return bnBatchNo; }

private:
    void fieldChanged();
    // "12 Ashcombe, Tom" as the lists name a player.
    [[nodiscard]] QString playerText(std::int32_t number);
    void showLines(const BatchResult& checked, bool written);

    Session& session_;
    std::vector<std::int32_t> players_;
    std::vector<SettableField> fields_;
    std::optional<BatchResult> preview_;
    std::optional<BatchResult> result_;
    MessageShower showMessage_;
    UnsavedAsker askUnsaved_;
    std::function<void(const BatchResult&)> applied_;

    QComboBox* cbBatchField = nullptr;
    QComboBox* cbBatchKind = nullptr;
    QLineEdit* edBatchValue = nullptr;
    QLabel* lbBatchRange = nullptr;
    QLabel* lbBatchCount = nullptr;
    QLabel* lbBatchPreview = nullptr;
    QListWidget* lvBatchPreview = nullptr;
    QCheckBox* ckBatchSkip = nullptr;
    QLabel* lbBatchQuestion = nullptr;
    QPushButton* bnBatchYes = nullptr;
    QPushButton* bnBatchNo = nullptr;
};

}  // namespace velmora
