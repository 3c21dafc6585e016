// Prints the bash or zsh completion of a command-line program, made from
// what the built program itself prints (common/shell_completion.hpp); run
// at build time, its output going into the completion file.
//
//   suite_completion_writer PROGRAM NAME bash|zsh [--values OPTION=WORD,WORD...]...
//       [--fields COMMAND=ARGUMENTS]... [--help-fields COMMAND=LABEL]...
//
// --values gives the words OPTION's value is one of; --fields runs
// `PROGRAM ARGUMENTS` (words split at spaces) and takes the first
// tab-separated field of each line of its output as COMMAND's field names
// (COMMAND may be "command word": the names where the command's first word
// is `word`, as in `batch players`);
// --help-fields takes them from the help's sentence that starts with LABEL
// ("Names: Strength, Perception, ... Luck."). COMMAND is empty for the
// words of a program without a command word.

#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/shell_completion.hpp"

namespace {

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The standard output of PROGRAM run with `arguments`; empty when it fails.
bool outputOf(const std::string& program, const std::vector<std::string>& arguments, std::string& output) {
    std::string command = shellQuoted(program);
    for (const std::string& argument : arguments) command += " " + shellQuoted(argument);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    return ::pclose(pipe) == 0;
}

std::vector<std::string> split(const std::string& text, char at) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, at))
        if (!part.empty()) out.push_back(part);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string shell = argc > 3 ? argv[3] : "";
    if (argc < 4 || (shell != "bash" && shell != "zsh") || argc % 2 != 0) {
        std::cerr << "usage: suite_completion_writer PROGRAM NAME bash|zsh [--values OPTION=WORDS]... "
                     "[--fields COMMAND=ARGUMENTS]... [--help-fields COMMAND=LABEL]...\n";
        return 2;
    }
    const std::string program = argv[1];
    const std::string name = argv[2];
    std::map<std::string, std::vector<std::string>> values;
    std::map<std::string, std::vector<std::string>> fields;
    std::map<std::string, std::string> helpFields;
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::string kind = argv[i];
        const std::string given = argv[i + 1];
        const std::size_t equals = given.find('=');
        if (equals == std::string::npos || (kind != "--values" && kind != "--fields" && kind != "--help-fields")) {
            std::cerr << "suite_completion_writer: '" << kind << " " << given << "' is not understood\n";
            return 2;
        }
        const std::string what = given.substr(0, equals);
        const std::string rest = given.substr(equals + 1);
        if (kind == "--help-fields") {
            helpFields[what] = rest;
            continue;
        }
        if (kind == "--values") {
            values[what] = split(rest, ',');
            continue;
        }
        std::string listing;
        if (!outputOf(program, split(rest, ' '), listing)) {
            std::cerr << "suite_completion_writer: " << program << " " << rest << " failed\n";
            return 1;
        }
        for (const std::string& line : split(listing, '\n')) fields[what].push_back(line.substr(0, line.find('\t')));
    }
    std::string help;
    if (!outputOf(program, {"--help"}, help)) {
        std::cerr << "suite_completion_writer: " << program << " --help failed\n";
        return 1;
    }
    for (const auto& [command, label] : helpFields) {
        const std::size_t start = help.find("\n" + label);
        if (start == std::string::npos) {
            std::cerr << "suite_completion_writer: the help of " << program << " has no '" << label << "'\n";
            return 1;
        }
        const std::size_t from = start + 1 + label.size();
        std::string sentence = help.substr(from, help.find('.', from) - from);
        for (char& c : sentence)
            if (c == '\n' || c == ',') c = ' ';
        fields[command] = split(sentence, ' ');
    }
    completion::Table table = completion::readUsage(name, help);
    completion::addValueWords(table, values);
    completion::addFields(table, fields);
    std::cout << (shell == "bash" ? completion::bashScript(table) : completion::zshScript(table));
    std::cout.flush();
    return std::cout ? 0 : 1;
}
