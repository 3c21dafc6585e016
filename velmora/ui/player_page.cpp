#include "ui/player_page.hpp"

#include <QGroupBox>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

#include "controls/ext_label.hpp"
#include "controls/ext_panel.hpp"
#include "controls/extended_button.hpp"
#include "model/player_model.hpp"
#include "records/positions.hpp"
#include "controls/checked_list_box.hpp"
#include "ui/artwork.hpp"
#include "ui/cell_popup_menu.hpp"
#include "ui/page_controls.hpp"
#include "ui/player_bindings.hpp"

namespace velmora {

namespace {

// Places on the page (656 x 416) and on the Profile tab's panel.
constexpr QRect kSearchPlace(530, 87, 110, 30);
constexpr QRect kTeamPlace(530, 128, 110, 30);
constexpr QRect kScoutPlace(530, 169, 110, 30);
constexpr QRect kPreviousPlace(16, 372, 160, 26);
constexpr QRect kUpdatePlace(188, 372, 160, 26);
constexpr QRect kNextPlace(360, 372, 160, 26);
constexpr int kCaptionLeft = 8;
constexpr int kCaptionWidth = 110;
constexpr int kValueLeft = 122;
constexpr int kRowHeight = 22;
constexpr int kWideValue = 366;
constexpr QRect kSkillResetPlace(8, 226, 150, 26);
// The Transfer and Condition tab's two bevelled groups and the Fix button
// beside the condition.
constexpr QRect kTransferGroup(4, 4, 488, 88);
constexpr QRect kConditionGroup(4, 100, 488, 164);
constexpr QRect kFixPlace(kValueLeft + 96, 134, 22, 22);
// The Statistic tab: captions of the columns above the grid, of the rows to
// its left; Restore below it, caps and goals to its right.
constexpr int kStatCaptionTop = 6;
constexpr int kStatRowCaptionWidth = 84;
constexpr QRect kStatResetPlace(8, 232, 240, 26);
constexpr int kCapsLeft = 372;
constexpr int kCapsWidth = 120;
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
    conflictAsk_ = [page](const QString& title, const QString& text) {
        return askConflictInBox(page->window(), title, text);
    };
    buildFrame(page);
    buildProfile(panels_[0]);
    buildSkill(panels_[1]);
    buildContract(panels_[2]);
    buildTransfer(panels_[3]);
    buildStatistic(panels_[4]);
    buildMiscellaneous(tabs_->widget(static_cast<int>(PlayerTab::Miscellaneous)));
    buildCells();
    // Tab follows each tab's reading order: down each column on the Skill
    // tab, as its captions are sorted; by rows, left to right, elsewhere.
    QWidget* previous = tabs_->tabBar();
    for (int tab = 0; tab < tabs_->count(); ++tab) {
        QWidget* area = tab < static_cast<int>(panels_.size()) ? panels_[static_cast<std::size_t>(tab)] : tabs_->widget(tab);
        const auto stops = chainTabOrder(area, previous, tab == static_cast<int>(PlayerTab::Skill));
        if (!stops.empty()) previous = stops.back();
    }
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
    // Alt+K and Ctrl+K: the caption has no letter of its own to underline.
    bnPlayerScout = makeButton(page, "bnPlayerScout", QStringLiteral("Scout..."), kScoutPlace);
    bnPlayerScout->setAccessibleDescription(QStringLiteral("Every player in one table (Alt+K)"));
    bnPlayerPrevious = makeButton(page, "bnPlayerPrevious", QStringLiteral("Pre&vious"), kPreviousPlace);
    bnPlayerUpdate = makeButton(page, "bnPlayerUpdate", QStringLiteral("&UPDATE"), kUpdatePlace);
    bnPlayerNext = makeButton(page, "bnPlayerNext", QStringLiteral("&Next"), kNextPlace);
    bnPlayerUpdate->setEnabled(false);
    bnPlayerSearch->setBitmap(drawButtonPicture(ButtonPicture::Search));
    bnPlayerTeam->setBitmap(drawButtonPicture(ButtonPicture::Team));
    // The header's hidden gesture: a double click with Ctrl, Alt and Shift
    // brings back the whole player as read.
    connect(header_, &TGraphicControlExt::mouseDown, this, [this](Qt::MouseButton, ShiftState state, QPoint) {
        if (!isRestoreAllGesture(state) || session_.CurrentPlayerNo < 1) return;
        restoreWholePlayer(session_);
        showPlayer();
    });
    connect(bnPlayerSearch, &TExtendedButton::clicked, this, &TPlayerPage::bnPlayerSearchClick);
    connect(bnPlayerTeam, &TExtendedButton::clicked, this, &TPlayerPage::bnPlayerTeamClick);
    connect(bnPlayerScout, &TExtendedButton::clicked, this, &TPlayerPage::bnPlayerScoutClick);
    connect(bnPlayerPrevious, &TExtendedButton::clicked, this, &TPlayerPage::bnPlayerPreviousClick);
    connect(bnPlayerUpdate, &TExtendedButton::clicked, this, &TPlayerPage::bnPlayerUpdateClick);
    connect(bnPlayerNext, &TExtendedButton::clicked, this, &TPlayerPage::bnPlayerNextClick);
    // Keys for the frame's buttons while the page is shown.
    addButtonKey(page, QKeySequence::Save, bnPlayerUpdate, [this] { bnPlayerUpdateClick(); });
    addButtonKey(page, QKeySequence(Qt::Key_PageUp), bnPlayerPrevious, [this] { bnPlayerPreviousClick(); });
    addButtonKey(page, QKeySequence(Qt::Key_PageDown), bnPlayerNext, [this] { bnPlayerNextClick(); });
    addButtonKey(page, QKeySequence::Find, bnPlayerSearch, [this] { bnPlayerSearchClick(); });
    for (const QKeySequence& keys : {QKeySequence(Qt::ALT | Qt::Key_K), QKeySequence(Qt::CTRL | Qt::Key_K)})
        addButtonKey(page, keys, bnPlayerScout, [this] { bnPlayerScoutClick(); });
}

TExtLabel* TPlayerPage::captionLabel(QWidget* parent, const char* name, const QString& caption, int top) {
    auto* label = makeCaptionLabel(parent, QLatin1String(name), caption, QRect(kCaptionLeft, top, kCaptionWidth, kRowHeight));
    captionLabels_.emplace(name, label);
    return label;
}

TExtLabel* TPlayerPage::valueLabel(QWidget* parent, const char* name, int top, int width) {
    return makeValueLabel(parent, QLatin1String(name), QRect(kValueLeft, top, width, kRowHeight));
}

void TPlayerPage::buildProfile(QWidget* panel) {
    captionLabel(panel, "lbPlayerNameL", QStringLiteral("Full Name"), 8);
    lbPlayerNameI = valueLabel(panel, "lbPlayerNameI", 8, kWideValue);
    // The texts that start with a space stand against the left edge after it.
    lbPlayerNameI->setMargin(0);
    captionLabel(panel, "lbPlayerNationL", QStringLiteral("Nationality"), 34);
    lbPlayerNationI = valueLabel(panel, "lbPlayerNationI", 34, kWideValue);
    lbPlayerNationI->setMargin(0);
    captionLabel(panel, "lbPlayerTeamL", QStringLiteral("Club/Team"), 60);
    lbPlayerTeamI = valueLabel(panel, "lbPlayerTeamI", 60, kWideValue);
    lbPlayerTeamI->setMargin(0);
    captionLabel(panel, "lbPlayerBirthdateL", QStringLiteral("Birthdate"), 86);
    captionLabel(panel, "lbPlayerAgeL", QStringLiteral("Age"), 112);
    lbPlayerAgeI = valueLabel(panel, "lbPlayerAgeI", 112, 60);
    // The position text beside the age, the two lists below.
    lbPlayerPositionI = valueLabel(panel, "lbPlayerPositionI", 112, kWideValue - 64);
    lbPlayerPositionI->setMargin(0);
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
    // Two bevelled groups: transfer above, condition below.
    for (const auto& [name, rect] : {std::pair{"bvPlayerTransfer", kTransferGroup},
                                     std::pair{"bvPlayerCondition", kConditionGroup}}) {
        auto* group = place(new TExtPanel(panel), QLatin1String(name), rect);
        group->setBevelOuter(BevelCut::bvLowered);
        group->lower();
    }
    // The caption label of every cell at its cell's height.
    const auto captionAt = [this, panel](const char* name, const QString& caption, const char* control) {
        return captionLabel(panel, name, caption, findPlayerBinding(control)->Place.Y);
    };
    captionAt("lbPlayerAvailL", QStringLiteral("Availability"), "lbPlayerAvail");
    captionAt("lbPlayerValueL", QStringLiteral("Value"), "lbPlayerValue");
    const int loanTop = findPlayerBinding("lbPlayerValue")->Place.Y + 26;
    captionLabel(panel, "lbPlayerLoanL", QStringLiteral("On Loan to"), loanTop);
    lbPlayerLoan = valueLabel(panel, "lbPlayerLoan", loanTop, 200);
    lbPlayerLoan->setMargin(0);
    captionAt("lbPlayerMoraleL", QStringLiteral("Morale"), "lbPlayerMorale");
    captionAt("lbPlayerConditionL", QStringLiteral("Physical"), "lbPlayerCondition");
    captionAt("lbPlayerFormL", QStringLiteral("Form"), "lbPlayerForm");
    captionAt("lbPlayerDBansL", QStringLiteral("Domestic Bans"), "lbPlayerDBans");
    captionAt("lbPlayerRBansL", QStringLiteral("Regional Bans"), "lbPlayerRBans");
    captionAt("lbPlayerIBansL", QStringLiteral("International Bans"), "lbPlayerIBans");
    // Fix: a picture button, enabled only while the player is injured.
    bnPlayerFix = makeButton(panel, "bnPlayerFix", QString(), kFixPlace);
    bnPlayerFix->setBitmap(drawButtonPicture(ButtonPicture::Fix));
    bnPlayerFix->setHint(QStringLiteral("Fix"));
    bnPlayerFix->setAccessibleName(QStringLiteral("Fix"));
    connect(bnPlayerFix, &TExtendedButton::clicked, this, &TPlayerPage::bnPlayerFixClick);
}

void TPlayerPage::buildStatistic(QWidget* panel) {
    // Column captions over the grid, row captions (with their hints) to its left.
    static constexpr std::array<std::pair<const char*, const char*>, kStatColumns> kColumns{{
        {"lbStatDL", "Domestic"}, {"lbStatRL", "Regional"}, {"lbStatIL", "International"}}};
    static constexpr std::array<std::pair<const char*, const char*>, kStatRows> kRows{{
        {"App", "Appearances"},
        {"Gls", "Goal Scorers"},
        {"Ast", "Goal Assists"},
        {"MoM", "Man of Match Awards"},
        {"Yel", "Yellow Cards"},
        {"Red", "Red Cards"},
        {"DcP", "Disciplinary Points"},
        {"AvR", "Average Ratings"},
    }};
    const auto gridCell = [](int row, int column) {
        const std::string name = QStringLiteral("lbPlayerStat%1%2")
                                     .arg(row, 2, 10, QLatin1Char('0'))
                                     .arg(column, 2, 10, QLatin1Char('0'))
                                     .toStdString();
        return findPlayerBinding(name);
    };
    for (int column = 1; column <= kStatColumns; ++column) {
        const PlaceRect& at = gridCell(1, column)->Place;
        TExtLabel* label = captionLabel(panel, kColumns[static_cast<std::size_t>(column - 1)].first,
                                        QLatin1String(kColumns[static_cast<std::size_t>(column - 1)].second),
                                        kStatCaptionTop);
        label->setGeometry(at.X, kStatCaptionTop, at.Width, at.Height);
    }
    for (int row = 1; row <= kStatRows; ++row) {
        const std::string name = QStringLiteral("lbStatH%1").arg(row, 2, 10, QLatin1Char('0')).toStdString();
        TExtLabel* label = captionLabel(panel, name.c_str(),
                                        QLatin1String(kRows[static_cast<std::size_t>(row - 1)].first),
                                        gridCell(row, 1)->Place.Y);
        label->resize(kStatRowCaptionWidth, label->height());
        label->setHint(QLatin1String(kRows[static_cast<std::size_t>(row - 1)].second));
    }
    for (int row = 1; row <= kStatRows; ++row) {
        for (int column = 1; column <= kStatColumns; ++column) {
            if (const PlayerCellBinding* binding = gridCell(row, column)) {
                spokenNames_[std::string(binding->Control)] =
                    QLatin1String(kColumns[static_cast<std::size_t>(column - 1)].second) + QLatin1Char(' ') +
                    QLatin1String(kRows[static_cast<std::size_t>(row - 1)].second);
            }
        }
    }
    // Discipline points are counted at home only: fixed "--" in the others.
    for (int column = 2; column <= kStatColumns; ++column) {
        const PlaceRect& at = gridCell(kStatDisciplineRow, 1)->Place;
        const QString name = QStringLiteral("lbPlayerStat%1%2")
                                 .arg(kStatDisciplineRow, 2, 10, QLatin1Char('0'))
                                 .arg(column, 2, 10, QLatin1Char('0'));
        TExtLabel* label = valueLabel(panel, name.toLatin1().constData(), at.Y, at.Width);
        label->move(gridCell(1, column)->Place.X, at.Y);
        label->setCaption(QStringLiteral("--"));
    }
    bnPlayerStatReset = makeButton(panel, "bnPlayerStatReset", QStringLiteral("&Restore Original Statistics"),
                                   kStatResetPlace);
    connect(bnPlayerStatReset, &TExtendedButton::clicked, this, &TPlayerPage::bnPlayerStatResetClick);
    for (const auto& [name, caption, control] :
         {std::tuple{"lbPlayerCapsL", "International Caps", "lbPlayerCaps"},
          std::tuple{"lbPlayerGoalsL", "International Goals", "lbPlayerGoals"}}) {
        const int top = findPlayerBinding(control)->Place.Y - 24;
        captionLabel(panel, name, QLatin1String(caption), top)->setGeometry(kCapsLeft, top, kCapsWidth, kRowHeight);
    }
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
        spokenNames_[level.Cell] = QLatin1String(level.Caption);
    }
}

