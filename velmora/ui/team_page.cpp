#include "ui/team_page.hpp"

#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QKeySequence>
#include <QListWidget>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <optional>
#include <string>

#include "controls/ext_label.hpp"
#include "controls/ext_panel.hpp"
#include "controls/extended_button.hpp"
#include "controls/extended_label.hpp"
#include "model/team_model.hpp"
#include "model/value_text.hpp"
#include "records/text_encoding.hpp"
#include "ui/artwork.hpp"
#include "ui/cell_popup_menu.hpp"
#include "ui/page_controls.hpp"

namespace velmora {

namespace {

// Page frame (pages are 656 x 416).
constexpr QRect kSearchPlace(530, 87, 110, 26);
constexpr QRect kScoutPlace(530, 121, 110, 26);
constexpr QRect kPreviousPlace(16, 372, 160, 26);
constexpr QRect kUpdatePlace(188, 372, 160, 26);
constexpr QRect kNextPlace(360, 372, 160, 26);
// Profile tab: caption labels left of the value column, names above it.
constexpr int kCaptionX = 12, kCaptionW = 80, kRowH = 20, kNamesTop = 12, kNamesPitch = 26;
constexpr int kNameW = 280;
constexpr QRect kUniformBevel(310, 8, 180, 252);
constexpr int kKitPanelX = 340, kKitPanelW = 120, kKitPanelH = 96, kArrowW = 22, kArrowH = 46;
constexpr std::array<int, 2> kKitPanelY = {32, 148};
// Finance tab.
constexpr int kFinanceCaptionX = 8, kFinanceCaptionW = 120, kFinanceTop = kFinanceGridTop, kFinancePitch = kFinanceGridPitch;
constexpr std::array<int, 3> kFinanceColumnX = {132, 250, 368};
constexpr int kFinanceColumnW = 116, kFinanceHeaderY = 10;
constexpr QRect kFinanceResetPlace(132, 244, 234, 22);
// Squad tab.
constexpr QRect kSquadCaption(16, 8, 120, 18), kSquadTotal(180, 8, 46, 18), kSquadList(16, 28, 210, 174);
constexpr QRect kSquadReview(16, 208, 210, 26), kRecruitPlace(238, 100, 24, 30);
constexpr QRect kListCaption(274, 8, 120, 18), kListTotal(438, 8, 46, 18), kShortList(274, 28, 210, 174);
constexpr QRect kListReview(274, 208, 210, 26);

const char* const kProfileCaptions[] = {"Name", "Base", "Stadium"};
const char* const kKitCaptions[] = {"HOME COLOR", "AWAY COLOR"};
const char* const kKitPanelNames[] = {"pnTeamUniform01", "pnTeamUniform02"};
const char* const kKitButtonNames[] = {"bnShirtPrev", "bnShirtNext", "bnTrunkPrev", "bnTrunkNext"};
// The caption label of each Profile cell, by binding row.
const char* const kCellCaptions[] = {"Capacity", "Seating", "Standard", "Blend"};

TExtendedLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption, const QRect& rect,
                          Qt::Alignment align = Qt::AlignLeft) {
    auto* label = place(new TExtendedLabel(parent), name, rect);
    label->setAutoSize(false);
    label->setAlignment(align);
    label->setVAlignment(VerticalAlignment::vaCenter);
    label->setCaption(caption);
    return label;
}

QRect rectOf(const TeamPlace& at) { return QRect(at.X, at.Y, at.W, at.H); }

QColor screenColour(int index) {
    const Rgb rgb = colourRGB(index);
    return QColor(rgb.R, rgb.G, rgb.B);
}

// The kit fields of panel 0 (home) or 1 (away).
FieldAt<std::uint16_t> shirtField(int panel) { return panel == 0 ? TeamField::HomeShirt : TeamField::AwayShirt; }
FieldAt<std::uint16_t> shortsField(int panel) { return panel == 0 ? TeamField::HomeShorts : TeamField::AwayShorts; }

// The list of a squad entry or short-list entry: its player's number in the item.
constexpr int kNumberRole = Qt::UserRole;

// An enabled list has the window colours, a disabled one the button face and grey text.
void enableList(QListWidget* list) {
    list->setEnabled(list->count() > 0);
    QPalette colours = list->palette();
    colours.setColor(QPalette::Disabled, QPalette::Base, colours.color(QPalette::Active, QPalette::Button));
    list->setPalette(colours);
}

}  // namespace

