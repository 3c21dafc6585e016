#include "ui/velm_main.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "controls/ext_label.hpp"
#include "controls/ext_panel.hpp"
#include "controls/extended_button.hpp"
#include "controls/extended_label.hpp"
#include "model/backups.hpp"
#include "model/message_text.hpp"
#include "model/player_model.hpp"
#include "records/text_encoding.hpp"
#include "ui/artwork.hpp"
#include "ui/backups_dialog.hpp"
#include "ui/cell_popup_menu.hpp"
#include "ui/folder_drop.hpp"
#include "ui/page_controls.hpp"
#include "ui/player_page.hpp"
#include "ui/recruit_page.hpp"
#ifdef VELMORA_SCOUTING
#include "ui/scouting_page.hpp"
#endif
#include "ui/search_page.hpp"
#include "ui/setup_page.hpp"
#include "ui/team_page.hpp"
#include "ui/window_look.hpp"

namespace velmora {

namespace {

constexpr const char* kEditionText = "Season 97/98 (16MB)";
constexpr const char* kVersionLabel = "Version 2.0 beta";
constexpr int kLineHeight = kDesignFontPixels;  // the window font
constexpr int kHeaderLineHeight = 17;  // page headers, bold

// Places on a page (pages are 656 x 416).
constexpr QRect kHeaderPlace(16, 16, 624, 30);
// Page 1
constexpr QRect kLogoBevelPlace(16, 16, 624, 232);
constexpr QRect kVersionPlace(335, 260, 305, 20);
constexpr QRect kNotesPlace(16, 260, 305, 134);
constexpr QRect kSetupButtonPlace(335, 330, 305, 26);
constexpr QRect kOpenButtonPlace(335, 368, 305, 26);
// Beside Setup... and Open Game Files..., while there is no game folder.
constexpr QRect kOpenHintPlace(335, 300, 305, 20);
// Page 3
constexpr QRect kProgressTextPlace(16, 74, 252, 24);
constexpr QRect kPlayerBarPlace(270, 74, 318, 10);
constexpr QRect kTeamBarPlace(270, 88, 318, 10);
constexpr QRect kPercentPlace(590, 74, 50, 24);
constexpr int kSlotLeft = 16, kSlotTop = 112, kSlotPitch = 32, kSlotWidth = 624, kSlotHeight = 26;
constexpr QRect kOpenCancelPlace(16, 368, 624, 26);
constexpr QRect kBackupsPlace(16, 336, 624, 26);  // below the seventh slot, at the slots' pitch
// Pages 5 and 6
constexpr QRect kEditorTabsPlace(16, 64, 504, 296);

// The window frame: the border panel and the page control inside it.
constexpr QRect kBorderPanelPlace(10, 10, 680, 440);
constexpr int kBorderWidth = 6;
constexpr QRect kExitPlace(10, 464, 680, 26);

const char* const kPageNames[TVelmMain::kPageCount] = {"tsVelmPage1", "tsVelmPage2", "tsVelmPage3", "tsVelmPage4",
                                                       "tsVelmPage5", "tsVelmPage6", "tsVelmPage7", "tsVelmPage8"};
const char* const kPlayerTabs[kPlayerTabCount] = {"Profile",   "Skill",    "Contract", "Transfer and Condition",
                                                  "Statistic", "Miscellaneous"};
const char* const kTeamTabs[kTeamTabCount] = {"Profile", "Finance", "Squad"};

const char* const kNotes =
    "Velmora edits the saved games of Championship Manager 2 Enhanced with the "
    "season 97/98 database, in its 16 MB version. Only saved games are "
    "supported: the game's own data files are never opened, and other editions "
    "or databases are not recognised.\n\n"
    "Terms of use: Velmora may be used and passed on free of charge, unchanged "
    "and complete. It may not be sold.\n\n"
    "Disclaimer: Velmora writes its changes straight into the files of the "
    "saved game you open. Keep a copy of your saved games before editing them "
    "and never edit a game while CM2 is running. The program comes without any "
    "warranty; its authors are not liable for lost or damaged saved games or "
    "for any other harm that comes from its use.";

// The tab control of an editor page, its tab pages named `tabName` 01, 02...
template <std::size_t N>
QTabWidget* editorTabs(QWidget* page, const char* name, const char* tabName, const char* const (&captions)[N]) {
    QTabWidget* tabs = place(new QTabWidget(page), name, kEditorTabsPlace);
    for (std::size_t i = 0; i < N; ++i) {
        auto* tab = new QWidget;
        tab->setObjectName(QLatin1String(tabName) + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        tabs->addTab(tab, QLatin1String(captions[i]));
    }
    return tabs;
}

}  // namespace

// ---------------------------------------------------------------------------
// The Open page's side of loading: the progress text, the two bars and the
// percentage gauge, the busy state and the error box. Nothing is processed
// while a slot loads, so the controls are painted here, at once: the text
// and the controls' coming and going as they happen; the bars (drawn in 101
// steps) and the gauge (101 values) only when what they show changes, and
// at most once per frame interval, since a step drawn and overdrawn within
// one frame of the screen is never seen. A load of a few milliseconds thus
// costs a handful of paints, a long one shows every step.

class OpenPageProgress final : public LoadObserver {
public:
    explicit OpenPageProgress(TVelmMain& window) : w_(window) {}