void TPlayerPage::buildCells() {
    const GameDay game = session_.gameDay();
    // The caption of the group a cell without a caption of its own belongs
    // to: a date's month and year follow its day, under the day's caption.
    TGraphicControlExt* groupCaption = nullptr;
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
            groupCaption = label != captionLabels_.end() ? label->second : nullptr;
            if (groupCaption != nullptr) valueCell->setCaptionLabel(groupCaption);
        } else if (groupCaption != nullptr) {
            // Named for a screen reader by the group's caption and its part
            // ("Birthdate month").
            const QString part = row.Variant == CellVariant::Month  ? QStringLiteral("month")
                                 : row.Variant == CellVariant::Year ? QStringLiteral("year")
                                                                    : QString();
            if (!part.isEmpty()) valueCell->setAccessibleName(groupCaption->plainCaption() + QLatin1Char(' ') + part);
        }
        if (const auto spoken = spokenNames_.find(name); spoken != spokenNames_.end())
            valueCell->setAccessibleName(spoken->second);
        connect(valueCell, &TValueCellLabel::changeMarked, this, &TPlayerPage::markChanged);
        if (const auto gauge = gauges_.find(name); gauge != gauges_.end()) {
            QProgressBar* bar = gauge->second;
            connect(valueCell, &TValueCellLabel::valueChanged, bar,
                    [bar](qint64 value) { bar->setValue(static_cast<int>(value)); });
        }
        cells_.emplace(name, valueCell);
    }
    // The condition decides whether Fix can heal an injury.
    TValueCellLabel* physical = cell("lbPlayerCondition");
    connect(physical, &TValueCellLabel::changeMarked, this, &TPlayerPage::showFix);
    connect(physical, &TValueCellLabel::valueChanged, this, &TPlayerPage::showFix);
    // A line's appearances and its average rating follow each other.
    for (int column = 1; column <= kStatColumns; ++column) {
        const auto statCell = [this, column](int row) {
            return cell(QStringLiteral("lbPlayerStat%1%2")
                            .arg(row, 2, 10, QLatin1Char('0'))
                            .arg(column, 2, 10, QLatin1Char('0'))
                            .toStdString());
        };
        TValueCellLabel* apps = statCell(1);
        TValueCellLabel* rating = statCell(kStatRows);
        for (const auto& [from, to] : {std::pair{apps, rating}, std::pair{rating, apps}}) {
            connect(from, &TValueCellLabel::changeMarked, to, &TValueCellLabel::showValue);
            connect(from, &TValueCellLabel::valueChanged, to, &TValueCellLabel::showValue);
        }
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
    lbPlayerLoan->setCaption(QLatin1Char(' ') + fromRecordText(loanText(data, teams)));
    // The year's range follows the game date of the slot now open.
    const GameDay game = session_.gameDay();
    for (const PlayerCellBinding& row : playerCellBindings()) {
        TValueCellLabel* shown = cell(row.Control);
        if (row.Range == CellRange::BirthYears || row.Range == CellRange::ExpiryYears)
            shown->setCell(playerCell(row, game));
        shown->showValue();
    }
    showFix();
    session_.PlayerChanged = false;
    markChanged();
    showNavigation();
}

