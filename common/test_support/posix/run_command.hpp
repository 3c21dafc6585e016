#pragma once
// Runs a command-line program for a test and captures its exit code and its
// standard output and error.

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.hpp"

namespace testsupport {

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string shellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The lines of a command's output, without their line feeds.
inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        out.push_back(text.substr(from, end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    return out;
}

// A program that has not ended after this long is stopped, so that one that
// waits for ever fails its test instead of holding the test run up.
inline constexpr int kCommandSeconds = 120;
// The exit code of a program that was stopped for taking too long.
inline constexpr int kTimedOut = 124;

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
