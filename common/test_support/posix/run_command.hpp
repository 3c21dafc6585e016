#pragma once
// Runs a command-line program for a test, through the shell with
// `timeout`, and captures its exit code and its standard output and error.

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_result.hpp"
#include "temp_dir.hpp"

namespace testsupport {

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

// Runs `program` with `args` (each quoted for the shell), standard input
// from /dev/null.
inline CommandResult runCommand(const std::string& program, const std::vector<std::string>& args) {
    TempDir dir;
    std::string cmd = "timeout -k 5 " + std::to_string(kCommandSeconds) + " " + shellQuote(program);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    cmd += " </dev/null >" + shellQuote((dir / "out").string()) + " 2>" + shellQuote((dir / "err").string());
    const int status = std::system(cmd.c_str());
    CommandResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir / "out");
    r.err = slurp(dir / "err");
    return r;
}

}  // namespace testsupport
