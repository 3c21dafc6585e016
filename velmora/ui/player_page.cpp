#include "ui/player_page.hpp"

#include <QGroupBox>
#include <QProgressBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/ext_label.hpp"
#include "controls/ext_panel.hpp"
#include "controls/extended_button.hpp"
#include "model/player_model.hpp"
#include "records/positions.hpp"
#include "controls/checked_list_box.hpp"
#include "ui/cell_popup_menu.hpp"
#include "ui/page_controls.hpp"
#include "ui/player_bindings.hpp"

namespace velmora {

namespace {

// Places on the page (656 x 416) and on the Profile tab's panel.
constexpr QRect kSearchPlace(530, 87, 110, 30);
constexpr QRect kTeamPlace(530, 128, 110, 30);
constexpr QRect kPreviousPlace(16, 372, 160, 26);
constexpr QRect kUpdatePlace(188, 372, 160, 26);
constexpr QRect kNextPlace(360, 372, 160, 26);
constexpr int kCaptionLeft = 8;
constexpr int kCaptionWidth = 110;
constexpr int kValueLeft = 122;
constexpr int kRowHeight = 22;
constexpr int kWideValue = 366;
constexpr QRect kSkillResetPlace(8, 226, 150, 26);
constexpr QRect kBonusListPlace(kValueLeft, 60, kWideValue, 84);
constexpr QRect kClauseListPlace(kValueLeft, 150, kWideValue, 84);
constexpr QRect kOfferPlace(8, 240, 200, 22);
constexpr QRect kPositionListPlace(kValueLeft, 138, 180, 124);
constexpr QRect kSideListPlace(kValueLeft + 186, 138, 180, 54);

constexpr std::array<std::string_view, 7> kPositionItems{"Goalkeeper", "Sweeper",    "Defender", "Anchor",
                                                        "Midfielder", "Support", "Attacker"};
constexpr std::array<std::string_view, 3> kSideItems{"Left Sided", "Right Sided", "Central"};
// The position flags in the codec's order: the items of both lists.
constexpr std::array<bool TPositionFlags::*, 10> kPositionFlags{
    &TPositionFlags::Goalkeeper, &TPositionFlags::Sweeper,    &TPositionFlags::Defender,  &TPositionFlags::Anchor,
    &TPositionFlags::Midfielder, &TPositionFlags::Support,    &TPositionFlags::Attacker,  &TPositionFlags::LeftSide,
    &TPositionFlags::RightSide,  &TPositionFlags::CentralSide};

QRect rectOf(const PlaceRect& at) { return QRect(at.X, at.Y, at.Width, at.Height); }

}  // namespace

TPlayerPage::TPlayerPage(Session& session, QWidget* page, TExtLabel* header, QTabWidget* tabs, TCellPopupMenu* menu,
                         CursorProvider cursors, QObject* parent)
    : QObject(parent), session_(session), header_(header), tabs_(tabs), menu_(menu), cursors_(std::move(cursors)) {
    showMessage_ = [page](QMessageBox::Icon icon, const QString& title, const QString& text) {
        QMessageBox box(icon, title, text, QMessageBox::Ok, page);
        box.exec();
    };
    ask_ = [page] {
        return QMessageBox::question(page, fromStd(kDataChangedTitle), messageText(kDataChangedText),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    buildFrame(page);
    buildProfile(panels_[0]);
    buildSkill(panels_[1]);
    buildContract(panels_[2]);
    buildTransfer(panels_[3]);
    buildMiscellaneous(tabs_->widget(static_cast<int>(PlayerTab::Miscellaneous)));
    buildCells();
}

void TPlayerPage::buildFrame(QWidget* page) {
    // The first five tabs each hold a raised panel filling the tab.
    for (int i = 0; i < static_cast<int>(panels_.size()); ++i) {
        QWidget* tab = tabs_->widget(i);
        auto* panel = new TExtPanel(tab);
        panel->setObjectName(QStringLiteral("pnPlayerData%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        panel->setBevelOuter(BevelCut::bvRaised);
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        panels_[static_cast<std::size_t>(i)] = panel;
    }
    bnPlayerSearch = makeButton(page, "bnPlayerSearch", QStringLiteral("&Search..."), kSearchPlace);
    bnPlayerTeam = makeButton(page, "bnPlayerTeam", QStringLiteral("&Team..."), kTeamPlace);
    bnPlayerPrevious = makeButton(page, "bnPlayerPrevious", QStringLiteral("Pre&vious"), kPreviousPlace);
    bnPlayerUpdate = makeButton(page, "bnPlayerUpdate", QStringLiteral("&UPDATE"), kUpdatePlace);
    bnPlayerNext = makeButton(page, "bnPlayerNext", QStringLiteral("&Next"), kNextPlace);
    bnPlayerUpdate->setEnabled(false);
    // The header's hidden gesture: a double click with Ctrl, Alt and Shift
    // brings back the whole player as read.
    connect(header_, &TGraphicControlExt::mouseDown, this, [this](Qt::MouseButton, ShiftState state, QPoint) {
        if (!isRestoreAllGesture(state) || session_.CurrentPlayerNo < 1) return;
        restoreWholePlayer(session_);
        showPlayer();
    });
    connect(bnPlayerSearch, &TExtendedButton::clicked, this, &TPlayerPage::bnPlayerSearchClick);
    connect(bnPlayerTeam, &TExtendedButton::clicked, this, &TPlayerPage::bnPlayerTeamClick);
    connect(bnPlayerPrevious, &TExtendedButton::clicked, this, &TPlayerPage::bnPlayerPreviousClick);
    connect(bnPlayerUpdate, &TExtendedButton::clicked, this, &TPlayerPage::bnPlayerUpdateClick);
    connect(bnPlayerNext, &TExtendedButton::clicked, this, &TPlayerPage::bnPlayerNextClick);
}

TExtLabel* TPlayerPage::captionLabel(QWidget* parent, const char* name, const QString& caption, int top) {
    // Read-only, on the button-highlight colour with a border; a caption cut
    // short ends in "..." and is given whole as the hint.
    auto* label = place(new TExtLabel(parent), name, QRect(kCaptionLeft, top, kCaptionWidth, kRowHeight));
    label->setCaption(caption);
    label->setBackgroundColor(QPalette::Light);
    label->setBorderStyle(LabelBorder::lbsBorder);
    label->setButtonLayout(ButtonLayout::blLeft);
    label->setMargin(4);
    label->setEndEllipsis(true);
    label->setExpandHint(true);
    captionLabels_.emplace(name, label);
    return label;
}

TExtLabel* TPlayerPage::valueLabel(QWidget* parent, const char* name, int top, int width) {
    auto* label = place(new TExtLabel(parent), name, QRect(kValueLeft, top, width, kRowHeight));
    label->setShowAccelChar(false);
    label->setBackgroundColor(QPalette::Light);
    label->setBorderStyle(LabelBorder::lbsBorder);
    label->setButtonLayout(ButtonLayout::blLeft);
    label->setEndEllipsis(true);
    return label;
}

void TPlayerPage::buildProfile(QWidget* panel) {
    captionLabel(panel, "lbPlayerNameL", QStringLiteral("Full Name"), 8);
    lbPlayerNameI = valueLabel(panel, "lbPlayerNameI", 8, kWideValue);
    captionLabel(panel, "lbPlayerNationL", QStringLiteral("Nationality"), 34);
    lbPlayerNationI = valueLabel(panel, "lbPlayerNationI", 34, kWideValue);
    captionLabel(panel, "lbPlayerTeamL", QStringLiteral("Club/Team"), 60);
    lbPlayerTeamI = valueLabel(panel, "lbPlayerTeamI", 60, kWideValue);
    captionLabel(panel, "lbPlayerBirthdateL", QStringLiteral("Birthdate"), 86);
    captionLabel(panel, "lbPlayerAgeL", QStringLiteral("Age"), 112);
    lbPlayerAgeI = valueLabel(panel, "lbPlayerAgeI", 112, 60);
    // The position text beside the age, the two lists below.
    lbPlayerPositionI = valueLabel(panel, "lbPlayerPositionI", 112, kWideValue - 64);
    lbPlayerPositionI->move(kValueLeft + 64, 112);
    lbxPlayerPosition = checkList(panel, "lbxPlayerPosition", kPositionListPlace, kPositionItems,
                                  RestoreBlock::Positions, &TPlayerPage::showPositions);
    lbxPlayerSide = checkList(panel, "lbxPlayerSide", kSideListPlace, kSideItems, RestoreBlock::Positions,
                              &TPlayerPage::showPositions);
    // A toggled mark changes one flag; the codec then decides the flags
    // kept, and all marks show its result.
    for (const auto& entry : {std::pair{lbxPlayerPosition, std::size_t{0}},
                              std::pair{lbxPlayerSide, kPositionItems.size()}}) {
        TCheckedListBox* list = entry.first;
        const std::size_t first = entry.second;
        connect(list, &TCheckedListBox::stateChange, this, [this, list, first](int index) {
            PlayerData& data = session_.CurrentPlayer.Data;
            TPositionFlags flags = decodePositions(positionsMask(data)).Flags;
            flags.*kPositionFlags[first + static_cast<std::size_t>(index)] = (list->itemState(index) & csChecked) != 0;
            setPositionsMask(data, encodePositions(flags));
            showPositions();
            session_.PlayerChanged = true;
            markChanged();
        });
    }
}

void TPlayerPage::showPositions() {
    const DecodedPositions positions = decodePositions(positionsMask(session_.CurrentPlayer.Data));
    lbPlayerPositionI->setCaption(QLatin1Char(' ') + fromStd(positions.Text));
    for (std::size_t i = 0; i < kPositionFlags.size(); ++i) {
        TCheckedListBox* list = i < kPositionItems.size() ? lbxPlayerPosition : lbxPlayerSide;
        const int item = static_cast<int>(i < kPositionItems.size() ? i : i - kPositionItems.size());
        list->setItemState(item, static_cast<std::uint8_t>(positions.Flags.*kPositionFlags[i] ? csChecked : 0));
    }
}

void TPlayerPage::buildSkill(QWidget* panel) {
    // A caption label left of each skill cell, named after it.
    for (const PlayerCellBinding& row : playerCellBindings()) {
        if (row.Tab != PlayerTab::Skill) continue;
        const SkillInfo* skill = bindingSkill(row);
        const std::string name(row.CaptionLabel);
        TExtLabel* label = captionLabel(panel, name.c_str(), fromStd(skill != nullptr ? skill->Caption : ""), row.Place.Y);
        label->move(row.Place.X - kCaptionWidth - 4, row.Place.Y);
    }
    bnPlayerSkillReset = makeButton(panel, "bnPlayerSkillReset", QStringLiteral("&Restore Original"),
                                    kSkillResetPlace);
    connect(bnPlayerSkillReset, &TExtendedButton::clicked, this, &TPlayerPage::bnPlayerSkillResetClick);
}

TCheckedListBox* TPlayerPage::checkList(QWidget* panel, const char* name, const QRect& rect,
                                        std::span<const std::string_view> items, RestoreBlock block,
                                        void (TPlayerPage::*reshow)()) {
    auto* list = place(new TCheckedListBox(panel), name, rect);
    for (std::string_view item : items) list->addItem(fromStd(item));
    // A restore-only control: Left, Alt and Ctrl bring back the flags as
    // read; a right press offers only "Restore".
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    const auto mouseDown = [this, list, block, reshow](Qt::MouseButton, ShiftState state, QPoint pos) {
        const RestoreOnlyAction action =
            pressRestoreOnly(session_, block, pointerGesture(state, pos.x(), list->width()));
        if (action == RestoreOnlyAction::Restore) (this->*reshow)();
        if (action == RestoreOnlyAction::Popup)
            menu_->preparePopup(kRestoreOnlyPopup, PopupTarget{[this, list, block, reshow](Qt::MouseButton, ShiftState s,
                                                                                           QPoint p) {
                                    if (pressRestoreOnly(session_, block, pointerGesture(s, p.x(), list->width())) ==
                                        RestoreOnlyAction::Restore)
                                        (this->*reshow)();
                                },
                                                                        list});
    };
    connect(list, &TCheckedListBox::mouseDown, this, mouseDown);
    connect(list, &TCheckedListBox::customContextMenuRequested, this,
            [this, list](QPoint pos) { menu_->popup(list->viewport()->mapToGlobal(pos)); });
    return list;
}

void TPlayerPage::buildContract(QWidget* panel) {
    captionLabel(panel, "lbContractExpiresL", QStringLiteral("Expire Date"), 8);
    captionLabel(panel, "lbContractWagesL", QStringLiteral("Wages"), 34);
    captionLabel(panel, "lbContractBonusL", QStringLiteral("&Bonuses"), 60);
    captionLabel(panel, "lbContractClauseL", QStringLiteral("&Clauses"), 150);
    lbxContractBonus = checkList(panel, "lbxContractBonus", kBonusListPlace, bonusCaptions(), RestoreBlock::Bonuses,
                                 &TPlayerPage::showContractFlags);
    lbxContractClause = checkList(panel, "lbxContractClause", kClauseListPlace, clauseCaptions(),
                                  RestoreBlock::Clauses, &TPlayerPage::showContractFlags);
    captionLabels_.at("lbContractBonusL")->setFocusControl(lbxContractBonus);
    captionLabels_.at("lbContractClauseL")->setFocusControl(lbxContractClause);
    // A toggled mark sets its flag byte to 1 or 0; the marks are not drawn
    // again from the bytes.
    for (const auto& entry : {std::pair{lbxContractBonus, ContractField::Bonuses},
                              std::pair{lbxContractClause, ContractField::Clauses}}) {
        TCheckedListBox* list = entry.first;
        const std::size_t base = entry.second;
        connect(list, &TCheckedListBox::stateChange, this, [this, list, base](int index) {
            session_.CurrentPlayer.Data[PlayerField::Contract + base + static_cast<std::size_t>(index)] =
                static_cast<std::uint8_t>((list->itemState(index) & csChecked) != 0 ? 1 : 0);
            session_.PlayerChanged = true;
            markChanged();
        });
    }
    bnOutContract = makeButton(panel, "bnOutContract", QStringLiteral("&Offer New Contract"), kOfferPlace);
    bnOutContract->setButtonStyle(ButtonStyle::bsFlat);
    connect(bnOutContract, &TExtendedButton::clicked, this, &TPlayerPage::bnOutContractClick);
}

void TPlayerPage::showContractFlags() {
    const PlayerData& data = session_.CurrentPlayer.Data;
    for (int i = 0; i < static_cast<int>(ContractField::FlagCount); ++i) {
        const std::size_t flag = static_cast<std::size_t>(i);
        const auto mark = [&](std::size_t block) {
            return static_cast<std::uint8_t>(data[PlayerField::Contract + block + flag] != 0 ? csChecked : 0);
        };
        lbxContractBonus->setItemState(i, mark(ContractField::Bonuses));
        lbxContractClause->setItemState(i, mark(ContractField::Clauses));
    }
}

void TPlayerPage::bnOutContractClick() {
    if (offerContract(session_.CurrentPlayer, session_.gameDay())) bnOutContract->setEnabled(false);
    for (const PlayerCellBinding& row : playerCellBindings())
        if (row.Tab == PlayerTab::Contract) cell(row.Control)->showValue();
    lbxContractBonus->setEnabled(true);
    lbxContractClause->setEnabled(true);
    session_.PlayerChanged = true;
    markChanged();
}

void TPlayerPage::buildTransfer(QWidget* panel) {
    captionLabel(panel, "lbPlayerAvailL", QStringLiteral("Availability"), 8);
    captionLabel(panel, "lbPlayerValueL", QStringLiteral("Value"), 34);
    captionLabel(panel, "lbPlayerLoanL", QStringLiteral("On Loan to"), 60);
    lbPlayerLoan = valueLabel(panel, "lbPlayerLoan", 60, 200);
    captionLabel(panel, "lbPlayerMoraleL", QStringLiteral("Morale"), 100);
    captionLabel(panel, "lbPlayerFormL", QStringLiteral("Form"), 126);
    captionLabel(panel, "lbPlayerDBansL", QStringLiteral("Domestic Bans"), 166);
    captionLabel(panel, "lbPlayerRBansL", QStringLiteral("Regional Bans"), 192);
    captionLabel(panel, "lbPlayerIBansL", QStringLiteral("International Bans"), 218);
}

void TPlayerPage::buildMiscellaneous(QWidget* tab) {
    // Group boxes straight on the tab, each a cell and a gauge whose
    // position is the cell's value.
    struct Level {
        const char* Group;
        const char* Caption;
        const char* Cell;
        const char* Gauge;
        int Max;
    };
    static constexpr Level kLevels[] = {
        {"gbPlayerHappy", "Happyness Level", "lbPlayerHappy", "pbPlayerHappy", 100},
        {"gbPlayerAbbility", "Ability Level", "lbPlayerAbbility", "pbPlayerAbbility", 200},
        {"gbPlayerPotential", "Potential Level", "lbPlayerPotential", "pbPlayerPotential", 200},
        {"gbPlayerReputation", "Reputation Level", "lbPlayerReputation", "pbPlayerReputation", 200},
        {"gbPlayerTalent", "Talent Level", "lbPlayerTalent", "pbPlayerTalent", 200},
    };
    for (const Level& level : kLevels) {
        const PlayerCellBinding* row = findPlayerBinding(level.Cell);
        const int top = row->Place.Y;
        auto* group = place(new QGroupBox(QLatin1String(level.Caption), tab), level.Group,
                            QRect(8, top - 18, 480, 46));
        group->lower();
        auto* gauge = place(new QProgressBar(tab), level.Gauge, QRect(90, top + 4, 380, 14));
        gauge->setRange(0, level.Max);
        gauge->setTextVisible(false);
        // The highlight colour on the highlight-text colour.
        QPalette colours = gauge->palette();
        colours.setColor(QPalette::Base, colours.color(QPalette::HighlightedText));
        gauge->setPalette(colours);
        gauges_.emplace(level.Cell, gauge);
    }
}

void TPlayerPage::buildCells() {
    const GameDay game = session_.gameDay();
    for (const PlayerCellBinding& row : playerCellBindings()) {
        QWidget* panel = row.Tab == PlayerTab::Miscellaneous ? tabs_->widget(static_cast<int>(row.Tab))
                                                             : panels_[static_cast<std::size_t>(row.Tab)];
        auto* valueCell = new TValueCellLabel(session_, playerCell(row, game), panel);
        const std::string name(row.Control);
        valueCell->setObjectName(QString::fromStdString(name));
        valueCell->setGeometry(rectOf(row.Place));
        valueCell->setPopupMenu(menu_);
        valueCell->setCursorProvider(cursors_);
        if (!row.CaptionLabel.empty()) {
            const auto label = captionLabels_.find(row.CaptionLabel);
            if (label != captionLabels_.end()) valueCell->setCaptionLabel(label->second);
        }
        connect(valueCell, &TValueCellLabel::changeMarked, this, &TPlayerPage::markChanged);
        if (const auto gauge = gauges_.find(name); gauge != gauges_.end()) {
            QProgressBar* bar = gauge->second;
            connect(valueCell, &TValueCellLabel::valueChanged, bar,
                    [bar](qint64 value) { bar->setValue(static_cast<int>(value)); });
        }
        cells_.emplace(name, valueCell);
    }
    // The value is inert while the player is on a free transfer.
    connect(cell("lbPlayerAvail"), &TValueCellLabel::valueChanged, cell("lbPlayerValue"), &TValueCellLabel::showValue);
    // The contract's day follows its month and year.
    TValueCellLabel* expiryDay = cell("lbContractExpiresDay");
    for (const char* control : {"lbContractExpiresMonth", "lbContractExpiresYear"})
        connect(cell(control), &TValueCellLabel::valueChanged, expiryDay, &TValueCellLabel::showValue);
    // The birth date: the day follows the month and the year, the age all three.
    TValueCellLabel* day = cell("lbPlayerBirthdateDay");
    for (const char* control : {"lbPlayerBirthdateDay", "lbPlayerBirthdateMonth", "lbPlayerBirthdateYear"}) {
        TValueCellLabel* date = cell(control);
        connect(date, &TValueCellLabel::valueChanged, this, [this, day, date] {
            if (date != day) day->showValue();
            showAge();
        });
    }
}

TValueCellLabel* TPlayerPage::cell(std::string_view control) const {
    const auto it = cells_.find(control);
    return it != cells_.end() ? it->second : nullptr;
}

void TPlayerPage::showPlayer() {
    const TPlayerRecord& player = session_.CurrentPlayer;
    const PlayerData& data = player.Data;
    header_->setCaption(fromRecordText(formatName(player.FirstName, player.Surname, session_.Settings.FormatName)));
    lbPlayerNameI->setCaption(QLatin1Char(' ') + fromRecordText(fullPlayerName(player.FirstName, player.Surname)));
    const TeamNameLookup teams = session_.teamNames();
    lbPlayerTeamI->setCaption(QLatin1Char(' ') + fromRecordText(teamLabel(teams, get(data, PlayerField::ClubTeam))));
    lbPlayerNationI->setCaption(QLatin1Char(' ') +
                                fromRecordText(teamLabel(teams, get(data, PlayerField::NationTeam))));
    lbPlayerAgeI->setHint(fromStd(session_.AgeHint));
    showAge();
    showPositions();
    // Goalkeepers have captions of their own for three skills.
    const bool goalkeeper = isGoalkeeper(data);
    for (const PlayerCellBinding& row : playerCellBindings()) {
        const SkillInfo* skill = bindingSkill(row);
        if (skill == nullptr) continue;
        const auto label = captionLabels_.find(row.CaptionLabel);
        if (label != captionLabels_.end()) label->second->setCaption(fromStd(skillCaption(*skill, goalkeeper)));
    }
    showContractFlags();
    bnOutContract->setEnabled(offerContractEnabled(data));
    for (const auto& [name, gauge] : gauges_)
        gauge->setValue(static_cast<int>(cellValue(session_, cell(name)->cell())));
    lbPlayerLoan->setCaption(fromRecordText(loanText(data, teams)));
    // The year's range follows the game date of the slot now open.
    const GameDay game = session_.gameDay();
    for (const PlayerCellBinding& row : playerCellBindings()) {
        TValueCellLabel* shown = cell(row.Control);
        if (row.Range != CellRange::Fixed) shown->setCell(playerCell(row, game));
        shown->showValue();
    }
    session_.PlayerChanged = false;
    bnPlayerUpdate->setEnabled(false);
    showNavigation();
}

void TPlayerPage::showAge() {
    lbPlayerAgeI->setCaption(QString::number(playerAge(session_.CurrentPlayer.Data, session_.gameDay())));
}

void TPlayerPage::showNavigation() {
    bnPlayerPrevious->setEnabled(session_.CurrentPlayerNo > 1);
    bnPlayerNext->setEnabled(session_.CurrentPlayerNo < session_.PlayerCount);
}

void TPlayerPage::markChanged() { bnPlayerUpdate->setEnabled(session_.PlayerChanged); }

bool TPlayerPage::ask() { return ask_ ? ask_() : false; }

void TPlayerPage::bnPlayerSkillResetClick() {
    // The skills (and morale) as read; the record is not marked changed.
    restoreBlock(session_, RestoreBlock::Skills);
    for (const PlayerCellBinding& row : playerCellBindings())
        if (row.Tab == PlayerTab::Skill) cell(row.Control)->showValue();
}

void TPlayerPage::bnPlayerPreviousClick() {
    if (session_.previousPlayer([this] { return ask(); })) showPlayer();
}

void TPlayerPage::bnPlayerNextClick() {
    if (session_.nextPlayer([this] { return ask(); })) showPlayer();
}

void TPlayerPage::bnPlayerUpdateClick() {
    if (session_.savePlayer()) {
        bnPlayerUpdate->setEnabled(false);
        return;
    }
    // The changes stay on screen and UPDATE stays enabled for another try.
    showMessage_(QMessageBox::Critical, QStringLiteral("Update"),
                 QStringLiteral("The player could not be written.\n") +
                     fromStd(session_.Files.lastWriteError()));
}

void TPlayerPage::bnPlayerSearchClick() {
    session_.confirmUnsaved(Editor::Player, [this] { return ask(); });
    if (showPage_) showPage_(4);
}

void TPlayerPage::bnPlayerTeamClick() {
    if (session_.showPlayerClub([this] { return ask(); }) && showPage_) showPage_(6);
}

}  // namespace velmora