    void setFrameInterval(std::chrono::milliseconds interval) { frameInterval_ = interval; }

    void progressText(const std::string& text) override {
        const QString shown = fromStd(text);
        if (w_.lbOpenProgressText->caption() == shown) return;
        w_.lbOpenProgressText->setCaption(shown);
        if (!visible_) return;
        w_.lbOpenProgressText->repaint();
        // The bars and the gauge are brought level with the text.
        applyPending(true);
        lastDraw_ = Clock::now();
    }
    void playerBar(std::int64_t range, std::int64_t position) override {
        step(pending_.Player, playerScale_.at(range, position));
    }
    void teamBar(std::int64_t range, std::int64_t position) override {
        step(pending_.Team, teamScale_.at(range, position));
    }
    void gauge(int percent) override { step(pending_.Gauge, percent); }
    void showProgress(bool shown) override {
        visible_ = shown;
        if (shown) pending_.Gauge = 0;  // the gauge starts again from 0
        applyPending(false);  // hidden or about to be drawn whole: no paint of their own
        for (QWidget* control : controls()) control->setVisible(shown);
        // The page paints the controls, or the place they leave.
        QRect area;
        for (QWidget* control : controls()) area |= control->geometry();
        w_.tsVelmPage[2]->repaint(area);
        lastDraw_ = Clock::now();
    }
    void busy(bool busy) override {
        busy_ = busy;
        if (busy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
        // Painted with the progress as loading starts, by the event loop after.
        w_.bnOpenCancel->setEnabled(!busy);
    }
    void errorBox(std::string_view title, std::string_view text) override {
        box(QMessageBox::Critical, title, text);
    }
    void noticeBox(std::string_view title, std::string_view text) override {
        box(QMessageBox::Information, title, text);
    }

private:
    void box(QMessageBox::Icon icon, std::string_view title, std::string_view text) {
        // The box is the system's own and shows the normal pointer, though
        // the wait cursor stays up for the window until the opening ends.
        if (busy_) QApplication::setOverrideCursor(Qt::ArrowCursor);
        w_.showMessage(icon, title, text);
        if (busy_) QApplication::restoreOverrideCursor();
    }

    using Clock = std::chrono::steady_clock;
    struct Steps {
        int Player = 0;
        int Team = 0;
        int Gauge = 0;
        friend bool operator==(const Steps&, const Steps&) = default;
    };

    std::array<QWidget*, 4> controls() const {
        return {w_.lbOpenProgressText, w_.pbOpenPlProgress, w_.pbOpenTmProgress, w_.lbOpenPercent};
    }
    // The step (0..100) a bar of `range` shows at a position. Positions come
    // one record at a time, so the span of the current step is kept and
    // only a position outside it is divided out.
    struct BarScale {
        std::int64_t Range = -1;
        std::int64_t Low = 0;   // the current step's positions: Low <= p < High
        std::int64_t High = 0;
        int Step = 0;

        int at(std::int64_t range, std::int64_t position) {
            if (range == Range && position >= Low && position < High) return Step;
            Range = range;
            const std::int64_t clamped = std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(range, 0));
            Step = range > 0 ? static_cast<int>(clamped * 100 / range) : 0;
            Low = range > 0 ? (Step * range + 99) / 100 : 0;
            High = range > 0 && Step < 100 ? ((Step + 1) * range + 99) / 100 : Low;
            return Step;
        }
    };

    // Most records leave every step as it was: only a new step is looked at.
    void step(int& pending, int value) {
        if (pending == value) return;
        pending = value;
        drawWhenDue();
    }

    void drawWhenDue() {
        if (pending_ == shown_ || !visible_) return;
        const Clock::time_point now = Clock::now();
        if (now - lastDraw_ < frameInterval_) return;
        applyPending(true);
        lastDraw_ = now;
    }

