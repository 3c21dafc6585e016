#pragma once
// Shell completion of a command-line program, made from the synopsis lines
// of its own --help (the lines that start with the program's name, after
// "usage:" or indented), so that it completes what the program takes and
// cannot drift from it:
//
//   velmora-cli --game DIR --slot N player P [--json] | player P set Field=Value ...
//
// gives the command `player` with the flag --json, the global options --game
// (a folder) and --slot, and the forms "P" and "P set Field=Value...". A
// lower-case word is a word to type (a command, `set`, `restore`), a|b|c a
// choice, an upper-case word a value: a folder for DIR, a file for FILE,
// SAVEFILE, UNITS.db and the like, nothing to offer for others (P, TEXT).
// Options before the command word are taken anywhere, options after it by
// that command. --help is every program's.
//
// Two things --help does not spell out come from the caller: the words an
// option's value is one of (--slot: 1 to 7) and the field names of a
// command's Name=Value words (from `player set --list`).

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace completion {

// What a word of the command line can be.
struct Word {
    enum class Kind {
        Any,     // a value with nothing to offer (P, TEXT, SQL)
        Literal, // exactly Words[0]
        Choice,  // one of Words
        File,
        Folder,
        Fields,  // NAME=VALUE with the command's field names
    };
    Kind What = Kind::Any;
    std::vector<std::string> Words;
    bool Repeats = false;  // "..." after it: it may come again and again

    friend bool operator==(const Word&, const Word&) = default;
};

struct Option {
    std::string Name;
    bool TakesValue = false;
    Word Value;  // what the value is, when it takes one

    friend bool operator==(const Option&, const Option&) = default;
};

// One way of writing a command's words after its name (or, for a program
// without commands, its words).
using Form = std::vector<Word>;

struct Command {
    std::string Name;  // empty: the forms of a program that takes no command word here
    std::vector<Option> Options;
    std::vector<Form> Forms;
    std::vector<std::string> Fields;  // the names of its Name=Value words
    // The names of its Name=Value words in a form whose first word is the
    // key (`batch players`: the player fields), in place of Fields there.
    std::map<std::string, std::vector<std::string>> FieldsAfter;
};

struct Table {
    std::string Program;
    std::vector<Option> Options;  // taken anywhere on the line
    std::vector<Command> Commands;
};

// The table of `program`'s --help text.
[[nodiscard]] Table readUsage(std::string_view program, std::string_view help);

// The words of an option's value from the caller (option name -> words),
// and the field names of commands (command name -> names; "command word"
// -> the names in the forms whose first word is `word`).
void addValueWords(Table& table, const std::map<std::string, std::vector<std::string>>& words);
void addFields(Table& table, const std::map<std::string, std::vector<std::string>>& fields);

// The completion scripts: bash's (for bash-completion's completions folder)
// and zsh's (a #compdef function file).
[[nodiscard]] std::string bashScript(const Table& table);
[[nodiscard]] std::string zshScript(const Table& table);

}  // namespace completion