void TPlayerPage::showFix() { bnPlayerFix->setEnabled(isInjured(session_.CurrentPlayer.Data)); }

void TPlayerPage::showStatistics() {
    for (const PlayerCellBinding& row : playerCellBindings())
        if (row.Tab == PlayerTab::Statistic) cell(row.Control)->showValue();
}

void TPlayerPage::showAge() {
    lbPlayerAgeI->setCaption(QString::number(playerAge(session_.CurrentPlayer.Data, session_.gameDay())));
}

void TPlayerPage::showNavigation() {
    bnPlayerPrevious->setEnabled(session_.CurrentPlayerNo > 1);
    bnPlayerNext->setEnabled(session_.CurrentPlayerNo < session_.PlayerCount);
}

void TPlayerPage::markChanged() {
    // A slot open read-only keeps UPDATE disabled, with the reason as its hint.
    const std::string& readOnly = session_.readOnlyReason();
    bnPlayerUpdate->setEnabled(session_.PlayerChanged && readOnly.empty());
    bnPlayerUpdate->setToolTip(readOnly.empty() ? QString() : fromStd(session_.readOnlyText()));
    emit changedShown(session_.PlayerChanged);
}

bool TPlayerPage::ask() { return ask_ ? ask_() : false; }

void TPlayerPage::bnPlayerSkillResetClick() {
    // The skills (and morale) as read; the record is not marked changed.
    restoreBlock(session_, RestoreBlock::Skills);
    for (const PlayerCellBinding& row : playerCellBindings())
        if (row.Tab == PlayerTab::Skill) cell(row.Control)->showValue();
}

