#include "scan_window.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/config_block.hpp"
#include "core/scan_entry.hpp"
#include "core/value_table.hpp"
#include "value_table_view.hpp"

namespace tarnique {

namespace {

struct ConditionItem {
    const char* text;
    NextCondition condition;
};
constexpr ConditionItem kConditions[] = {
    {"Equal to the value", NextCondition::Equal}, {"Changed", NextCondition::Changed},
    {"Unchanged", NextCondition::Unchanged},      {"Increased", NextCondition::Increased},
    {"Decreased", NextCondition::Decreased},
};

}  // namespace

ScanWindow::ScanWindow(ProcessServices& services, std::uint32_t processId, bool pausesWhenInactive, QWidget* owner)
    : QDialog(owner), scanner_(services), processId_(processId), pausesWhenInactive_(pausesWhenInactive) {
    setWindowTitle(QStringLiteral("Find a value"));
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);

    value_ = new QLineEdit(this);
    value_->setObjectName(QStringLiteral("edValue"));
    value_->setMaxLength(11);
    type_ = new QComboBox(this);
    type_->setObjectName(QStringLiteral("cbType"));
    for (std::uint8_t code = 1; code <= 6; ++code) {
        const QString range = QString::fromStdString(rangeTextOf(code));
        type_->addItem(code == 6 ? range + QStringLiteral(" float") : range, code);
    }
    type_->setCurrentIndex(4);
    unaligned_ = new QCheckBox(QStringLiteral("&Unaligned"), this);
    unaligned_->setObjectName(QStringLiteral("ckUnaligned"));
    first_ = new QPushButton(QStringLiteral("&First scan"), this);
    first_->setObjectName(QStringLiteral("bnFirst"));
    condition_ = new QComboBox(this);
    condition_->setObjectName(QStringLiteral("cbCondition"));
    for (const ConditionItem& c : kConditions) condition_->addItem(QString::fromLatin1(c.text), static_cast<int>(c.condition));
    next_ = new QPushButton(QStringLiteral("&Next scan"), this);
    next_->setObjectName(QStringLiteral("bnNext"));
    next_->setEnabled(false);
    count_ = new QLabel(QStringLiteral("No scan yet"), this);
    count_->setObjectName(QStringLiteral("lbCount"));

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lbxCandidates"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("Address"), QStringLiteral("Value")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->resizeSection(0, 130);
    dressAsValueTable(*list_);

