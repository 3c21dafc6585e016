// A window program's options read before its application object is made:
// help and version answered, wrong options refused in one line, the
// program's own options handed on and Qt's left for Qt.

#include "common/program_options.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using programoptions::Option;
using programoptions::Program;

constexpr Option kOptions[] = {
    {"--game", "DIR", "check DIR as the game folder for this run; the stored folder is neither used nor changed"},
    {"--slot", "N", "open slot N (1..7) once the window is shown"},
    {"--quiet", "", "say nothing"},
};
const Program kProgram{"velmora", "Edits the saved games.", kOptions, "The settings are the program's own."};

struct Answer {
    std::optional<int> ExitCode;
    std::vector<std::string> Arguments;
    std::string Out;
    std::string Err;
};

Answer answer(std::vector<const char*> args) {
    args.insert(args.begin(), "velmora");
    std::ostringstream out;
    std::ostringstream err;
    const auto early = programoptions::answerEarly(kProgram, static_cast<int>(args.size()), args.data(), out, err);
    return {early.ExitCode, early.Arguments, out.str(), err.str()};
}

TEST(ProgramOptions, AnswersHelpVersionAndWrongOptionsBeforeTheProgramRuns) {
    using Words = std::vector<std::string>;
    struct Case {
        std::vector<const char*> Args;
        std::optional<int> ExitCode;
        Words Arguments;
        std::string Err;
    };
    const std::vector<Case> cases = {
        {{}, std::nullopt, {}, ""},
        {{"--game", "/g", "--quiet", "--slot", "3"}, std::nullopt, {"--game", "/g", "--quiet", "--slot", "3"}, ""},
        // A value that looks like an option is still the value.
        {{"--game", "--help"}, std::nullopt, {"--game", "--help"}, ""},
        // Qt's own options, with one dash or two, are Qt's to take.
        {{"-style", "fusion", "--slot", "1", "--platform", "offscreen", "-reverse"}, std::nullopt, {"--slot", "1"}, ""},
        {{"--slot", "1", "-h"}, 0, {}, ""},
        {{"--version"}, 0, {}, ""},
        {{"--slot"}, 2, {}, "velmora: --slot needs N (try velmora --help)\n"},
        {{"--colour", "--help"}, 2, {}, "velmora: unknown option '--colour' (try velmora --help)\n"},
        {{"-g"}, 2, {}, "velmora: unknown option '-g' (try velmora --help)\n"},
        {{"slots"}, 2, {}, "velmora: unexpected argument 'slots' (try velmora --help)\n"},
        // The user's text is shown on one line whatever it holds.
        {{"--x\n\x1b[2J"}, 2, {}, "velmora: unknown option '--x??[2J' (try velmora --help)\n"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const char* arg : c.Args) line += std::string(arg) + ' ';
        SCOPED_TRACE(line);
        const Answer a = answer(c.Args);
        EXPECT_EQ(a.ExitCode, c.ExitCode);
        EXPECT_EQ(a.Arguments, c.Arguments);
        EXPECT_EQ(a.Err, c.Err);
        if (c.ExitCode != 0) {
            EXPECT_EQ(a.Out, "");
        }
    }
}

TEST(ProgramOptions, HelpListsEveryOptionWrappedAndVersionNamesTheProgram) {
    const Answer help = answer({"--help"});
    EXPECT_EQ(help.Out,
              "usage: velmora [OPTION...]\n"
              "\n"
              "Edits the saved games.\n"
              "\n"
              "Options:\n"
              "  --game DIR     check DIR as the game folder for this run; the stored folder\n"
              "                 is neither used nor changed\n"
              "  --slot N       open slot N (1..7) once the window is shown\n"
              "  --quiet        say nothing\n"
              "  -h, --help     show this text and exit\n"
              "  -v, --version  show the program's version and exit\n"
              "\n"
              "Qt's own options (-style STYLE, -platform NAME, ...) are taken as well.\n"
              "\n"
              "The settings are the program's own.\n");
    EXPECT_EQ(help.Err, "");
    EXPECT_EQ(answer({"-v"}).Out, "velmora " + std::string(programoptions::suiteVersion()) + "\n");
    EXPECT_FALSE(programoptions::suiteVersion().empty());
}

}  // namespace