void TPlayerPage::bnPlayerStatResetClick() {
    // The three statistics lines as read; the record is not marked changed.
    restoreBlock(session_, RestoreBlock::Statistics);
    showStatistics();
}

void TPlayerPage::bnPlayerFixClick() {
    fixInjury(session_.CurrentPlayer.Data);
    cell("lbPlayerCondition")->showValue();
    showFix();
    session_.PlayerChanged = true;
    markChanged();
}

void TPlayerPage::bnPlayerPreviousClick() {
    if (session_.previousPlayer([this] { return ask(); })) showPlayer();
}

void TPlayerPage::bnPlayerNextClick() {
    if (session_.nextPlayer([this] { return ask(); })) showPlayer();
}

void TPlayerPage::bnPlayerUpdateClick() {
    if (session_.savePlayer()) {
        markChanged();
        return;
    }
    // Another program changed the player since he was shown: the user
    // chooses whose record stands.
    if (session_.LastWriteConflict && conflictAsk_) {
        const TPlayerRecord& p = session_.CurrentPlayer;
        const QString text =
            fromStd(changedElsewhereText("%1")).arg(fromRecordText(fullPlayerName(p.FirstName, p.Surname)));
        switch (conflictAsk_(QStringLiteral("Update"), text)) {
            case ConflictAnswer::Cancel: return;
            case ConflictAnswer::Reload:
                if (session_.loadPlayer(session_.CurrentPlayerNo)) {
                    showPlayer();
                    if (showPage_) showPage_(5);  // the headers follow the record read
                    return;
                }
                break;
            case ConflictAnswer::Overwrite:
                if (session_.overwritePlayer()) {
                    markChanged();
                    return;
                }
                break;
        }
    }
    // The changes stay on screen and UPDATE stays enabled for another try.
    showMessage_(QMessageBox::Critical, QStringLiteral("Update"),
                 QStringLiteral("The player could not be written.\n") +
                     fromStd(session_.LastWriteError));
}

void TPlayerPage::bnPlayerSearchClick() {
    session_.confirmUnsaved(Editor::Player, [this] { return ask(); });
    if (showPage_) showPage_(4);
}

void TPlayerPage::bnPlayerScoutClick() {
    session_.confirmUnsaved(Editor::Player, [this] { return ask(); });
    if (scoutShown_) scoutShown_();
}

void TPlayerPage::bnPlayerTeamClick() {
    const std::int32_t shown = session_.CurrentTeamNo;
    if (!session_.showPlayerClub([this] { return ask(); })) return;
    if (showTeam_) showTeam_(session_.CurrentTeamNo != shown);
}

}  // namespace velmora
