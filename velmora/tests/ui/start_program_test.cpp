// The program's options, and the single-instance guard with the built
// program run as separate processes on the offscreen platform.

#include "ui/start_program.hpp"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "model/demo_folder.hpp"
#include "ui/velm_main.hpp"
#include "temp_dir.hpp"

namespace velmora {
namespace {

namespace fs = std::filesystem;

TEST(ProgramOptions, AreReadOrRefusedWithAReason) {
    struct Case {
        QStringList Arguments;
        bool Accepted;
        std::optional<std::string> Game;
        std::optional<int> Slot;
        std::optional<QString> Screenshot;
        std::optional<int> Page;
        std::optional<int> Tab = {};
    };
    const std::vector<Case> cases = {
        {{}, true, {}, {}, {}, {}},
        {{"--game", "/games/cm2", "--slot", "7"}, true, "/games/cm2", 7, {}, {}},
        {{"--screenshot", "a.png", "--page", "3", "--slot", "1"}, true, {}, 1, "a.png", 3},
        {{"--slot", "0"}, false, {}, {}, {}, {}},
        {{"--slot", "8"}, false, {}, {}, {}, {}},
        {{"--slot", "two"}, false, {}, {}, {}, {}},
        {{"--page", "3"}, false, {}, {}, {}, {}},  // a page only goes with a picture
        {{"--screenshot", "a.png", "--page", "8"}, true, {}, {}, "a.png", 8},
        {{"--screenshot", "a.png", "--page", "9"}, false, {}, {}, {}, {}},
        {{"--screenshot", "a.png", "--page", "5", "--tab", "6"}, true, {}, {}, "a.png", 5, 6},
        {{"--screenshot", "a.png", "--tab", "7"}, false, {}, {}, {}, {}},
        {{"--tab", "2"}, false, {}, {}, {}, {}},  // a tab only goes with a picture
        {{"--game"}, false, {}, {}, {}, {}},
        {{"slots"}, false, {}, {}, {}, {}},
        // Staging a picture: a team goes with a slot, a search and a
        // recruitment with a slot and a picture.
        {{"--slot", "1", "--team", "9", "--screenshot", "a.png", "--search", "x", "--recruit", "2"}, true, {}, 1,
         "a.png", {}},
        {{"--team", "9"}, false, {}, {}, {}, {}},
        {{"--slot", "1", "--search", "x"}, false, {}, {}, {}, {}},
        {{"--slot", "1", "--screenshot", "a.png", "--scout", "Age < 21"}, true, {}, 1, "a.png", {}},
        {{"--slot", "1", "--scout", "Age < 21"}, false, {}, {}, {}, {}},
        {{"--slot", "1", "--screenshot", "a.png", "--scout", "Age < 21", "--change", "Morale+=4"}, true, {}, 1,
         "a.png", {}},
        {{"--slot", "1", "--screenshot", "a.png", "--change", "Morale+=4"}, false, {}, {}, {}, {}},
        {{"--slot", "1", "--screenshot", "a.png", "--recruit", "17"}, false, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments.join(' ').toStdString());
        const ParsedOptions parsed = parseProgramOptions(c.Arguments);
        ASSERT_EQ(parsed.Options.has_value(), c.Accepted);
        if (!c.Accepted) {
            EXPECT_FALSE(parsed.Error.isEmpty());
            continue;
        }
        EXPECT_EQ(parsed.Options->GameFolder, c.Game);
        EXPECT_EQ(parsed.Options->Slot, c.Slot);
        EXPECT_EQ(parsed.Options->Screenshot, c.Screenshot);
        EXPECT_EQ(parsed.Options->Page, c.Page);
        EXPECT_EQ(parsed.Options->Tab, c.Tab);
    }
}

// The second copy's box stays above every window, the first copy's too,
// and comes to the front with the focus once shown.
TEST(AnotherEditorBox, StaysOnTopAndTakesTheFocus) {
    const auto box = anotherEditorBox(QStringLiteral("velmora"));
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(box->text(), QStringLiteral("Another editor has already running. \nTo avoid data lost, this program will be "
                                          "terminated."));
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.activateWindow();
    box->show();
    QTRY_VERIFY(box->isActiveWindow());
    box->close();
}

// Copies of the program sharing one runtime folder (where the guard lives)
// and one settings file, on the offscreen platform.
class ProgramCopies : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(dir_ / "run");
        fs::permissions(dir_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        ASSERT_TRUE(writeDemoFolder(dir_ / "game", {1, 60, 12, 3}));
        env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        env_.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env_.insert(QStringLiteral("VELMORA_SETTINGS"), path("settings.ini"));
        env_.insert(QStringLiteral("VELMORA_BACKUP_DIR"), path("backups"));
    }

    QString path(const char* name) const { return QString::fromStdString((dir_ / name).string()); }
    QString lockFile() const { return path("run") + QStringLiteral("/VELMORAINSTANCE.lock"); }

    std::unique_ptr<QProcess> start(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env_);
        process->start(QStringLiteral(VELMORA_PROGRAM), arguments);
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    // A copy that shows its window and waits, holding the guard (its lock
    // file written whole: it names the copy's process).
    std::unique_ptr<QProcess> startWaitingCopy() {
        auto first = start({QStringLiteral("--game"), path("game")});
        EXPECT_TRUE(QTest::qWaitFor([this] { return QFileInfo(lockFile()).size() > 0; }, 10000));
        return first;
    }

