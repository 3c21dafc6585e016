#pragma once
// The program's entry: its options, the single-instance guard, the
// application title, the main window and the event loop.
//
//   velmora [--game DIR] [--slot N [--team T]]
//           [--screenshot PATH [--page N] [--tab N] [--search TEXT] [--recruit L]
//                              [--scout FILTER [--change CHANGE]]]
//
// --game DIR    check DIR as the CM2 folder for this run (the stored folder
//               is neither used nor changed)
// --slot N      open slot N (1..7) once the window is shown, as Open and the
//               slot button would
// --screenshot  save a picture of the window to PATH and end; the run is
//               unattended, so message boxes go to standard error instead
// --team T      with --slot: show team T (1-based) on the team page
// --page N      with --screenshot: bring page N (1..7) to the front first
// --tab N       with --screenshot: the tab N of the editor page in front
// --search TEXT with --screenshot: search players and teams for TEXT on the
//               search page first
// --recruit L   with --screenshot: recruit the player of line L (1-based) of
//               the shown team's short list first, answering its questions
//               Yes (this writes the slot's files)
// --scout FILTER with --screenshot: the scouting page with FILTER applied,
//               sorted by Ability, best first
// --change CHANGE with --scout: Change... over every shown player with
//               CHANGE (Field=Value, Field+=N, Field-=N) chosen; the picture
//               is the Change dialog's, before Yes (nothing is written)
//
// The settings are the program's own (see platform/qsettings_store.hpp), or
// the file named by the environment variable VELMORA_SETTINGS. The slots'
// backups go to $VELMORA_BACKUP_DIR, else $XDG_DATA_HOME/velmora/backups
// (~/.local/share/velmora/backups; see model/backups.hpp).

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr std::string_view kProgramTitle = "Velmora";
inline constexpr std::string_view kAnotherEditorText =
    "Another editor has already running. \rTo avoid data lost, this program will be terminated.";

struct ProgramOptions {
    std::optional<std::string> GameFolder;
    std::optional<int> Slot;
    std::optional<QString> Screenshot;
    std::optional<int> Page;
    std::optional<int> Tab;  // the tab of an editor page in the picture, 1..6
    std::optional<int> Team;
    std::optional<QString> Search;
    std::optional<int> Recruit;
    std::optional<QString> Scout;  // the scouting page's filter in the picture
    std::optional<QString> Change;  // the change shown in the Change dialog's picture
};

struct ParsedOptions {
    std::optional<ProgramOptions> Options;
    QString Error;  // why the arguments were refused
};

// The box a second copy shows before it ends ("Another editor has already
// running."), titled `title`. It stays above every other window, the first
// copy's too, and takes the focus when shown: started together with the
// first copy, it must not open behind that copy's window, where the user
// would see nothing happen.
[[nodiscard]] std::unique_ptr<QMessageBox> anotherEditorBox(const QString& title);

// The options of `arguments` (without the program's name).
[[nodiscard]] ParsedOptions parseProgramOptions(const QStringList& arguments);

// Runs the program; the value is the process's exit code: 0 after a normal
// run or a saved picture, 1 when another copy runs or an unattended run
// could not do what it was asked, 2 for wrong options.
int startProgram(int argc, char** argv);

}  // namespace velmora
