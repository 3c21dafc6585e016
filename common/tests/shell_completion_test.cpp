// The completion files the build made for the five command lines, driven as
// the shells drive them: bash with COMP_WORDS and COMP_CWORD set and the
// function that `complete -p` names called, its COMPREPLY read back; zsh
// (where it is installed) registering the files with compinit, and running
// each file's function with `words` and CURRENT set and compadd and _files
// standing in for the completion system, so that what is offered is read
// back. They run in a folder of the test's own with a file, a file with a
// space in its name and a folder.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "run_command.hpp"
#include "temp_dir.hpp"

namespace {

using testsupport::CommandResult;
using testsupport::TempDir;

const std::string kCompletions = SUITE_COMPLETIONS_DIR;

class ShellCompletion : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(dir_ / "save1.gcd") << "x";
        std::ofstream(dir_ / "my notes.txt") << "x";
        std::filesystem::create_directory(dir_ / "games");
    }

    // What bash offers for the last of `words`.
    std::string bash(const std::vector<std::string>& words) const {
        std::vector<std::string> args = {
            "-c",
            "cd \"$1\" && source \"$2\" && shift 2 && COMP_WORDS=(\"$@\") && COMP_CWORD=$(($# - 1)) && "
            "set -- $(complete -p \"$COMP_WORDS\") && \"${@: -2:1}\" && "
            "for w in \"${COMPREPLY[@]}\"; do printf '[%s]' \"$w\"; done",
            "bash", dir_.path().string(), kCompletions + "/bash/" + words.front()};
        return offered("bash", args, words);
    }

    // What zsh offers for the last of `words`: each word as [word] (with
    // its suffix), <files> and <folders> where the file names would be.
    std::string zsh(const std::vector<std::string>& words) const {
        std::vector<std::string> args = {
            "-f", "-c",
            "cd \"$1\" && file=$2 && shift 2 || exit 1\n"
            "compadd() {\n"
            "  local suffix=\n"
            "  while [[ $1 == -* && $1 != -- ]]; do\n"
            "    if [[ $1 == -S ]]; then suffix=$2; shift; fi\n"
            "    shift\n"
            "  done\n"
            "  [[ $1 == -- ]] && shift\n"
            "  for w in \"$@\"; do print -rn -- \"[$w$suffix]\"; done\n"
            "}\n"
            "_files() { [[ $1 == -/ ]] && print -rn '<folders>' || print -rn '<files>' }\n"
            "compset() { : }\n"
            "words=(\"$@\"); CURRENT=$#\n"
            "source $file",
            "zsh", dir_.path().string(), kCompletions + "/zsh/_" + words.front()};
        return offered("zsh", args, words);
    }

    // The shell's output, run with `args` and then `words`.
    static std::string offered(const std::string& shell, std::vector<std::string> args,
                               const std::vector<std::string>& words) {
        args.insert(args.end(), words.begin(), words.end());
        const CommandResult r = testsupport::runCommand(shell, args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return r.out;
    }

    static bool haveZsh() { return testsupport::runCommand("zsh", {"-f", "-c", "exit 0"}).exitCode == 0; }

    TempDir dir_;
};

struct Case {
    std::vector<std::string> Words;  // the program's name first, the word being completed last
    std::string Bash;                // COMPREPLY, each [word]
    std::string Zsh;                 // what zsh is offered
};