TTeamPage::TTeamPage(Session& session, QWidget* page, TExtLabel* header, QTabWidget* tabs, TCellPopupMenu* menu,
                     int colourDepthClass)
    : QObject(page),
      session_(session),
      header_(header),
      tabs_(tabs),
      popupMenu_(menu),
      colourDepthClass_(colourDepthClass) {
    ask_ = [page] {
        return QMessageBox::question(page->window(), fromStd(kDataChangedTitle),
                                     fromStd(kDataChangedText).replace(QLatin1Char('\r'), QLatin1Char('\n')),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    showFailure_ = [page](const QString& title, const QString& text) {
        QMessageBox::critical(page->window(), title, text);
    };
    conflictAsk_ = [page](const QString& title, const QString& text) {
        return askConflictInBox(page->window(), title, text);
    };
    buildFrame(page);
    // The Profile and Finance tabs each hold a raised panel filling the tab,
    // as the player page's tabs do.
    for (const TeamTab tab : {TeamTab::Profile, TeamTab::Finance}) {
        QWidget* tabPage = tabs->widget(static_cast<int>(tab));
        auto* panel = new TExtPanel(tabPage);
        panel->setObjectName(QStringLiteral("pnTeamData%1").arg(static_cast<int>(tab) + 1, 2, 10, QLatin1Char('0')));
        panel->setBevelOuter(BevelCut::bvRaised);
        auto* layout = new QVBoxLayout(tabPage);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        panels_[static_cast<std::size_t>(tab)] = panel;
    }
    const auto tabArea = [this, tabs](TeamTab tab) -> QWidget* {
        return tab == TeamTab::Squad ? tabs->widget(static_cast<int>(tab)) : panels_[static_cast<std::size_t>(tab)];
    };
    buildProfile(tabArea(TeamTab::Profile));
    buildFinance(tabArea(TeamTab::Finance));
    buildSquad(tabs->widget(static_cast<int>(TeamTab::Squad)));
    for (const TeamBinding& binding : teamBindings()) {
        auto* cell = place(new TValueCellLabel(session_, teamCell(binding), tabArea(binding.Tab)),
                           fromStd(binding.Control), rectOf(binding.At));
        cell->setCell(teamCell(binding));
        if (const auto spoken = spokenNames_.find(cell->objectName()); spoken != spokenNames_.end())
            cell->setAccessibleName(spoken->second);
        cell->setPopupMenu(popupMenu_);
        connect(cell, &TValueCellLabel::changeMarked, this, [this] { setChanged(true); });
        if (binding.Rule == TeamCellRule::Balance) balance_ = cell;
        if (binding.Rule == TeamCellRule::Income || binding.Rule == TeamCellRule::NegatedCost)
            connect(cell, &TValueCellLabel::valueChanged, this, [this] {
                if (balance_ != nullptr) balance_->showValue();
            });
        cells_.push_back(cell);
    }
    // Tab follows each tab's reading order, by rows, left to right.
    QWidget* previous = tabs->tabBar();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        const auto stops = chainTabOrder(tabArea(static_cast<TeamTab>(tab)), previous, false);
        if (!stops.empty()) previous = stops.back();
    }
    // The Profile cells' caption labels, in binding order.
    int row = 0;
    for (TValueCellLabel* cell : cells_) {
        if (row >= static_cast<int>(std::size(kCellCaptions))) break;
        const QRect at = cell->geometry();
        auto* caption = makeCaptionLabel(cell->parentWidget(), QString(), QLatin1String(kCellCaptions[row]),
                                         QRect(kCaptionX, at.y(), kCaptionW, kRowH));
        cell->setCaptionLabel(caption);
        ++row;
    }
    connect(header_, &TGraphicControlExt::mouseDown, this, &TTeamPage::pnTeamHeaderMouseDown);
}

void TTeamPage::setCursorProvider(const CursorProvider& provider) {
    for (TValueCellLabel* cell : cells_) cell->setCursorProvider(provider);
}

void TTeamPage::buildFrame(QWidget* page) {
    bnTeamSearch = makeButton(page, QStringLiteral("bnTeamSearch"), QStringLiteral("&Search..."), kSearchPlace);
    // Alt+K and Ctrl+K: the caption has no letter of its own to underline.
    bnTeamScout = makeButton(page, QStringLiteral("bnTeamScout"), QStringLiteral("Scout..."), kScoutPlace);
    bnTeamScout->setAccessibleDescription(QStringLiteral("Every player in one table (Alt+K)"));
    bnTeamPrevious = makeButton(page, QStringLiteral("bnTeamPrevious"), QStringLiteral("Pre&vious"), kPreviousPlace);
    bnTeamUpdate = makeButton(page, QStringLiteral("bnTeamUpdate"), QStringLiteral("&UPDATE"), kUpdatePlace);
    bnTeamNext = makeButton(page, QStringLiteral("bnTeamNext"), QStringLiteral("&Next"), kNextPlace);
    bnTeamUpdate->setEnabled(false);
    bnTeamSearch->setBitmap(drawButtonPicture(ButtonPicture::Search));
    connect(bnTeamSearch, &TExtendedButton::clicked, this, &TTeamPage::bnTeamSearchClick);
    connect(bnTeamScout, &TExtendedButton::clicked, this, &TTeamPage::bnTeamScoutClick);
    connect(bnTeamPrevious, &TExtendedButton::clicked, this, &TTeamPage::bnTeamPreviousClick);
    connect(bnTeamUpdate, &TExtendedButton::clicked, this, &TTeamPage::bnTeamUpdateClick);
    connect(bnTeamNext, &TExtendedButton::clicked, this, &TTeamPage::bnTeamNextClick);
    // Keys for the frame's buttons while the page is shown.
    addButtonKey(page, QKeySequence::Save, bnTeamUpdate, [this] { bnTeamUpdateClick(); });
    addButtonKey(page, QKeySequence(Qt::Key_PageUp), bnTeamPrevious, [this] { bnTeamPreviousClick(); });
    addButtonKey(page, QKeySequence(Qt::Key_PageDown), bnTeamNext, [this] { bnTeamNextClick(); });
    addButtonKey(page, QKeySequence::Find, bnTeamSearch, [this] { bnTeamSearchClick(); });
    for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_K), QKeySequence(Qt::CTRL | Qt::Key_K)})
        addButtonKey(page, keys, bnTeamScout, [this] { bnTeamScoutClick(); });
}