    // Puts the pending steps into the controls; with `paint`, paints each
    // control whose step changed.
    void applyPending(bool paint) {
        if (pending_.Player != shown_.Player) setBar(w_.pbOpenPlProgress, pending_.Player, paint);
        if (pending_.Team != shown_.Team) setBar(w_.pbOpenTmProgress, pending_.Team, paint);
        if (pending_.Gauge != shown_.Gauge) {
            w_.lbOpenPercent->setCaption(QString::number(pending_.Gauge) + QLatin1Char('%'));
            if (paint) w_.lbOpenPercent->repaint();
        }
        shown_ = pending_;
    }
    static void setBar(QProgressBar* bar, int step, bool paint) {
        // A progress bar paints itself on some changes of its value; here it
        // is painted once, when due.
        bar->setUpdatesEnabled(false);
        bar->setValue(step);
        bar->setUpdatesEnabled(true);
        if (paint) bar->repaint();
    }

    TVelmMain& w_;
    BarScale playerScale_;
    BarScale teamScale_;
    Steps pending_;
    Steps shown_;
    bool visible_ = false;
    bool busy_ = false;
    Clock::time_point lastDraw_;
    std::chrono::milliseconds frameInterval_{16};
};

// ---------------------------------------------------------------------------

TVelmMain::TVelmMain(SettingsStore& store, std::optional<std::string> gameFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      store_(store),
      session_(settings_, std::string()),
      openProgress_(std::make_unique<OpenPageProgress>(*this)) {
    setObjectName(QStringLiteral("VelmMain"));
    setFixedSize(kClientWidth, kClientHeight);
    showMessage_ = [this](QMessageBox::Icon icon, const QString& title, const QString& text) {
        QMessageBox box(icon, title, text, QMessageBox::Ok, this);
        box.exec();
    };
    saveChangesAsk_ = [this](const QString& text) { return askSaveChangesInBox(this, text); };
    buildFrame();
    buildPage1();
    buildPage3();
#ifdef VELMORA_SCOUTING
    // Built before the window font is set: its table's rows and header are
    // sized by the font the page is made with.
    buildScoutingPage();
#endif
    // The popup menu all value cells of the player and team pages share.
    pmGlobal = new TCellPopupMenu(this);
    pmGlobal->setObjectName(QStringLiteral("pmGlobal"));
    // A game folder dropped on the window before a slot is opened is the
    // folder of this run; only the setup page's Save stores a folder.
    new FolderDrop(this, [this] { return session_.CurrentSlot == 0; }, [this](const std::string& folder) {
        if (isGameFolder(folder)) {
            checkFolder(folder);
        } else {
            showMessage(QMessageBox::Warning, kInvalidFolderTitle, fillText(kInvalidFolderText, kInvalidFolderDetail));
        }
    });
    formCreate(gameFolder);
}

TVelmMain::~TVelmMain() { formDestroy(); }

void TVelmMain::setProgressFrameInterval(std::chrono::milliseconds interval) {
    openProgress_->setFrameInterval(interval);
}

void TVelmMain::buildFrame() {
    pnVelmBorder = place(new TExtPanel(this), "pnVelmBorder", kBorderPanelPlace);
    pnVelmBorder->setBevelInner(BevelCut::bvLowered);
    pnVelmBorder->setBorderWidth(kBorderWidth);
    pcVelm = place(new QStackedWidget(pnVelmBorder), "pcVelm", pnVelmBorder->contentsRect());
    // The page control's own edge; its pages lie 4 pixels inside.
    pcVelm->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pcVelm->setLineWidth(2);
    pcVelm->setContentsMargins(2, 2, 2, 2);
    for (int i = 0; i < kPageCount; ++i) {
        tsVelmPage[static_cast<std::size_t>(i)] = new QWidget;
        tsVelmPage[static_cast<std::size_t>(i)]->setObjectName(QLatin1String(kPageNames[i]));
        // A page paints its own face, so a control painted on it at once
        // does not make the frames behind it paint too.
        tsVelmPage[static_cast<std::size_t>(i)]->setAutoFillBackground(true);
        pcVelm->addWidget(tsVelmPage[static_cast<std::size_t>(i)]);
    }
    bnExit = makeButton(this, "bnExit", QStringLiteral("E&XIT"), kExitPlace);
    connect(bnExit, &TExtendedButton::clicked, this, &TVelmMain::bnExitClick);
}

TExtLabel* TVelmMain::addPageHeader(int page, const char* name, const QString& caption) {
    auto* header = place(new TExtLabel(tsVelmPage[static_cast<std::size_t>(page - 1)]), name, kHeaderPlace);
    header->setCaption(caption);
    header->setShowAccelChar(false);
    header->setBackgroundColor(QPalette::Highlight);
    header->setFontColor(QPalette::HighlightedText);
    header->setBorderStyle(LabelBorder::lbsFramed);
    header->setButtonLayout(ButtonLayout::blLeft);
    header->setMargin(8);
    if (headerFont_) header->setFont(*headerFont_);
    headers_.push_back(header);
    return header;
}

void TVelmMain::buildPage1() {
    QWidget* page = tsVelmPage[0];
    auto* bevel = place(new QFrame(page), "bvLogo", kLogoBevelPlace);
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bevel->setLineWidth(1);
    bmLogo = place(new QLabel(bevel), "bmLogo", QRect(QPoint(1, 1), kLogoBevelPlace.size() - QSize(2, 2)));

    lbProgramVersion = place(new TExtendedLabel(page), "lbProgramVersion", kVersionPlace);
    lbProgramVersion->setAutoSize(false);
    lbProgramVersion->setAlignment(Qt::AlignRight);
    lbProgramVersion->setVAlignment(VerticalAlignment::vaCenter);

    mmNotes = place(new QPlainTextEdit(page), "mmNotes", kNotesPlace);
    mmNotes->setReadOnly(true);
    mmNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmNotes->setPlainText(QString::fromUtf8(kNotes));
    QPalette notes = mmNotes->palette();
    notes.setColor(QPalette::Base, notes.color(QPalette::Button));
    mmNotes->setPalette(notes);

    bnSetup = makeButton(page, "bnSetup", QStringLiteral("&Setup..."), kSetupButtonPlace);
    bnOpen = makeButton(page, "bnOpen", QStringLiteral("&Open Game Files..."), kOpenButtonPlace);
    // Open Game Files... is greyed until there is a game folder: say why.
    lbOpenHint = place(new QLabel(QStringLiteral("Choose the game's folder in Setup first."), page), "lbOpenHint",
                       kOpenHintPlace);
    lbOpenHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(bnSetup, &TExtendedButton::clicked, this, &TVelmMain::bnSetupClick);
    connect(bnOpen, &TExtendedButton::clicked, this, &TVelmMain::bnOpenClick);
}

void TVelmMain::buildSetupPage() {
    addPageHeader(2, "lbSetupHeader", QStringLiteral("Editor Setup"));
    setupPage_ = new TSetupPage(settings_, store_, tsVelmPage[1], [this](const std::string& folder) {
        return checkFolder(folder);
    });
    setupPage_->setMessageShower([this](QMessageBox::Icon icon, const QString& title, const QString& text) {
        showMessage_(icon, title, text);
    });
    setupPage_->setPageShower([this](int page) { showPage(page); });
    setupPage_->folderChecked(folderValid_, checkedFolder_);
    connect(this, &TVelmMain::folderChecked, setupPage_, &TSetupPage::folderChecked);
}

void TVelmMain::buildPage3() {
    QWidget* page = tsVelmPage[2];
    addPageHeader(3, "lbOpenHeader", QStringLiteral("Open Save Game"));

    lbOpenProgressText = place(new TExtLabel(page), "lbOpenProgressText", kProgressTextPlace);
    lbOpenProgressText->setShowAccelChar(false);
    lbOpenProgressText->setBorderStyle(LabelBorder::lbsEtched);
    lbOpenProgressText->setButtonLayout(ButtonLayout::blLeft);
    lbOpenProgressText->setMargin(4);
    // The bars are drawn as the classic system draws them: a row of blocks.
    QStyle* blocks = QStyleFactory::create(QStringLiteral("Windows"));
    if (blocks != nullptr) blocks->setParent(this);
    for (auto [bar, name, rect] : {std::tuple{&pbOpenPlProgress, "pbOpenPlProgress", kPlayerBarPlace},
                                   std::tuple{&pbOpenTmProgress, "pbOpenTmProgress", kTeamBarPlace}}) {
        *bar = place(new QProgressBar(page), name, rect);
        if (blocks != nullptr) (*bar)->setStyle(blocks);
        (*bar)->setRange(0, 100);
        (*bar)->setValue(0);
        (*bar)->setTextVisible(false);
    }
    lbOpenPercent = place(new TExtendedLabel(page), "lbOpenPercent", kPercentPlace);
    lbOpenPercent->setAutoSize(false);
    lbOpenPercent->setShowAccelChar(false);
    lbOpenPercent->setAlignment(Qt::AlignHCenter);
    lbOpenPercent->setVAlignment(VerticalAlignment::vaCenter);
    lbOpenPercent->setCaption(QStringLiteral("0%"));
    for (QWidget* w : {static_cast<QWidget*>(lbOpenProgressText), static_cast<QWidget*>(pbOpenPlProgress),
                       static_cast<QWidget*>(pbOpenTmProgress), static_cast<QWidget*>(lbOpenPercent)})
        w->hide();

    for (int n = 1; n <= kSlotButtonCount; ++n) {
        const QString name = QStringLiteral("bnSlot%1").arg(n, 2, 10, QLatin1Char('0'));
        TExtendedButton* button = makeButton(page, name.toLatin1().constData(), QString(),
                                              QRect(kSlotLeft, kSlotTop + kSlotPitch * (n - 1), kSlotWidth, kSlotHeight));
        button->setEnabled(false);
        // A slot's caption is the game's text, shown as it is; a long one is
        // cut with "..." and given whole as the hint.
        button->setShowAccelChar(false);
        button->setEndEllipsis(true);
        button->setExpandHint(true);
        connect(button, &TExtendedButton::clicked, this, [this, n] { slotButtonClick(n); });
        bnSlot[static_cast<std::size_t>(n - 1)] = button;
    }

    bnOpenCancel = makeButton(page, "bnOpenCancel", QStringLiteral("&Cancel"), kOpenCancelPlace);
    bnOpenCancel->setCancel(true);  // Esc, while the Open page is in front and Cancel enabled
    connect(bnOpenCancel, &TExtendedButton::clicked, this, &TVelmMain::bnOpenCancelClick);

    // Usable once the program has said where backups are kept and a game
    // folder is accepted.
    bnBackups = makeButton(page, "bnBackups", QStringLiteral("&Backups..."), kBackupsPlace);
    bnBackups->setAccessibleName(QStringLiteral("Backups"));
    bnBackups->setEnabled(false);
    connect(bnBackups, &TExtendedButton::clicked, this, &TVelmMain::bnBackupsClick);
}

void TVelmMain::buildPage(int page) {
    switch (page) {
    case 2:
        if (setupPage_ == nullptr) buildSetupPage();
        break;
    case 4:
        if (searchPage_ == nullptr) buildSearchPage();
        break;
    case 5:
        if (playerPage_ == nullptr) buildPlayerPage();
        break;
    case 6:
        if (teamPage_ == nullptr) buildTeamPage();
        break;
    case 7:
        if (recruitPage_ == nullptr) buildRecruitPage();
        break;
    default:
        break;  // pages 1, 3 and 8 are built with the window
    }
}

TSetupPage& TVelmMain::setupPage() {
    buildPage(2);
    return *setupPage_;
}

TTeamPage* TVelmMain::teamPage() {
    buildPage(6);
    return teamPage_;
}

TPlayerPage& TVelmMain::playerPage() {
    buildPage(5);
    return *playerPage_;
}

TSearchPage& TVelmMain::searchPage() {
    buildPage(4);
    return *searchPage_;
}

TRecruitPage& TVelmMain::recruitPage() {
    buildPage(7);
    return *recruitPage_;
}

// An editor page built while a slot is open shows the slot's record and the
// tab page the session keeps, as it would had it been built before the slot
// was opened.

void TVelmMain::buildPlayerPage() {
    lbPlayerHeader = addPageHeader(5, "lbPlayerHeader", QString());
    pcPlayerData = editorTabs(tsVelmPage[4], "pcPlayerData", "tsPlayerData", kPlayerTabs);
    playerPage_ = new TPlayerPage(session_, tsVelmPage[4], lbPlayerHeader, pcPlayerData, pmGlobal,
                                  [this](int n) { return registeredCursor(n); }, this);
    playerPage_->setMessageShower([this](QMessageBox::Icon icon, const QString& title, const QString& text) {
        showMessage_(icon, title, text);
    });
    playerPage_->setPageShower([this](int page) {
        showRecordHeaders();
        showPage(page);
    });
    // Team... on the player page may have read the club.
    playerPage_->setTeamShower([this](bool read) {
        if (read) teamPage()->showTeam();
        showRecordHeaders();
        showPage(6);
    });
    connect(playerPage_, &TPlayerPage::changedShown, this, &TVelmMain::showTitle);
#ifdef VELMORA_SCOUTING
    playerPage_->setScoutShown([this] { showScouting(); });
#else
    if (auto* scout = tsVelmPage[4]->findChild<TExtendedButton*>(QStringLiteral("bnPlayerScout"))) scout->hide();
#endif
    pcPlayerData->setCurrentIndex(session_.PlayerTab);
    // The session keeps the tab pages the editors show; they are stored at the end.
    connect(pcPlayerData, &QTabWidget::currentChanged, this, [this](int index) { session_.PlayerTab = index; });
    showRecordHeaders();
    if (session_.CurrentPlayerNo > 0) playerPage_->showPlayer();
}

void TVelmMain::buildTeamPage() {
    lbTeamHeader = addPageHeader(6, "lbTeamHeader", QString());
    pcTeamData = editorTabs(tsVelmPage[5], "pcTeamData", "tsTeamData", kTeamTabs);
    teamPage_ = new TTeamPage(session_, tsVelmPage[5], lbTeamHeader, pcTeamData, pmGlobal, colourDepthClass_);
    teamPage_->setCursorProvider([this](int number) { return registeredCursor(number); });
    // Review on the team page has read the player.
    teamPage_->setPlayerShown([this] {
        playerPage().showPlayer();
        showRecordHeaders();
        showPage(5);
    });
    teamPage_->setSearchShown([this] { showPage(4); });
    teamPage_->setRecruitShown([this](std::int32_t player) { recruitPage().recruit(player); });
    connect(teamPage_, &TTeamPage::changedShown, this, &TVelmMain::showTitle);
#ifdef VELMORA_SCOUTING
    teamPage_->setScoutShown([this] { showScouting(); });
#else
    if (auto* scout = tsVelmPage[5]->findChild<TExtendedButton*>(QStringLiteral("bnTeamScout"))) scout->hide();
#endif
    pcTeamData->setCurrentIndex(session_.TeamTab);
    connect(pcTeamData, &QTabWidget::currentChanged, this, [this](int index) { session_.TeamTab = index; });
    showRecordHeaders();
    if (session_.CurrentTeamNo > 0) teamPage_->showTeam();
}

void TVelmMain::buildSearchPage() {
    addPageHeader(4, "lbSearchHeader", QStringLiteral("Searching Player and Team"));
    searchPage_ = new TSearchPage(session_, tsVelmPage[3]);
    searchPage_->setMessageShower([this](QMessageBox::Icon icon, const QString& title, const QString& text) {
        showMessage_(icon, title, text);
    });
    searchPage_->setPageShower([this](int page) { showPage(page); });
    searchPage_->setPlayerSelected([this] {
        playerPage().showPlayer();
        showRecordHeaders();
        showPage(5);
    });
    searchPage_->setTeamSelected([this] {
        teamPage()->showTeam();
        showRecordHeaders();
        showPage(6);
    });
}

void TVelmMain::buildRecruitPage() {
    addPageHeader(7, "lbDataProcHeader", QStringLiteral("Player Recruitment"));
    recruitPage_ = new TRecruitPage(session_, tsVelmPage[6]);
    recruitPage_->setPageShower([this](int page) { showPage(page); });
    recruitPage_->setTeamReread([this] {
        teamPage()->showTeam();
        showRecordHeaders();
    });
}

#ifdef VELMORA_SCOUTING
void TVelmMain::buildScoutingPage() {
    addPageHeader(8, "lbScoutHeader", QStringLiteral("Scouting"));
    scoutingPage_ = new TScoutingPage(session_, tsVelmPage[7]);
    scoutingPage_->setMessageShower([this](QMessageBox::Icon icon, const QString& title, const QString& text) {
        showMessage_(icon, title, text);
    });
    scoutingPage_->setPageShower([this](int page) { showPage(page); });
    scoutingPage_->setPlayerSelected([this] {
        playerPage().showPlayer();
        showRecordHeaders();
        showPage(5);
    });
    // A change of Change... that wrote the player page's player read him
    // again: the page shows him as written (a page not built yet shows the
    // record as it is when it is built).
    scoutingPage_->setPlayersChanged([this](const BatchResult& result) {
        const std::int32_t shown = session_.CurrentPlayerNo;
        if (std::none_of(result.Changed.begin(), result.Changed.end(),
                         [shown](const BatchRecordChange& c) { return c.Number == shown; }))
            return;
        if (playerPage_ != nullptr) playerPage_->showPlayer();
        showRecordHeaders();
        showTitle();
    });
}

void TVelmMain::showScouting() {
    scoutingPage()->enter(currentPage());
    showPage(8);
}
#endif

void TVelmMain::formCreate(const std::optional<std::string>& gameFolder) {
    // 1. The colour depth of the screen the window is drawn on.
    colourDepthClass_ = velmora::colourDepthClass(depth());
    // 2. The value cursors.
    for (int number : {crInc, crDec, crNoChange}) cursors_.emplace(number, drawValueCursor(number));
    // 3. The caption: the program's title and the edition.
    showTitle();
    // 4. The logo in the system's colours.
    bmLogo->setPixmap(QPixmap::fromImage(recolourToSystem(drawLogo(bmLogo->size()), SystemColours::of(palette()))));
    // 5. The window font: the system's message font where there is one.
    QFont font = designFont(kLineHeight);
    const auto face = readMessageFont([]() -> std::optional<std::string> {
        if (const auto family = systemMessageFontFamily()) return family->toStdString();
        return std::nullopt;
    });
    if (face) font = withFamily(font, QString::fromStdString(*face), kLineHeight);
    setFont(font);
    QFont headerFont = font;
    headerFont.setBold(true);
    headerFont_ = withFamily(headerFont, font.family(), kHeaderLineHeight);
    for (TExtLabel* header : headers_) header->setFont(*headerFont_);
    // 6. The first page.
    showPage(1);
    // 7. The settings, then the CM2 folder (the one given for this run, if any).
    settingsLoad_ = loadSettings(store_, settings_);
    if (scoutingPage_ != nullptr) scoutingPage_->restore(loadScoutingSettings(store_));
    checkFolder(normaliseFolder(gameFolder ? *gameFolder : settings_.GamePath));
    // 8. The version.
    lbProgramVersion->setCaption(QLatin1String(kVersionLabel));
    lbProgramVersion->setFontColor(QPalette::ButtonText);
    // 9. The indexes start empty: they are the session's.

    // In the middle of the screen (again once the frame is known).
    centreOnScreen();
}

void TVelmMain::centreOnScreen() {
    QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->geometry();
    const QSize outer = frameGeometry().size();
    move(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
}

bool TVelmMain::event(QEvent* event) {
    // The frame is known only once the window system has framed the window:
    // the first time it is, the whole window, frame included, is centred.
    const bool result = QWidget::event(event);
    if (!centred_ && isVisible() && (event->type() == QEvent::Move || event->type() == QEvent::Show) &&
        frameGeometry().size() != size()) {
        centred_ = true;
        centreOnScreen();
    }
    return result;
}

void TVelmMain::showTitle() {
    // The program's title and the edition; "(read-only)" while the slot
    // open cannot be written; an asterisk while the record on the editor
    // page in front has unsaved changes.
    const int page = currentPage();
    const bool unsaved = (page == 5 && session_.PlayerChanged) || (page == 6 && session_.TeamChanged);
    const bool readOnly = session_.Files.playerFileOpen() && !session_.readOnlyReason().empty();
    setWindowTitle(QCoreApplication::applicationName() + QLatin1String(" - ") + QLatin1String(kEditionText) +
                   (readOnly ? QLatin1String(" (read-only)") : QLatin1String()) +
                   (unsaved ? QLatin1String(" *") : QLatin1String()));
}

void TVelmMain::closeEvent(QCloseEvent* event) {
    if (!settleUnsavedChanges()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TVelmMain::settleUnsavedChanges() {
    if (!saveChangesAsk_) return true;
    if (session_.PlayerChanged && session_.CurrentPlayerNo > 0) {
        const TPlayerRecord& p = session_.CurrentPlayer;
        const QString text = fromStd(saveChangesText("%1")).arg(fromRecordText(fullPlayerName(p.FirstName, p.Surname)));
        const QMessageBox::StandardButton answer = saveChangesAsk_(text);
        if (answer == QMessageBox::Cancel) return false;
        if (answer == QMessageBox::Yes) {
            // As UPDATE: a conflict is asked about, a failure shown.
            playerPage().bnPlayerUpdateClick();
            if (session_.PlayerChanged) return false;
        }
    }
    if (session_.TeamChanged && session_.CurrentTeamNo > 0) {
        const QString text = fromStd(saveChangesText("%1")).arg(fromRecordText(session_.CurrentTeam.FullName));
        const QMessageBox::StandardButton answer = saveChangesAsk_(text);
        if (answer == QMessageBox::Cancel) return false;
        if (answer == QMessageBox::Yes) {
            teamPage()->bnTeamUpdateClick();
            if (session_.TeamChanged) return false;
        }
    }
    return true;
}

void TVelmMain::showPage(int page) {
    if (page < 1 || page > kPageCount) return;
    buildPage(page);
    // Entering setup fills its controls from the settings.
    if (page == 2 && currentPage() != 2) setupPage_->enter();
    pcVelm->setCurrentIndex(page - 1);
    showTitle();
    // The focus must not stay on a control of the page just left, or the
    // keyboard (accelerators included) would reach nothing.
    QWidget* focus = focusWidget();
    if (focus != nullptr && focus->isVisibleTo(this) && focus->isEnabled()) return;
    for (QWidget* control : tsVelmPage[static_cast<std::size_t>(page - 1)]->findChildren<QWidget*>()) {
        if ((control->focusPolicy() & Qt::TabFocus) && control->isEnabled() && control->isVisibleTo(this)) {
            control->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    bnExit->setFocus(Qt::OtherFocusReason);
}

int TVelmMain::currentPage() const { return pcVelm->currentIndex() + 1; }

bool TVelmMain::checkFolder(const std::string& folder) {
    bnSetup->setEnabled(true);
    bnOpen->setEnabled(false);
    lbOpenHint->setVisible(true);
    if (!velmora::checkFolder(folder_, folder)) {
        folderValid_ = false;
        checkedFolder_.clear();
        emit folderChecked(false, QString());
        return false;
    }
    bnOpen->setEnabled(true);
    lbOpenHint->setVisible(false);
    bnBackups->setEnabled(!session_.Backups.Root.empty());
    session_.GamePath = folder_.GamePath;
    for (int n = 1; n <= kSlotButtonCount; ++n) {
        TExtendedButton* button = bnSlot[static_cast<std::size_t>(n - 1)];
        button->setCaption(fromRecordText(folder_.Captions[static_cast<std::size_t>(n - 1)]));
        button->setEnabled(slotSelectable(folder_, n));
    }
    folderValid_ = true;
    checkedFolder_ = fromStd(folder_.GamePath);
    emit folderChecked(true, checkedFolder_);
    return true;
}

bool TVelmMain::openSlot(int slot) {
    const bool ok = session_.openSlot(slot, *openProgress_);
    if (!ok) return false;
    // An editor page not built yet shows the slot when it is built.
    if (pcPlayerData != nullptr) pcPlayerData->setCurrentIndex(session_.PlayerTab);
    if (pcTeamData != nullptr) pcTeamData->setCurrentIndex(session_.TeamTab);
    showRecordHeaders();
    if (teamPage_ != nullptr && session_.CurrentTeamNo > 0) teamPage_->showTeam();
    if (playerPage_ != nullptr && session_.CurrentPlayerNo > 0) playerPage_->showPlayer();
    showPage(session_.Page == EditorPage::Team ? 6 : 5);
    showTitle();
    return true;
}

void TVelmMain::showRecordHeaders() {
    if (lbPlayerHeader != nullptr && session_.CurrentPlayerNo > 0) {
        lbPlayerHeader->setCaption(fromRecordText(formatName(session_.CurrentPlayer.FirstName,
                                                             session_.CurrentPlayer.Surname, settings_.FormatName)));
    }
    if (lbTeamHeader != nullptr && session_.CurrentTeamNo > 0) lbTeamHeader->setCaption(fromRecordText(session_.CurrentTeam.TeamName));
}

void TVelmMain::formDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    // The search lists and the squad lists go with their pages; the
    // indexes and the files go with the run state.
    if (pcPlayerData != nullptr) session_.PlayerTab = pcPlayerData->currentIndex();
    if (pcTeamData != nullptr) session_.TeamTab = pcTeamData->currentIndex();
    settingsSave_ = session_.saveRunState(store_);
    if (!settingsSave_->Ok)
        std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                     settingsSave_->Message.c_str());
    if (scoutingPage_ != nullptr && scoutingPage_->entered()) {
        scoutingSave_ = saveScoutingSettings(store_, scoutingPage_->state());
        if (!scoutingSave_->Ok)
            std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                         scoutingSave_->Message.c_str());
    }
}

void TVelmMain::reportError(const QString& text) {
    showMessage_(QMessageBox::Critical, QCoreApplication::applicationName(), text);
}

QCursor TVelmMain::registeredCursor(int number) const {
    const auto it = cursors_.find(number);
    return it != cursors_.end() ? it->second : QCursor(Qt::ArrowCursor);
}

void TVelmMain::showMessage(QMessageBox::Icon icon, std::string_view title, std::string_view text) {
    showMessage_(icon, fromStd(title), messageText(text));
}

void TVelmMain::bnSetupClick() { showPage(2); }

void TVelmMain::bnOpenClick() { showPage(3); }

void TVelmMain::bnOpenCancelClick() { showPage(1); }

void TVelmMain::bnExitClick() { close(); }

void TVelmMain::slotButtonClick(int slot) { openSlot(slot); }

void TVelmMain::setBackupRoot(const std::filesystem::path& root) {
    // Without a folder for them (no home folder) there are no backups.
    session_.Backups = {root.empty() ? BackupWhen::Never : BackupWhen::OncePerRun, root, "velmora", {}};
    bnBackups->setEnabled(!root.empty() && !folder_.GamePath.empty());
}

void TVelmMain::bnBackupsClick() {
    if (folder_.GamePath.empty() || session_.Backups.Root.empty()) return;
    TBackupsDialog dialog(session_, folder_, session_.CurrentSlot > 0 ? session_.CurrentSlot : settings_.DefaultGame,
                          this);
    dialog.setMessageShower([this](QMessageBox::Icon icon, const QString& title, const QString& text) {
        showMessage_(icon, title, text);
    });
    // The open slot's records are read again from the files put back.
    dialog.setRestored([this](int slot) {
        if (slot != session_.CurrentSlot || !session_.Files.playerFileOpen()) return;
        if (!rereadSlot(session_)) {
            showMessage(QMessageBox::Critical, kOpenFileTitle, unableToOpenText());
            return;
        }
        if (teamPage_ != nullptr && session_.CurrentTeamNo > 0) teamPage_->showTeam();
        if (playerPage_ != nullptr && session_.CurrentPlayerNo > 0) playerPage_->showPlayer();
        showRecordHeaders();
        showTitle();
    });
    if (runBackups_) runBackups_(dialog);
    else dialog.exec();
}

}  // namespace velmora
