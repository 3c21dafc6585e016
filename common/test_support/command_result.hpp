#pragma once
// What a command-line program run by a test gave (run_command.hpp, the
// platform's own, runs it), and helpers for its output.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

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

// The fields of a line split at its tabs.
inline std::vector<std::string> tabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', from)) {
        fields.push_back(line.substr(from, tab - from));
        from = tab + 1;
    }
    fields.push_back(line.substr(from));
    return fields;
}

// The lines of a command's output, each split at its tabs.
inline std::vector<std::vector<std::string>> tabLines(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : splitLines(text)) lines.push_back(tabFields(line));
    return lines;
}

// A program that has not ended after this long is stopped, so that one that
// waits for ever fails its test instead of holding the test run up.
inline constexpr int kCommandSeconds = 120;
// The exit code of a program that was stopped for taking too long.
inline constexpr int kTimedOut = 124;

}  // namespace testsupport