void TTeamPage::buildProfile(QWidget* tab) {
    std::array<TExtLabel**, 3> values = {&lbTeamNameI, &lbCityNameI, &lbStadiumNameI};
    const char* const names[] = {"lbTeamNameI", "lbCityNameI", "lbStadiumNameI"};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int y = kNamesTop + static_cast<int>(i) * kNamesPitch;
        makeCaptionLabel(tab, QString(), QLatin1String(kProfileCaptions[i]), QRect(kCaptionX, y, kCaptionW, kRowH));
        // The names start with a space and stand against the left edge.
        *values[i] = makeValueLabel(tab, QLatin1String(names[i]), QRect(kCaptionX + kCaptionW + 4, y, kNameW - 84, kRowH), 0);
    }
    auto* bevel = place(new QFrame(tab), QStringLiteral("bvTeamUniform"), kUniformBevel);
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    for (int panel = 0; panel < 2; ++panel) {
        const int y = kKitPanelY[static_cast<std::size_t>(panel)];
        auto* kit = place(new TExtLabel(tab), QLatin1String(kKitPanelNames[panel]),
                          QRect(kKitPanelX, y, kKitPanelW, kKitPanelH));
        kit->setShowAccelChar(false);
        kit->setBorderStyle(LabelBorder::lbsBorder);
        kitPanels_[static_cast<std::size_t>(panel)] = kit;
        connect(kit, &TGraphicControlExt::mouseDown, this,
                [this, panel](Qt::MouseButton, ShiftState state, QPoint pos) { kitPanelMouseDown(panel, state, pos); });
        for (int which = 0; which < 4; ++which) {
            const bool next = which % 2 == 1;
            const bool shirt = which < 2;
            const QRect at(next ? kKitPanelX + kKitPanelW + 4 : kKitPanelX - kArrowW - 4,
                           y + (shirt ? 0 : kKitPanelH - kArrowH), kArrowW, kArrowH);
            auto* arrow = makeButton(tab, QStringLiteral("%1%2").arg(QLatin1String(kKitButtonNames[which])).arg(panel + 1, 2, 10, QLatin1Char('0')),
                                     next ? QStringLiteral(">") : QStringLiteral("<"), at);
            kitButtons_[static_cast<std::size_t>(panel)][static_cast<std::size_t>(which)] = arrow;
            connect(arrow, &TExtendedButton::clicked, this, [this, panel, shirt, next] {
                kitButtonClick(panel, shirt, next ? StepDirection::Next : StepDirection::Previous);
            });
        }
    }
}