    write_ = new QPushButton(QStringLiteral("&Write value"), this);
    write_->setObjectName(QStringLiteral("bnWrite"));
    description_ = new QLineEdit(this);
    description_->setObjectName(QStringLiteral("edDescription"));
    description_->setMaxLength(static_cast<int>(field::kDescriptionSize));
    description_->setPlaceholderText(QStringLiteral("Description"));
    add_ = new QPushButton(QStringLiteral("&Add to definition…"), this);
    add_->setObjectName(QStringLiteral("bnAdd"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("lbStatus"));
    status_->setWordWrap(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Value:"), this), 0, 0);
    grid->addWidget(value_, 0, 1);
    grid->addWidget(type_, 0, 2);
    grid->addWidget(unaligned_, 0, 3);
    grid->addWidget(first_, 1, 0, 1, 2);
    grid->addWidget(condition_, 1, 2);
    grid->addWidget(next_, 1, 3);
    grid->addWidget(count_, 2, 0, 1, 4);
    grid->addWidget(list_, 3, 0, 1, 4);
    grid->addWidget(write_, 4, 0, 1, 2);
    grid->addWidget(description_, 4, 2);
    grid->addWidget(add_, 4, 3);
    grid->addWidget(status_, 5, 0, 1, 4);
    resize(420, 360);

    chooseDefinition_ = [](QWidget* dialogOwner) {
        return QFileDialog::getSaveFileName(dialogOwner, QStringLiteral("Definition to add to"), QString(),
                                            QStringLiteral("Definitions (*.def);;All files (*)"), nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    timer_.setInterval(kRefreshPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &ScanWindow::refresh);
    connect(first_, &QPushButton::clicked, this, &ScanWindow::firstScan);
    connect(next_, &QPushButton::clicked, this, &ScanWindow::nextScan);
    connect(write_, &QPushButton::clicked, this, &ScanWindow::writeChosen);
    connect(add_, &QPushButton::clicked, this, &ScanWindow::addChosen);
    if (processId_ == 0) {
        first_->setEnabled(false);
        status_->setText(QStringLiteral("Choose the game's process with OPEN first."));
    }
}

bool ScanWindow::event(QEvent* event) {
    // The value table's refresh rule: at once and every 700 ms while active,
    // and while inactive too unless the block pauses it.
    if (event->type() == QEvent::WindowActivate) {
        refresh();
        timer_.start();
    } else if (event->type() == QEvent::WindowDeactivate && pausesWhenInactive_) {
        timer_.stop();
    }
    return QDialog::event(event);
}

void ScanWindow::hideEvent(QHideEvent* event) {
    timer_.stop();
    QDialog::hideEvent(event);
}

void ScanWindow::firstScan() {
    Scan scan;
    const auto code = static_cast<std::uint8_t>(type_->currentData().toInt());
    const ScanOutcome outcome =
        scanner_.firstScan(processId_, code, unaligned_->isChecked(), value_->text().toStdString(), scan);
    if (outcome.status == ScanStatus::Done) scan_ = std::move(scan);
    showOutcome(outcome);
}

void ScanWindow::nextScan() {
    if (!scan_) return;
    const auto condition = static_cast<NextCondition>(condition_->currentData().toInt());
    const std::string value = condition == NextCondition::Equal ? value_->text().toStdString() : std::string();
    showOutcome(scanner_.nextScan(*scan_, condition, value));
}

void ScanWindow::showOutcome(const ScanOutcome& outcome) {
    next_->setEnabled(scan_.has_value());
    if (outcome.status != ScanStatus::Done) {
        status_->setText(QString::fromStdString(outcome.problem));
        return;
    }
    const CandidateSet& set = scan_->candidates;
    count_->setText(QString::fromStdString(candidateCount(set.count())));
    QString note = QStringLiteral("Read %1 MiB; the candidates take %2 bytes.")
                       .arg(static_cast<double>(outcome.report.bytesRead) / 1048576.0, 0, 'f', 1)
                       .arg(set.storageBytes());
    if (outcome.report.failedRanges != 0) {
        note += QStringLiteral(" %1 stretches vanished or could not be read and were skipped.")
                    .arg(outcome.report.failedRanges);
    }
    status_->setText(note);
    showCandidates(set.first(kMostShown));
}

void ScanWindow::showCandidates(const std::vector<Candidate>& list) {
    const std::optional<std::uint64_t> chosen = chosenAddress();
    const std::uint8_t code = scan_->candidates.typeCode();
    // Rows are kept while the addresses stay, so the choice does too.
    const bool sameRows = list_->topLevelItemCount() == static_cast<int>(list.size());
    if (!sameRows) list_->clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const QString address = QString::fromStdString(hexAddress(list[i].address));
        const QString value = QString::fromStdString(formatValue(code, list[i].raw));
        QTreeWidgetItem* item = sameRows ? list_->topLevelItem(static_cast<int>(i)) : nullptr;
        if (item == nullptr || item->text(0) != address) {
            if (item == nullptr) item = new QTreeWidgetItem(list_);
            item->setText(0, address);
            item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(list[i].address));
        }
        if (item->text(1) != value) item->setText(1, value);
        if (!sameRows && chosen && *chosen == list[i].address) item->setSelected(true);
    }
}

void ScanWindow::refresh() {
    if (!scan_) return;
    std::string problem;
    const auto values = scanner_.currentValues(*scan_, kMostShown, problem);
    if (!values) {
        status_->setText(QString::fromStdString(problem));
        return;
    }
    showCandidates(*values);
}

std::optional<std::uint64_t> ScanWindow::chosenAddress() const {
    const QList<QTreeWidgetItem*> chosen = list_->selectedItems();
    if (chosen.isEmpty()) return std::nullopt;
    return chosen.front()->data(0, Qt::UserRole).toULongLong();
}

void ScanWindow::writeChosen() {
    const auto address = chosenAddress();
    if (!scan_ || !address) {
        status_->setText(QStringLiteral("Choose a candidate in the list first."));
        return;
    }
    const std::string problem = scanner_.writeOnce(*scan_, *address, value_->text().toStdString());
    status_->setText(problem.empty() ? QStringLiteral("Written at %1.").arg(QString::fromStdString(hexAddress(*address)))
                                     : QString::fromStdString(problem));
    refresh();
}

void ScanWindow::addChosen() {
    const auto address = chosenAddress();
    if (!scan_ || !address) {
        status_->setText(QStringLiteral("Choose a candidate in the list first."));
        return;
    }
    const QString path = chooseDefinition_(this);
    if (path.isEmpty()) return;
    // The type's word in a definition; the float's range text is shared.
    const std::uint8_t code = scan_->candidates.typeCode();
    const std::string typeWord = code == 6 ? "float" : rangeTextOf(code);
    const EntryAddition added = addEntryToDefinition(path.toStdString(), scan_->candidates, *address,
                                                     description_->text().toLatin1().toStdString(), typeWord);
    status_->setText(added.problem.empty()
                         ? QStringLiteral("Added to %1: %2").arg(path, QString::fromStdString(added.line).trimmed())
                         : QString::fromStdString(added.problem));
}

}  // namespace tarnique