    // An unattended copy: it saves a picture and ends, or reports on stderr.
    struct Outcome {
        int ExitCode;
        QString Errors;
    };
    Outcome runPictureCopy(const char* picture) {
        auto copy = start({QStringLiteral("--game"), path("game"), QStringLiteral("--screenshot"), path(picture)});
        EXPECT_TRUE(copy->waitForFinished(20000));
        return {copy->exitStatus() == QProcess::NormalExit ? copy->exitCode() : -1,
                QString::fromLocal8Bit(copy->readAllStandardError())};
    }

    testsupport::TempDir tmp_;
    fs::path dir_ = tmp_.path();
    QProcessEnvironment env_ = QProcessEnvironment::systemEnvironment();
};

TEST_F(ProgramCopies, ASecondCopyEndsWithTheMessageWhileTheFirstRuns) {
    auto first = startWaitingCopy();

    const Outcome second = runPictureCopy("second.png");
    EXPECT_EQ(second.ExitCode, 1);
    // Titled with the program file's name: the title is not set yet.
    EXPECT_TRUE(second.Errors.contains(QStringLiteral(
        "velmora: Another editor has already running. \nTo avoid data lost, this program will be terminated.")))
        << second.Errors.toStdString();
    EXPECT_FALSE(QFile::exists(path("second.png")));  // it never made a window

    // The first copy is unaffected and still holds the guard.
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(QFile::exists(lockFile()));
    first->terminate();
    EXPECT_TRUE(first->waitForFinished(10000));
    // Ended normally, it released the guard: the next copy runs.
    EXPECT_FALSE(QFile::exists(lockFile()));
    EXPECT_EQ(runPictureCopy("third.png").ExitCode, 0);
}

TEST_F(ProgramCopies, TheGuardOfAKilledCopyDoesNotBlockTheNext) {
    auto first = startWaitingCopy();
    first->kill();
    ASSERT_TRUE(first->waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(lockFile()));  // left behind

    const Outcome next = runPictureCopy("next.png");
    EXPECT_EQ(next.ExitCode, 0) << next.Errors.toStdString();
    EXPECT_TRUE(QFile::exists(path("next.png")));
    EXPECT_FALSE(QFile::exists(lockFile()));  // taken over and released at its end

    // A copy killed before it wrote its number into the lock file leaves an
    // empty file: a fresh one still holds the next copy out, an old one not.
    QFile empty(lockFile());
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(runPictureCopy("fresh.png").ExitCode, 1);
    ASSERT_TRUE(empty.open(QIODevice::ReadWrite));
    ASSERT_TRUE(empty.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    empty.close();
    EXPECT_EQ(runPictureCopy("old.png").ExitCode, 0);
    EXPECT_FALSE(QFile::exists(lockFile()));
}

}  // namespace
// A picture run reads the stored state as a normal start does and stores
// nothing: no settings file is made, and one that is there keeps every byte,
// whatever page, slot or team the picture showed.
TEST_F(ProgramCopies, PictureRunsStoreNothing) {
    auto picture = [this](QStringList arguments) {
        arguments << QStringLiteral("--game") << path("game") << QStringLiteral("--screenshot") << path("p.png");
        auto copy = start(arguments);
        EXPECT_TRUE(copy->waitForFinished(20000));
        EXPECT_EQ(copy->exitCode(), 0) << copy->readAllStandardError().toStdString();
    };
    picture({QStringLiteral("--slot"), QStringLiteral("1"), QStringLiteral("--page"), QStringLiteral("6")});
    EXPECT_FALSE(QFile::exists(path("settings.ini")));
    EXPECT_FALSE(fs::exists(dir_ / "config"));

    // A normal start stores its state; picture runs after it leave it alone.
    auto first = startWaitingCopy();
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(10000));
    QFile stored(path("settings.ini"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray before = stored.readAll();
    stored.close();
    ASSERT_FALSE(before.isEmpty());
    picture({QStringLiteral("--slot"), QStringLiteral("1"), QStringLiteral("--page"), QStringLiteral("6")});
    picture({QStringLiteral("--slot"), QStringLiteral("1"), QStringLiteral("--team"), QStringLiteral("3")});
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), before);
}

#ifdef VELMORA_SCOUTING
// The Change dialog's picture: the dialog over the players the scouting
// filter shows, the change chosen, and nothing written; a change of no
// field of the dialog ends with exit 1 and no picture.
TEST_F(ProgramCopies, AChangePictureShowsTheDialogAndWritesNothing) {
    const auto files = [this] {
        std::map<std::string, testsupport::Bytes> bytes;
        for (const auto& entry : fs::directory_iterator(dir_ / "game"))
            bytes[entry.path().filename().string()] = testsupport::readFile(entry.path());
        return bytes;
    };
    const auto before = files();
    const struct {
        const char* Change;
        int ExitCode;
    } cases[] = {{"Condition=100", 0}, {"Ability+=5", 0}, {"Shoe=9", 1}, {"Condition", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Change);
        QFile::remove(path("change.png"));
        auto copy = start({QStringLiteral("--game"), path("game"), QStringLiteral("--slot"), QStringLiteral("1"),
                           QStringLiteral("--scout"), QStringLiteral("Age >= 25"), QStringLiteral("--change"),
                           QLatin1String(c.Change), QStringLiteral("--screenshot"), path("change.png")});
        ASSERT_TRUE(copy->waitForFinished(20000));
        EXPECT_EQ(copy->exitCode(), c.ExitCode) << copy->readAllStandardError().toStdString();
        const QImage picture(path("change.png"));
        if (c.ExitCode == 0) {
            // The dialog's picture, not the window's.
            EXPECT_FALSE(picture.isNull());
            EXPECT_LT(picture.width(), TVelmMain::kClientWidth);
        } else {
            EXPECT_TRUE(picture.isNull());
        }
    }
    EXPECT_EQ(files(), before);
}
#endif

}  // namespace velmora