void TTeamPage::buildFinance(QWidget* tab) {
    const auto columns = financeColumnCaptions();
    for (std::size_t c = 0; c < columns.size(); ++c)
        makeCaptionLabel(tab, QStringLiteral("lbFinanceCol%1").arg(c + 1, 2, 10, QLatin1Char('0')), fromStd(columns[c]),
                         QRect(kFinanceColumnX[c], kFinanceHeaderY, kFinanceColumnW, kRowH))
            ->setButtonLayout(ButtonLayout::blRight);
    const auto rows = financeRows();
    for (std::size_t r = 0; r <= rows.size(); ++r) {
        const int y = kFinanceTop + static_cast<int>(r) * kFinancePitch;
        const QString caption = r < rows.size() ? fromStd(rows[r].Caption) : fromStd(kCurrentBalanceCaption);
        makeCaptionLabel(tab, QStringLiteral("lbFinanceLine%1").arg(r + 1, 2, 10, QLatin1Char('0')), caption,
                         QRect(kFinanceCaptionX, y, kFinanceCaptionW, kRowH));
        // The value cells are named for a screen reader by their line and
        // column ("Ticket Sales This Month"); the balance by its line.
        if (r == rows.size()) {
            spokenNames_.emplace(QStringLiteral("lbFinance%1").arg(r + 1, 2, 10, QLatin1Char('0')), caption);
            break;
        }
        spokenNames_.emplace(QStringLiteral("lbFinance%1").arg(r + 1, 2, 10, QLatin1Char('0')) + QLatin1String("01"),
                             caption + QLatin1Char(' ') + fromStd(columns[0]));
        for (std::size_t c = 1; c < 3; ++c) {
            // The season's figures are read-only, right-aligned as amounts are.
            TExtLabel* figure = makeValueLabel(
                tab, QStringLiteral("lbFinance%1%2").arg(r + 1, 2, 10, QLatin1Char('0')).arg(c + 1, 2, 10, QLatin1Char('0')),
                QRect(kFinanceColumnX[c], y, kFinanceColumnW, kRowH), 4);
            figure->setButtonLayout(ButtonLayout::blRight);
            seasonCells_[r][c - 1] = figure;
        }
    }
    bnFinanceReset = makeButton(tab, QStringLiteral("bnFinanceReset"), QStringLiteral("&Restore Original"), kFinanceResetPlace);
    connect(bnFinanceReset, &TExtendedButton::clicked, this, &TTeamPage::bnFinanceResetClick);
}

