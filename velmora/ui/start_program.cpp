#include "ui/start_program.hpp"

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPixmap>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>

#include "common/program_options.hpp"
#include "model/backups.hpp"
#include "platform/qsettings_store.hpp"
#include "ui/artwork.hpp"
#include "ui/instance_guard.hpp"
#include "ui/player_page.hpp"
#include "ui/recruit_page.hpp"
#ifdef VELMORA_SCOUTING
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include "model/record_changes.hpp"
#include "ui/batch_change_dialog.hpp"
#include "ui/scouting_page.hpp"
#endif
#include "ui/search_page.hpp"
#include "ui/setup_page.hpp"
#include "ui/team_page.hpp"
#include "ui/velm_main.hpp"

#include <sys/socket.h>
#include <unistd.h>

namespace velmora {

namespace {

constexpr programoptions::Option kOptions[] = {
    {"--game", "DIR", "check DIR as the CM2 folder for this run (the stored folder is neither used nor changed)"},
    {"--slot", "N", "open slot N (1..7) once the window is shown, as Open and the slot button would"},
    {"--team", "T", "with --slot: show team T (1-based) on the team page"},
    {"--screenshot", "PATH", "save a picture of the window to PATH (PNG) and exit; message boxes go to standard "
                             "error instead"},
    {"--page", "N", "with --screenshot: bring page N (1..8) to the front first"},
    {"--tab", "N", "with --screenshot: show tab N of the editor page in front (player page 1..6, team page 1..3)"},
    {"--search", "TEXT", "with --slot and --screenshot: search players and teams for TEXT on the search page first"},
    {"--recruit", "L", "with --slot and --screenshot: recruit the player of line L of the shown team's short list "
                       "first, answering its questions Yes (this writes the slot's files)"},
    {"--scout", "FILTER", "with --slot and --screenshot: show the scouting page with FILTER applied, sorted by "
                          "Ability, best first"},
    {"--change", "CHANGE", "with --scout: the picture is of Change... over every shown player with CHANGE "
                           "(Field=Value, Field+=N or Field-=N) chosen, before Yes (nothing is written)"},
};
const programoptions::Program kProgram{
    "velmora", "Edits the players and teams of the saved games of Championship Manager 2 (Enhanced, 97/98).",
    kOptions,
    "The settings are the program's own, or the file named by $VELMORA_SETTINGS. Before a slot is written its "
    "files are backed up into $VELMORA_BACKUP_DIR (default: $XDG_DATA_HOME/velmora/backups, that is "
    "~/.local/share/velmora/backups).\n"
    "\n"
    "Exits 0 after a normal run or a saved picture, 1 when another copy runs or an unattended run could not do "
    "what it was asked, 2 on wrong usage."};

// An error that leaves an event handler is reported here and the event loop
// goes on with the next event; the operation that raised it stays abandoned.
class VelmApplication final : public QApplication {
public:
    using QApplication::QApplication;
    std::function<void(const QString&)> ErrorReport;

    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            report(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            report(QStringLiteral("An unknown error stopped the operation."));
        }
        return false;
    }

private:
    void report(const QString& text) {
        if (ErrorReport) {
            ErrorReport(text);
        } else {
            std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(text));
        }
    }
};

// Message boxes of an unattended run: written to standard error.
void messageToStandardError(QMessageBox::Icon, const QString& title, const QString& text) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

