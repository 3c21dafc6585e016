#pragma once
// The command line run as a user runs it, for its benchmarks: its output
// thrown away, its exit status and peak memory kept; and the change lists
// they give it.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace clirun {

// What a run of the command line gave: its exit status and its largest
// resident size.
struct Run {
    int Status = -1;
    std::int64_t PeakBytes = 0;
};

// Runs velmora-cli with `args`, its output thrown away.
inline Run runCli(const std::vector<std::string>& args) {
    std::vector<std::string> words = {VELMORA_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    Run run;
    if (posix_spawn(&pid, VELMORA_CLI, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
            run.Status = WEXITSTATUS(status);
            run.PeakBytes = static_cast<std::int64_t>(usage.ru_maxrss) * 1024;  // Linux counts KiB
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// Writes a change list for `import players` that sets the Ability of
// players 1..players to `ability`.
inline void writeAbilityChanges(const std::string& path, int players, int ability) {
    std::ofstream out(path);
    out << "[\n";
    for (int n = 1; n <= players; ++n)
        out << "  {\"Number\": " << n << ", \"Ability\": " << ability << (n < players ? "},\n" : "}\n");
    out << "]\n";
}

}  // namespace clirun