void TTeamPage::buildSquad(QWidget* tab) {
    auto* squadCaption = makeLabel(tab, QStringLiteral("lbTeamSquad"), QStringLiteral("&Player Squad"), kSquadCaption);
    lbTeamSquadTotal = makeLabel(tab, QStringLiteral("lbTeamSquadTotal"), QString(), kSquadTotal, Qt::AlignRight);
    lbxTeamSquad = place(new QListWidget(tab), QStringLiteral("lbxTeamSquad"), kSquadList);
    bnTeamPlayerReview = makeButton(tab, QStringLiteral("bnTeamPlayerReview"), QStringLiteral("Review"), kSquadReview);
    auto* listCaption = makeLabel(tab, QStringLiteral("lbTeamShortList"), QStringLiteral("Short &List"), kListCaption);
    lbTeamListTotal = makeLabel(tab, QStringLiteral("lbTeamListTotal"), QString(), kListTotal, Qt::AlignRight);
    lbxTeamShortList = place(new QListWidget(tab), QStringLiteral("lbxTeamShortList"), kShortList);
    bnTeamListReview = makeButton(tab, QStringLiteral("bnTeamListReview"), QStringLiteral("Review"), kListReview);
    // The recruit button's picture: an arrow from the short list into the squad.
    bnTeamRecruit = makeButton(tab, QStringLiteral("bnTeamRecruit"), QString(), kRecruitPlace);
    bnTeamRecruit->setBitmap(drawButtonPicture(ButtonPicture::Recruit));
    bnTeamRecruit->setHint(QStringLiteral("Recruit"));
    bnTeamRecruit->setAccessibleName(QStringLiteral("Recruit"));
    squadCaption->setFocusControl(lbxTeamSquad);
    listCaption->setFocusControl(lbxTeamShortList);
    for (QListWidget* list : {lbxTeamSquad, lbxTeamShortList}) {
        list->setSortingEnabled(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->installEventFilter(this);
    }
    connect(bnTeamPlayerReview, &TExtendedButton::clicked, this, &TTeamPage::bnTeamPlayerReviewClick);
    connect(bnTeamListReview, &TExtendedButton::clicked, this, &TTeamPage::bnTeamListReviewClick);
    connect(bnTeamRecruit, &TExtendedButton::clicked, this, &TTeamPage::bnTeamRecruitClick);
    connect(lbxTeamSquad, &QListWidget::itemDoubleClicked, this, &TTeamPage::bnTeamPlayerReviewClick);
    connect(lbxTeamShortList, &QListWidget::itemDoubleClicked, this, &TTeamPage::bnTeamListReviewClick);
}

bool TTeamPage::eventFilter(QObject* watched, QEvent* event) {
    // While a list has the focus its Review button answers Enter and is bold.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        TExtendedButton* review = watched == lbxTeamSquad      ? bnTeamPlayerReview
                                  : watched == lbxTeamShortList ? bnTeamListReview
                                                                : nullptr;
        if (review != nullptr) {
            const bool in = event->type() == QEvent::FocusIn;
            review->setDefault(in);
            QFont font = review->font();
            font.setBold(in);
            review->setFont(font);
        }
    } else if (event->type() == QEvent::KeyPress && (watched == lbxTeamSquad || watched == lbxTeamShortList)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            review(static_cast<QListWidget*>(watched));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

TValueCellLabel* TTeamPage::cell(std::string_view control) const {
    for (TValueCellLabel* c : cells_)
        if (c->objectName() == fromStd(control)) return c;
    return nullptr;
}

TExtLabel* TTeamPage::seasonCell(int row, int column) const {
    return seasonCells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

TExtendedButton* TTeamPage::kitButton(int panel, int which) const {
    return kitButtons_[static_cast<std::size_t>(panel)][static_cast<std::size_t>(which)];
}

// ---------------------------------------------------------------------------

void TTeamPage::showTeam() {
    TTeamRecord& team = session_.CurrentTeam;
    normaliseTeam(team);
    header_->setCaption(fromRecordText(team.TeamName));
    lbTeamNameI->setCaption(QLatin1Char(' ') + fromRecordText(team.FullName));
    lbCityNameI->setCaption(QLatin1Char(' ') + fromRecordText(team.City));
    lbStadiumNameI->setCaption(QLatin1Char(' ') + fromRecordText(team.Stadium));
    for (TValueCellLabel* cell : cells_) cell->showValue();
    showKit(0);
    showKit(1);
    showFinances();
    showLists();
    setChanged(false);
    bnTeamPrevious->setEnabled(session_.CurrentTeamNo > 1);
    bnTeamNext->setEnabled(session_.CurrentTeamNo < static_cast<std::int32_t>(session_.TeamIndex.size()));
}

bool TTeamPage::loadTeam(std::int32_t number) {
    if (!session_.loadTeam(number)) return false;
    showTeam();
    return true;
}

void TTeamPage::showKit(int panel) {
    const TeamData& data = session_.CurrentTeam.Data;
    const int shirt = colourIndex(get(data, shirtField(panel)));
    const int shorts = colourIndex(get(data, shortsField(panel)));
    TExtLabel* kit = kitPanels_[static_cast<std::size_t>(panel)];
    if (colourDepthClass_ < 2) {
        kit->setCaption(fromStd(kitText(shirt, shorts)));
        kit->setBackgroundColor(QPalette::Button);
        kit->setFontColor(QPalette::ButtonText);
        kit->setCaptionOutline(QColor());
    } else {
        kit->setCaption(QLatin1String(kKitCaptions[panel]));
        kit->setBackground(LabelBackground::bgsSolid);
        kit->setBackgroundColor(screenColour(shorts));
        kit->setFontColor(screenColour(shirt));
        // Outlined in black or white, whichever stands out from the shirt's
        // colour: a caption in the shirt's colour on shorts of the same
        // colour (yellow on yellow) would otherwise vanish.
        kit->setCaptionOutline(qGray(screenColour(shirt).rgb()) >= 128 ? QColor(Qt::black) : QColor(Qt::white));
    }
    kit->setToolTip(fromStd(kitHint(shirt, shorts)));
}

void TTeamPage::showFinances() {
    for (TValueCellLabel* cell : cells_)
        if (cell->cell().Variant == CellVariant::Balance || cell->cell().Text == TextRule::Pounds) cell->showValue();
    const auto rows = financeRows();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        seasonCells_[r][0]->setCaption(
            fromRecordText(poundsText(shownFinance(session_.CurrentTeam.Data, FinanceColumn::ThisSeason, rows[r].Item))));
        seasonCells_[r][1]->setCaption(
            fromRecordText(poundsText(shownFinance(session_.CurrentTeam.Data, FinanceColumn::LastSeason, rows[r].Item))));
    }
}

void TTeamPage::fillList(QListWidget* list, const std::vector<std::uint16_t>& entries, bool stopAtUnreadable) {
    list->clear();
    for (const std::uint16_t entry : entries) {
        std::optional<PlayerNames> names;
        if (entry < session_.PlayerIndex.size()) {
            try {
                names = session_.Files.readPlayerNames(session_.PlayerIndex[entry]);
            } catch (const RecordIoError&) {
                names.reset();
            }
        }
        if (!names) {
            if (stopAtUnreadable) break;
            continue;
        }
        auto* item = new QListWidgetItem(
            fromRecordText(formatName(names->FirstName, names->Surname, session_.Settings.FormatName)));
        item->setData(kNumberRole, static_cast<int>(entry) + 1);
        list->addItem(item);
    }
    if (list->count() > 0) list->setCurrentRow(0);
    enableList(list);
}

void TTeamPage::showLists() {
    fillList(lbxTeamSquad, squadEntries(session_.CurrentTeam), false);
    bnTeamPlayerReview->setEnabled(lbxTeamSquad->count() > 0);
    fillList(lbxTeamShortList, shortListEntries(session_.CurrentTeam), true);
    bnTeamListReview->setEnabled(lbxTeamShortList->count() > 0);
    const bool writable = session_.readOnlyReason().empty();
    bnTeamRecruit->setEnabled(
        writable && recruitmentOffered(static_cast<std::size_t>(lbxTeamShortList->count()), session_.CurrentTeam));
    bnTeamRecruit->setHint(writable ? QStringLiteral("Recruit") : fromStd(session_.readOnlyText()));
    lbTeamSquadTotal->setCaption(QString::number(lbxTeamSquad->count()));
    lbTeamListTotal->setCaption(QString::number(lbxTeamShortList->count()));
}

void TTeamPage::setChanged(bool changed) {
    session_.TeamChanged = changed;
    // A slot open read-only keeps UPDATE disabled, with the reason as its hint.
    const bool writable = session_.readOnlyReason().empty();
    bnTeamUpdate->setEnabled(changed && writable);
    bnTeamUpdate->setToolTip(writable ? QString() : fromStd(session_.readOnlyText()));
    emit changedShown(changed);
}

// ---------------------------------------------------------------------------

bool TTeamPage::askFirst() { return session_.confirmUnsaved(Editor::Team, ask_) != UnsavedOutcome::SaveFailed; }

void TTeamPage::bnTeamPreviousClick() {
    askFirst();
    if (session_.CurrentTeamNo > 1) loadTeam(session_.CurrentTeamNo - 1);
}

void TTeamPage::bnTeamNextClick() {
    askFirst();
    if (session_.CurrentTeamNo < static_cast<std::int32_t>(session_.TeamIndex.size()))
        loadTeam(session_.CurrentTeamNo + 1);
}

void TTeamPage::bnTeamUpdateClick() {
    if (session_.saveTeam()) {
        setChanged(false);
        return;
    }
    // Another program changed the team since it was shown: the user
    // chooses whose record stands.
    if (session_.LastWriteConflict && conflictAsk_) {
        const QString text = fromStd(changedElsewhereText("%1")).arg(fromRecordText(session_.CurrentTeam.FullName));
        switch (conflictAsk_(QStringLiteral("Save Team"), text)) {
            case ConflictAnswer::Cancel: return;
            case ConflictAnswer::Reload:
                if (loadTeam(session_.CurrentTeamNo)) return;
                break;
            case ConflictAnswer::Overwrite:
                if (session_.overwriteTeam()) {
                    setChanged(false);
                    return;
                }
                break;
        }
    }
    // The changes stay on screen and UPDATE stays enabled, so the user can retry.
    showFailure_(QStringLiteral("Save Team"),
                 QStringLiteral("The team could not be saved.\n") + fromStd(session_.LastWriteError));
}

void TTeamPage::bnTeamSearchClick() {
    askFirst();
    if (searchShown_) searchShown_();
}

void TTeamPage::bnTeamScoutClick() {
    askFirst();
    if (scoutShown_) scoutShown_();
}

void TTeamPage::bnFinanceResetClick() {
    restoreBlock(session_, RestoreBlock::Finances);
    showFinances();
}

void TTeamPage::kitButtonClick(int panel, bool shirt, StepDirection direction) {
    const FieldAt<std::uint16_t> field = shirt ? shirtField(panel) : shortsField(panel);
    const auto stepped = stepColour(get(session_.CurrentTeam.Data, field), direction);
    if (!stepped) return;
    set(session_.CurrentTeam.Data, field, *stepped);
    showKit(panel);
    setChanged(true);
}

void TTeamPage::kitPanelMouseDown(int panel, ShiftState state, QPoint /*pos*/) {
    const RestoreBlock block = panel == 0 ? RestoreBlock::HomeKit : RestoreBlock::AwayKit;
    const RestoreOnlyAction action = pressRestoreOnly(session_, block, Gesture{state, CellHalf::Increase});
    if (action == RestoreOnlyAction::Restore) {
        showKit(panel);
    } else if (action == RestoreOnlyAction::Popup) {
        TExtLabel* kit = kitPanels_[static_cast<std::size_t>(panel)];
        popupMenu_->preparePopup(kRestoreOnlyPopup,
                                 PopupTarget{[this, panel](Qt::MouseButton, ShiftState s, QPoint p) {
                                                 kitPanelMouseDown(panel, s, p);
                                             },
                                             kit});
        popupMenu_->popup(QCursor::pos());
    }
}

void TTeamPage::pnTeamHeaderMouseDown(Qt::MouseButton /*button*/, ShiftState state, QPoint /*pos*/) {
    if (!isRestoreAllGesture(state) || session_.CurrentTeamNo < 1) return;
    restoreWholeTeam(session_);
    showTeam();
}

void TTeamPage::review(QListWidget* list) {
    if (list->count() == 0) return;
    session_.confirmUnsaved(Editor::Team, ask_);
    QListWidgetItem* item = list->currentItem();
    if (item == nullptr) return;
    const int number = item->data(kNumberRole).toInt();
    // The team question was asked above; the session's review asks nothing more.
    if (!session_.reviewPlayer(number, ConfirmUnsavedAsk{})) return;
    if (playerShown_) playerShown_();
}

void TTeamPage::bnTeamPlayerReviewClick() { review(lbxTeamSquad); }
void TTeamPage::bnTeamListReviewClick() { review(lbxTeamShortList); }

void TTeamPage::bnTeamRecruitClick() {
    QListWidgetItem* item = lbxTeamShortList->currentItem();
    if (item == nullptr) return;
    const int number = item->data(kNumberRole).toInt();
    // The team is read again when the recruitment ends: its unsaved changes
    // are offered for saving first.
    askFirst();
    if (recruitShown_) recruitShown_(number);
}

}  // namespace velmora