QString boxText(std::string_view text) {
    QString out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

std::optional<int> numberIn(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

std::unique_ptr<QSettingsStore> programSettingsStore() {
    if (const char* file = std::getenv("VELMORA_SETTINGS"); file != nullptr && *file != '\0')
        return std::make_unique<QSettingsStore>(QString::fromLocal8Bit(file), QSettings::IniFormat);
    return std::make_unique<QSettingsStore>();
}

// Open, then the slot's button, as the user would; false (with the reason
// on standard error) when the folder or the slot does not allow it.
bool openStartSlot(TVelmMain& window, int slot) {
    const GameFolder& folder = window.gameFolder();
    if (folder.GamePath.empty()) {
        std::fprintf(stderr, "velmora: the CM2 folder is not a game folder; slot %d was not opened\n", slot);
        return false;
    }
    if (!slotSelectable(folder, slot)) {
        std::fprintf(stderr, "velmora: %s holds %d slot(s); slot %d was not opened\n", folder.GamePath.c_str(),
                     folder.SlotCount, slot);
        return false;
    }
    window.showPage(3);
    return window.openSlot(slot);
}

// A request from the system to end (SIGTERM, SIGINT, SIGHUP) closes the
// window as its close box would, so that the run state is stored and the
// guard released. The signal handler may only write to a descriptor; the
// event loop reads it.
class TerminationRequests {
public:
    explicit TerminationRequests(QWidget& window) {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0) return;
        writeEnd() = fds_[0];
        notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, &window, [this, &window] {
            char byte = 0;
            if (::read(fds_[1], &byte, 1) == 1) window.close();
        });
        struct sigaction action {};
        action.sa_handler = &TerminationRequests::handle;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
    }
    ~TerminationRequests() {
        if (notifier_ == nullptr) return;
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
        writeEnd() = -1;
        notifier_.reset();
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    TerminationRequests(const TerminationRequests&) = delete;
    TerminationRequests& operator=(const TerminationRequests&) = delete;

private:
    // The one place a signal handler can reach: the descriptor to write to.
    static int& writeEnd() {
        static int fd = -1;
        return fd;
    }
    static void handle(int) {
        const char byte = 1;
        if (writeEnd() >= 0) (void)!::write(writeEnd(), &byte, 1);
    }

    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

// The team page on team `team`, as if the user had gone there.
bool showStartTeam(TVelmMain& window, int team) {
    if (!window.teamPage()->loadTeam(team)) {
        std::fprintf(stderr, "velmora: team %d cannot be read\n", team);
        return false;
    }
    window.session().Settings.DefaultPage = 1;
    window.showPage(6);
    return true;
}

// The scouting page over every player, `filter` applied, the best first;
// false when the window has no scouting page or the filter is refused.
bool stageScouting(TVelmMain& window, const QString& filter) {
#ifdef VELMORA_SCOUTING
    TScoutingPage* page = window.scoutingPage();
    if (page == nullptr) return false;
    page->enter(window.currentPage());
    ScoutingSettings state = page->state();
    state.Filter = filter.toStdString();
    state.SortColumn = "Ability";
    state.Descending = true;
    page->restore(state);
    page->applyFilter();
    page->tvScoutPlayers->selectRow(0);
    window.showPage(8);
    if (page->appliedFilter() != state.Filter) {
        std::fprintf(stderr, "velmora: the scouting filter was refused\n");
        return false;
    }
    return true;
#else
    (void)window;
    (void)filter;
    std::fprintf(stderr, "velmora: this build has no scouting page\n");
    return false;
#endif
}

// The picture of Change... over every player the scouting page shows, with
// `change` chosen in the dialog and its preview made; false when the
// dialog has no such field or the picture cannot be saved.
bool pictureOfChange(TVelmMain& window, const QString& change, const QString& path) {
#ifdef VELMORA_SCOUTING
    TScoutingPage* page = window.scoutingPage();
    if (page == nullptr) return false;
    const FieldChange wanted = parseChange(change.toStdString());
    bool saved = false;
    page->setBatchDialogRunner([&](TBatchChangeDialog& dialog) {
        const int field = dialog.fieldChoice()->findText(QString::fromStdString(wanted.Field), Qt::MatchFixedString);
        if (field < 0 || change.indexOf(QLatin1Char('=')) < 0) {
            std::fprintf(stderr, "velmora: Change... has no field %s\n", qPrintable(QString::fromStdString(wanted.Field)));
            return;
        }
        dialog.fieldChoice()->setCurrentIndex(field);
        dialog.kindChoice()->setCurrentIndex(wanted.Change == FieldChange::Kind::Add        ? 1
                                             : wanted.Change == FieldChange::Kind::Subtract ? 2
                                                                                           : 0);
        dialog.valueEdit()->setText(QString::fromStdString(wanted.Value));
        dialog.show();
        QCoreApplication::processEvents();
        saved = dialog.grab().save(path, "PNG");
        if (!saved) std::fprintf(stderr, "velmora: cannot save the picture %s\n", qPrintable(path));
        dialog.close();
    });
    page->tvScoutPlayers->clearSelection();
    page->bnScoutChangeClick();
    return saved;
#else
    (void)window;
    (void)change;
    (void)path;
    return false;
#endif
}

// The search page with the player and team searches for `text` done.
void stageSearch(TVelmMain& window, const QString& text) {
    TSearchPage& page = window.searchPage();
    page.setTextAsker([text](const QString&, const QString&, const QString&) -> std::optional<QString> { return text; });
    window.showPage(4);
    page.bnSearchPlayerClick();
    page.bnSearchTeamClick();
}

// Line `line` of the shown team's short list recruited, its questions answered Yes.
bool stageRecruitment(TVelmMain& window, int line) {
    QListWidget* list = window.teamPage()->shortList();
    if (line > list->count()) {
        std::fprintf(stderr, "velmora: the team's short list has %d line(s)\n", static_cast<int>(list->count()));
        return false;
    }
    list->setCurrentRow(line - 1);
    window.recruitPage().setAsk([](const RecruitQuestion&) { return true; });
    window.teamPage()->bnTeamRecruitClick();
    return window.recruitPage().lastOutcome().Ran;
}

}  // namespace

ParsedOptions parseProgramOptions(const QStringList& arguments) {
    ProgramOptions options;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        const bool known = option == QLatin1String("--game") || option == QLatin1String("--slot") ||
                           option == QLatin1String("--screenshot") || option == QLatin1String("--page") ||
                           option == QLatin1String("--tab") || option == QLatin1String("--team") ||
                           option == QLatin1String("--search") || option == QLatin1String("--recruit") ||
                           option == QLatin1String("--scout") || option == QLatin1String("--change");
        if (!known) return {std::nullopt, QStringLiteral("unknown argument ") + option};
        if (i + 1 >= arguments.size()) return {std::nullopt, option + QStringLiteral(" needs a value")};
        const QString& value = arguments[++i];
        if (option == QLatin1String("--game")) {
            options.GameFolder = value.toStdString();
        } else if (option == QLatin1String("--slot")) {
            options.Slot = numberIn(value, 1, kSlotButtonCount);
            if (!options.Slot) return {std::nullopt, QStringLiteral("--slot takes a slot from 1 to 7")};
        } else if (option == QLatin1String("--screenshot")) {
            options.Screenshot = value;
        } else if (option == QLatin1String("--tab")) {
            options.Tab = numberIn(value, 1, kPlayerTabCount);
            if (!options.Tab) return {std::nullopt, QStringLiteral("--tab takes a tab from 1 to 6")};
        } else if (option == QLatin1String("--team")) {
            options.Team = numberIn(value, 1, 65535);
            if (!options.Team) return {std::nullopt, QStringLiteral("--team takes a team number from 1")};
        } else if (option == QLatin1String("--search")) {
            options.Search = value;
        } else if (option == QLatin1String("--scout")) {
            options.Scout = value;
        } else if (option == QLatin1String("--change")) {
            options.Change = value;
        } else if (option == QLatin1String("--recruit")) {
            options.Recruit = numberIn(value, 1, 16);
            if (!options.Recruit) return {std::nullopt, QStringLiteral("--recruit takes a short-list line from 1 to 16")};
        } else {
            options.Page = numberIn(value, 1, TVelmMain::kPageCount);
            if (!options.Page)
                return {std::nullopt, QStringLiteral("--page takes a page from 1 to %1").arg(TVelmMain::kPageCount)};
        }
    }
    if (options.Page && !options.Screenshot) return {std::nullopt, QStringLiteral("--page goes with --screenshot")};
    if (options.Tab && !options.Screenshot) return {std::nullopt, QStringLiteral("--tab goes with --screenshot")};
    if (options.Team && !options.Slot) return {std::nullopt, QStringLiteral("--team goes with --slot")};
    if ((options.Search || options.Recruit || options.Scout) && !(options.Screenshot && options.Slot))
        return {std::nullopt, QStringLiteral("--search, --recruit and --scout go with --slot and --screenshot")};
    if (options.Change && !options.Scout) return {std::nullopt, QStringLiteral("--change goes with --scout")};
    return {options, QString()};
}