const std::vector<Case>& cases() {
    static const std::vector<Case> list = {
        // Commands, and options anywhere on the line.
        {{"velmora-cli", ""},
         "[slots][positions][player][team][demo][search][recruit][query][export][import][batch][backups]",
         "[slots][positions][player][team][demo][search][recruit][query][export][import][batch][backups]"},
        {{"velmora-cli", "--game", "g", "--slot", "1", "sea"}, "[search]", ""},
        {{"velmora-cli", "--n"}, "[--no-backup]", ""},
        {{"velmora-cli", "--slot", "1", "export", "--"}, "[--game][--slot][--no-backup][--help][--format][--out]",
         ""},
        // Values: slot numbers, a folder, a choice of the command's own, after a space or an '='.
        {{"velmora-cli", "--slot", ""}, "[1][2][3][4][5][6][7]", "[1][2][3][4][5][6][7]"},
        {{"velmora-cli", "--game", ""}, "[games]", "<folders>"},
        {{"velmora-cli", "query", "SELECT 1", "--format", "t"}, "[table][tsv]", ""},
        {{"velmora-cli", "export", "players", "--format", ""}, "[csv][json]", "[csv][json]"},
        {{"velmora-cli", "export", "players", "--format", "=", "j"}, "[json]", ""},
        {{"velmora-cli", "export", "players", "--out", "s"}, "[save1.gcd]", "<files>"},
        // The words of a command: set and its field names, a table, a file.
        {{"velmora-cli", "--slot", "1", "player", "4", ""}, "[set]", "[set]"},
        {{"velmora-cli", "--slot", "1", "player", "4", "set", "Contract.Ex"},
         "[Contract.ExpiryDay=][Contract.ExpiryMonth=][Contract.ExpiryYear=]", ""},
        {{"velmora-cli", "team", "2", "set", "Blend=3", "Stadium"}, "[StadiumCapacity=]", ""},
        {{"velmora-cli", "import", "t"}, "[teams]", ""},
        {{"velmora-cli", "import", "teams", "m"}, "[my notes.txt]", "<files>"},
        // A batch's field names are its table's: the player fields, or the team fields.
        {{"velmora-cli", "batch", ""}, "[players][teams]", "[players][teams]"},
        {{"velmora-cli", "--slot", "1", "batch", "players", "Age < 21", "Abil"}, "[Ability=]", ""},
        {{"velmora-cli", "batch", "teams", "Number = 2", "Blend=3", "Stadium"}, "[StadiumCapacity=]", ""},
        {{"velmora-cli", "batch", "teams", "Number = 2", "Abil"}, "", ""},
        {{"velmora-cli", "batch", "players", "Age < 21", "Morale=20", "--d"}, "[--dry-run]", ""},
        {{"velmora-cli", "backups", ""}, "[restore]", "[restore]"},
        {{"velmora-cli", "player", "set", ""}, "", ""},
        {{"velmora-cli", "player", "set", "--l"}, "[--list]", ""},
        // The small command lines: a file first, or a command of theirs.
        {{"quillet-cli", ""}, "[backups][my notes.txt][save1.gcd][games]", "[backups]<files>"},
        {{"quillet-cli", "backups", "r"}, "[restore]", ""},
        {{"quillet-cli", "save1.gcd", "Strength=9", "Lu"}, "[Luck=]", ""},
        {{"quillet-cli", "save1.gcd", ""},
         "[Strength=][Perception=][Endurance=][Charisma=][Intelligence=][Agility=][Luck=]",
         "[Strength=][Perception=][Endurance=][Charisma=][Intelligence=][Agility=][Luck=]"},
        {{"olvassi-cli", "--side", ""}, "[ed][ucs][auto]", "[ed][ucs][auto]"},
        {{"brevant-cli", "--units", "s"}, "[save1.gcd]", "<files>"},
        {{"brevant-cli", "compare", "save1.gcd", "my"}, "[my notes.txt]", "<files>"},
        {{"tarnique-cli", "--file", "save1.gcd", "s"}, "[set][scan]", ""},
        {{"tarnique-cli", "--pid", "12", "set", "--"}, "[--block][--file][--pid][--help][--as-typed]", ""},
        {{"tarnique-cli", "scan", ""}, "[next][list][add]", "[next][list][add]"},
        {{"tarnique-cli", "scan", "next", "in"}, "[increased]", ""},
        // After "--" a word is no option.
        {{"velmora-cli", "--", "--s"}, "", ""},
    };
    return list;
}

TEST_F(ShellCompletion, BashCompletesCommandsOptionsAndValues) {
    for (const Case& c : cases()) {
        std::string line;
        for (const std::string& word : c.Words) line += "'" + word + "' ";
        SCOPED_TRACE(line);
        EXPECT_EQ(bash(c.Words), c.Bash);
    }
}

// zsh offers the same words; it picks those that fit what is typed itself,
// so the cases of a word begun are left to bash.
TEST_F(ShellCompletion, ZshOffersTheSameWords) {
    if (!haveZsh()) GTEST_SKIP() << "zsh is not installed";
    for (const Case& c : cases()) {
        if (!c.Words.back().empty()) continue;
        std::string line;
        for (const std::string& word : c.Words) line += "'" + word + "' ";
        SCOPED_TRACE(line);
        EXPECT_EQ(zsh(c.Words), c.Zsh);
    }
    // Each file is a completion function that compinit registers.
    const CommandResult r = testsupport::runCommand(
        "zsh", {"-f", "-c",
                "HOME=$2; fpath=($1 $fpath); autoload -U compinit && compinit -u -D && "
                "print -r -- $_comps[velmora-cli] $_comps[quillet-cli] $_comps[tarnique-cli] $_comps[brevant-cli] "
                "$_comps[olvassi-cli]",
                "zsh", kCompletions + "/zsh", dir_.path().string()});
    EXPECT_EQ(r.out, "_velmora-cli _quillet-cli _tarnique-cli _brevant-cli _olvassi-cli\n") << r.err;
}

// `batch players` and `batch teams` offer every field name that `player
// set` and `team set` offer, and only those.
TEST_F(ShellCompletion, BatchOffersTheFieldsOfSetForItsTable) {
    const struct {
        std::vector<std::string> Batch, Set;
    } tables[] = {
        {{"velmora-cli", "batch", "players", "Age < 21", ""}, {"velmora-cli", "player", "4", "set", ""}},
        {{"velmora-cli", "batch", "teams", "Number = 2", "Standard=3", ""}, {"velmora-cli", "team", "2", "set", ""}},
    };
    const bool zshThere = haveZsh();
    for (const auto& t : tables) {
        SCOPED_TRACE(t.Batch[2]);
        const std::string fields = bash(t.Set);
        EXPECT_NE(fields.find("=]["), std::string::npos) << fields;
        EXPECT_EQ(bash(t.Batch), fields);
        if (zshThere) {
            const std::string offered = zsh(t.Set);
            EXPECT_NE(offered.find("=]["), std::string::npos) << offered;
            EXPECT_EQ(zsh(t.Batch), offered);
        }
    }
    EXPECT_NE(bash(tables[0].Batch), bash(tables[1].Batch));
}

}  // namespace
