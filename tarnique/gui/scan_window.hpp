#pragma once
// The Find window: finds where the chosen process keeps a number. The user
// types the number and picks its type, starts with First scan, and narrows
// the candidates with Next scan (equal to the typed number, changed,
// unchanged, increased, decreased). The list shows the first candidates
// with their current values, refreshed like the value table. A chosen
// candidate can be written once with the typed number, or added with a
// description to a definition file that `pack` makes a block of. All the
// work is the scanner's in the core; this window turns clicks into its calls.

#include <QDialog>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "core/memory_scan.hpp"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tarnique {

class ScanWindow : public QDialog {
    Q_OBJECT
public:
    // Asks for the definition file to add to: its path, or empty if cancelled.
    using DefinitionChooser = std::function<QString(QWidget* owner)>;

    // The candidates the list shows at most.
    static constexpr std::size_t kMostShown = 100;

    ScanWindow(ProcessServices& services, std::uint32_t processId, bool pausesWhenInactive, QWidget* owner);

    void setDefinitionChooser(DefinitionChooser chooser) { chooseDefinition_ = std::move(chooser); }

    [[nodiscard]] QLineEdit* valueBox() const { return value_; }
    [[nodiscard]] QComboBox* typeBox() const { return type_; }
    [[nodiscard]] QCheckBox* unalignedBox() const { return unaligned_; }
    [[nodiscard]] QPushButton* firstButton() const { return first_; }
    [[nodiscard]] QComboBox* conditionBox() const { return condition_; }
    [[nodiscard]] QPushButton* nextButton() const { return next_; }
    [[nodiscard]] QLabel* countLabel() const { return count_; }
    [[nodiscard]] QTreeWidget* candidateList() const { return list_; }
    [[nodiscard]] QLabel* statusLabel() const { return status_; }
    [[nodiscard]] QPushButton* writeButton() const { return write_; }
    [[nodiscard]] QLineEdit* descriptionBox() const { return description_; }
    [[nodiscard]] QPushButton* addButton() const { return add_; }
    [[nodiscard]] QTimer& refreshTimer() { return timer_; }

protected:
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void firstScan();
    void nextScan();
    void writeChosen();
    void addChosen();
    void refresh();
    void showOutcome(const ScanOutcome& outcome);
    void showCandidates(const std::vector<Candidate>& list);
    [[nodiscard]] std::optional<std::uint64_t> chosenAddress() const;

    MemoryScanner scanner_;
    std::uint32_t processId_;
    bool pausesWhenInactive_;
    std::optional<Scan> scan_;
    QTimer timer_;
    DefinitionChooser chooseDefinition_;

    QLineEdit* value_;
    QComboBox* type_;
    QCheckBox* unaligned_;
    QPushButton* first_;
    QComboBox* condition_;
    QPushButton* next_;
    QLabel* count_;
    QTreeWidget* list_;
    QLabel* status_;
    QPushButton* write_;
    QLineEdit* description_;
    QPushButton* add_;
};

}  // namespace tarnique
