// velmora-cli stopped by SIGKILL at random moments of an import of
// thousands of changes: once the slot is opened again, its files are as
// before the import or as after it, never a mix. And the command line on a
// slot it may only read, and after an interrupted change.
//
// VELMORA_CRASH_TRIALS sets the number of kills (scripts/crash-test.sh).

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "folder_snapshot.hpp"
#include "model/demo_folder.hpp"
#include "model/session.hpp"
#include "run_command.hpp"
#include "system_faults.hpp"
#include "temp_dir.hpp"

// POSIX leaves it to the program to declare this; environment() copies it for the child.
extern char** environ;

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing_folder::putBack;
using testing_folder::snapshot;
using testing_folder::Snapshot;
using Clock = std::chrono::steady_clock;

// start() spawns velmora-cli with no shell or `timeout` between, so the pid it returns is the one
// SIGKILL must reach. run() waits and returns exit code and output, for the tests that kill
// nothing.
class CliCrash : public ::testing::Test {
protected:
    // Declared first: members are initialised in this order, and the paths below are built from
    // it.
    testsupport::TempDir dir;
    fs::path game = dir / "game";
    std::string settingsFile = (dir / "settings.ini").string();
    std::string backups = (dir / "backups").string();

    void SetUp() override { ASSERT_TRUE(writeDemoFolder(game, {1, 3000, 120, 7})); }

    std::vector<std::string> environment() const {
        std::vector<std::string> env;
        // The test's own settings and backups, in place of any inherited
        // (the first of two entries of a name is the one a program sees).
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            // rfind from position 0 can match only at the start, so this tests for a prefix.
            if (entry.rfind("VELMORA_SETTINGS=", 0) != 0 && entry.rfind("VELMORA_BACKUP_DIR=", 0) != 0)
                env.push_back(entry);
        }
        env.push_back("VELMORA_SETTINGS=" + settingsFile);
        env.push_back("VELMORA_BACKUP_DIR=" + backups);
        return env;
    }

    // Starts velmora-cli with `args`, output to /dev/null.
    pid_t start(const std::vector<std::string>& args) const {
        std::vector<std::string> words = {VELMORA_CLI};
        words.insert(words.end(), args.begin(), args.end());
        // argv and envp only point into the strings of `words` and `env`. Both vectors are
        // complete before data() is taken, since a later push_back could move the strings, and
        // each pointer list must end with a null.
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = environment();
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        // posix_spawn returns an error number, not -1, so 0 is the only result for which pid means
        // anything.
        const int started = posix_spawn(&pid, VELMORA_CLI, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return started == 0 ? pid : -1;
    }

    // Returns the raw status, to be read with WIFEXITED and WEXITSTATUS. It repeats while waitpid
    // fails, as a signal may interrupt it, so pid must be a child not yet waited for.
    static int wait(pid_t pid) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0) {
        }
        return status;
    }

    testsupport::CommandResult run(std::vector<std::string> args) const {
        args.insert(args.begin(), {"VELMORA_SETTINGS=" + settingsFile, "VELMORA_BACKUP_DIR=" + backups, VELMORA_CLI});
        return testsupport::runCommand("env", args);
    }
};