std::unique_ptr<QMessageBox> anotherEditorBox(const QString& title) {
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical, title, boxText(kAnotherEditorText), QMessageBox::Ok);
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Once shown (the first turn of its event loop), it comes to the front
    // and asks for the focus.
    QTimer::singleShot(0, box.get(), [raw = box.get()] {
        raw->raise();
        raw->activateWindow();
    });
    return box;
}

int startProgram(int argc, char** argv) {
    // Help, version and wrong options need no display: they are answered
    // before the application is made.
    const programoptions::EarlyAnswer early = programoptions::answerEarly(kProgram, argc, argv, std::cout, std::cerr);
    if (early.ExitCode) return *early.ExitCode;
    QStringList arguments;
    for (const std::string& word : early.Arguments) arguments << QString::fromLocal8Bit(word);
    const ParsedOptions parsed = parseProgramOptions(arguments);
    if (!parsed.Options) {
        std::fprintf(stderr, "velmora: %s (try velmora --help)\n", qPrintable(parsed.Error));
        return 2;
    }
    VelmApplication app(argc, argv);
    const ProgramOptions& options = *parsed.Options;
    const bool unattended = options.Screenshot.has_value();

    // A request to end that comes while the guard is taken and the window is
    // being made waits until it can close the window, so that the guard is
    // always released on the way out.
    sigset_t endRequests;
    sigset_t previousMask;
    sigemptyset(&endRequests);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&endRequests, signal);
    ::sigprocmask(SIG_BLOCK, &endRequests, &previousMask);

    // 1. One editor at a time. The title is still the program file's name.
    const InstanceGuard guard;
    if (guard.state() == InstanceGuard::State::AlreadyRunning) {
        const QString title = QCoreApplication::applicationName();
        if (unattended) {
            messageToStandardError(QMessageBox::Critical, title, boxText(kAnotherEditorText));
        } else {
            anotherEditorBox(title)->exec();
        }
        return 1;
    }
    // 2. The application title and icon.
    QCoreApplication::setApplicationName(QString::fromUtf8(kProgramTitle.data(), kProgramTitle.size()));
    QApplication::setWindowIcon(programIcon());

    // 3. The window and the event loop.
    const std::unique_ptr<QSettingsStore> store = programSettingsStore();
    // A picture run reads the stored state as a normal start does and
    // stores nothing: the user's next start is as if it never happened.
    ReadOnlySettingsStore pictureStore(*store);
    TVelmMain window(unattended ? static_cast<SettingsStore&>(pictureStore) : *store, options.GameFolder);
    window.setBackupRoot(backupRootFrom(std::getenv("VELMORA_BACKUP_DIR"), std::getenv("XDG_DATA_HOME"),
                                        std::getenv("HOME")));
    if (unattended) window.setMessageShower(messageToStandardError);
    app.ErrorReport = [&window](const QString& text) { window.reportError(text); };
    const TerminationRequests termination(window);
    ::sigprocmask(SIG_SETMASK, &previousMask, nullptr);
    window.show();

    int result = 0;
    QTimer::singleShot(0, &window, [&] {
        bool opened = !options.Slot || openStartSlot(window, *options.Slot);
        if (opened && options.Team) opened = showStartTeam(window, *options.Team);
        if (!unattended) return;
        // The team page with no team read yet shows the current player's
        // club, as Team... on the player page would.
        if (options.Page == 6 && window.session().CurrentTeamNo < 1 && window.session().CurrentPlayerNo >= 1)
            window.playerPage().bnPlayerTeamClick();
        if (opened && options.Search) stageSearch(window, *options.Search);
        if (opened && options.Recruit) opened = stageRecruitment(window, *options.Recruit);
        if (opened && options.Scout) opened = stageScouting(window, *options.Scout);
        if (options.Page) window.showPage(*options.Page);
        // The setup page's folder tree is read in the background.
        if (window.currentPage() == 2) window.setupPage().waitForFolderTree(std::chrono::seconds(2));
        if (options.Tab) {
            // The tab of the editor page in front.
            const QLatin1String tabs(window.currentPage() == 6 ? "pcTeamData" : "pcPlayerData");
            if (auto* control = window.findChild<QTabWidget*>(tabs)) control->setCurrentIndex(*options.Tab - 1);
        }
        bool saved = false;
        if (options.Change) {
            saved = opened && pictureOfChange(window, *options.Change, *options.Screenshot);
        } else {
            saved = window.grab().save(*options.Screenshot, "PNG");
            if (!saved) std::fprintf(stderr, "velmora: cannot save the picture %s\n", qPrintable(*options.Screenshot));
        }
        result = opened && saved ? 0 : 1;
        window.close();
    });
    app.exec();
    app.ErrorReport = nullptr;
    // 4. The guard is released as it goes out of scope.
    return result;
}

}  // namespace velmora
