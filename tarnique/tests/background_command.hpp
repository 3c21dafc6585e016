#pragma once
// A command-line program run by a test in the background (POSIX): its
// output goes to files the test can look at while it runs, a signal can be
// sent to it, and waiting for it gives what it printed and its exit code.
// One still running when the object goes is killed.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "command_result.hpp"
#include "temp_dir.hpp"

namespace tarnique::testing {

class BackgroundCommand {
public:
    BackgroundCommand(const std::string& program, const std::vector<std::string>& args) {
        const std::string out = (dir_ / "out").string();
        const std::string err = (dir_ / "err").string();
        std::vector<std::string> words{program};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int in = ::open("/dev/null", O_RDONLY);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(in, 0);
            ::dup2(o, 1);
            ::dup2(e, 2);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~BackgroundCommand() {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    BackgroundCommand(const BackgroundCommand&) = delete;
    BackgroundCommand& operator=(const BackgroundCommand&) = delete;

    [[nodiscard]] std::string out() const { return testsupport::slurp(dir_ / "out"); }
    [[nodiscard]] std::string err() const { return testsupport::slurp(dir_ / "err"); }

    // Whether standard output came to hold `text` within `seconds`.
    bool waitForOutput(const std::string& text, int seconds = 20) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (out().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    void signal(int number) const { ::kill(pid_, number); }

    // Waits for the end (killing the program after `seconds`); the exit code
    // is -1 for a program that a signal ended.
    testsupport::CommandResult wait(int seconds = 20) {
        testsupport::CommandResult r;
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ended_ = true;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = out();
        r.err = err();
        return r;
    }

private:
    testsupport::TempDir dir_;
    pid_t pid_ = -1;
    bool ended_ = false;
};

}  // namespace tarnique::testing