TEST_F(CliCrash, AnImportKilledAtRandomMomentsLeavesOldOrNew) {
    // Every player's passing changed.
    const fs::path changes = dir / "changes.json";
    {
        std::ofstream out(changes);
        out << "[";
        // (n % 19) + 1 stays within 1 to 19, inside the skill range of 0 to 20: player 18 gets 19,
        // player 19 gets 1.
        for (int n = 1; n <= 3000; ++n) out << (n > 1 ? ",\n" : "") << R"({"Number": )" << n << R"(, "Skills": {"Passing": )" << (n % 19) + 1 << "}}";
        out << "]";
    }
    const std::vector<std::string> import = {"--game", game.string(), "--slot", "1", "import", "players", changes.string()};
    const Snapshot before = snapshot(game);
    const auto started = Clock::now();
    // An undisturbed run comes first: it gives the files as they are after the import and the time
    // from which the moments of the kills are drawn.
    const pid_t whole = start(import);
    ASSERT_GT(whole, 0);
    const int status = wait(whole);
    const auto took = Clock::now() - started;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const Snapshot after = snapshot(game);
    // If the two were equal, the trials below could not tell an import that was undone from one
    // that was finished.
    ASSERT_NE(before, after);

    const char* asked = std::getenv("VELMORA_CRASH_TRIALS");
    // atoi gives 0 for text that is no number, and max turns that into one kill; without the
    // variable there are four.
    const int trials = asked != nullptr ? std::max(1, std::atoi(asked)) : 4;
    // The seed is fixed, yet the moments differ between runs, because `span` is measured anew each
    // time.
    std::mt19937 random(20261214);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    int sawOld = 0, sawNew = 0;
    for (int trial = 0; trial < trials; ++trial) {
        putBack(game, before);
        // The writes come at the end of the run, after every change was
        // read and checked: the kills fall in its second half.
        const auto at = std::chrono::microseconds(std::uniform_int_distribution<long long>(span / 2, span)(random));
        SCOPED_TRACE("killed after " + std::to_string(at.count()) + " us of about " + std::to_string(span));
        const pid_t pid = start(import);
        // Must come before the kill: start() returns -1 when it fails, and kill(-1, SIGKILL) would
        // go to every process the test may signal.
        ASSERT_GT(pid, 0);
        // The program may have ended before the kill. Until wait() collects it, its pid is not
        // given to another process, and the trial then counts as after.
        std::this_thread::sleep_for(at);
        ::kill(pid, SIGKILL);
        wait(pid);
        TSettings settings;
        // The slot is loaded before the snapshot is taken, because opening it is what undoes an
        // interrupted change; straight after the kill the files may still be a mix.
        Session reopened(settings, game.string());
        ASSERT_TRUE(reopened.loadSlot(1)) << reopened.LoadError;
        const Snapshot now = snapshot(game);
        EXPECT_TRUE(now == before || now == after);
        // Each comparison adds 1 or 0. `before` and `after` differ, so a trial counts once at
        // most, and one that counts nowhere has failed the check above.
        sawOld += now == before;
        sawNew += now == after;
    }
    std::printf("%d kills: %d left the slot as before, %d as after\n", trials, sawOld, sawNew);
}

TEST_F(CliCrash, OpeningAfterAnInterruptedChangeSaysWhatWasUndone) {
    const Snapshot before = snapshot(game);
    {
        TSettings settings;
        Session other(settings, game.string());
        ASSERT_TRUE(other.loadSlot(1));
        ASSERT_TRUE(other.holdWriteLock().empty());
        datafile::Transaction change = other.newChange();
        for (const std::int32_t number : {10, 11, 12}) {
            ASSERT_TRUE(other.loadPlayer(number));
            TPlayerRecord changed = other.OriginalPlayer;
            // XOR with a value other than 0 changes the byte whatever it holds, so each of the
            // three blocks is a real change.
            changed.Data[5] ^= 0x55;
            other.addPlayerBlock(change, static_cast<std::size_t>(number - 1), other.OriginalPlayer.Data, changed.Data);
        }
        // The three writes take the blocks by index, 0 to 2, so three records are changed on disk
        // when the scope ends: the 3 in the message expected below.
        ASSERT_TRUE(change.begin().ok());
        for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(change.write(i).ok());
        // Gone without finishing: the journal stays.
    }
    // The undoing is no failure: the command exits with 0 and tells of it on standard error.
    const auto r = run({"--game", game.string(), "--slot", "1", "player", "10"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "An interrupted change to slot 1 was undone: 3 records put back.\n");
    EXPECT_EQ(snapshot(game), before);
}

TEST_F(CliCrash, ASlotOnReadOnlyMediaIsShownAndNotWritten) {
    const auto disk = testsupport::SmallDisk::mount(64 * 1024 * 1024);
    if (!disk) GTEST_SKIP() << "mounting a tmpfs needs root";
    // Copied while the disk still takes writes; it is made read-only only afterwards.
    fs::copy(game, disk->path() / "game");
    if (!disk->makeReadOnly()) GTEST_SKIP() << "the tmpfs cannot be made read-only here";
    const std::string folder = (disk->path() / "game").string();
    const Snapshot before = snapshot(folder);

    auto r = run({"--game", folder, "--slot", "1", "player", "4"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Surname"), std::string::npos);
    r = run({"--game", folder, "--slot", "1", "query", "SELECT COUNT(*) FROM players"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const std::vector<std::string>& writing :
         {std::vector<std::string>{"player", "4", "set", "Skills.Pace=12"},
          std::vector<std::string>{"team", "9", "set", "Blend=1"}}) {
        std::vector<std::string> args = {"--game", folder, "--slot", "1"};
        args.insert(args.end(), writing.begin(), writing.end());
        r = run(args);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_NE(r.err.find("slot 1 is open read-only ("), std::string::npos) << r.err;
        // The system's own text for EROFS, so the message gives the cause as well as the state.
        EXPECT_NE(r.err.find("Read-only file system"), std::string::npos) << r.err;
    }
    EXPECT_EQ(snapshot(folder), before);
}

}  // namespace
}  // namespace velmora
