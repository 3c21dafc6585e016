// The five window programs started with no display at all (no X or Wayland
// display, Qt asked for X): help, version and wrong options are answered
// before the program would need one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_command.hpp"

namespace {

using testsupport::CommandResult;

struct Program {
    std::string Name;
    std::string Path;
    std::vector<std::string> Options;  // as the usage lists them
};

const std::vector<Program>& programs() {
    static const std::vector<Program> list = {
        {"velmora", VELMORA_PROGRAM,
         {"--game DIR", "--slot N", "--team T", "--screenshot PATH", "--page N", "--tab N", "--search TEXT",
          "--recruit L"}},
        {"quillet", QUILLET_PROGRAM, {"--screenshot PATH"}},
        {"tarnique", TARNIQUE_PROGRAM, {"--block FILE", "--pid PID", "--find VALUE", "--screenshot PATH"}},
        {"brevant", BREVANT_PROGRAM, {"--units UNITS.db", "--screenshot PATH"}},
        {"olvassi", OLVASSI_PROGRAM, {"--screenshot PATH"}},
    };
    return list;
}

CommandResult withoutDisplay(const Program& program, const std::vector<std::string>& args) {
    std::vector<std::string> line = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb", program.Path};
    line.insert(line.end(), args.begin(), args.end());
    return testsupport::runCommand("env", line);
}

TEST(WindowPrograms, AnswerHelpVersionAndWrongOptionsWithoutADisplay) {
    for (const Program& program : programs()) {
        SCOPED_TRACE(program.Name);
        for (const char* help : {"--help", "-h"}) {
            const CommandResult r = withoutDisplay(program, {help});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.out.rfind("usage: " + program.Name + " [OPTION...]\n", 0), 0u) << r.out;
            for (const std::string& option : program.Options)
                EXPECT_NE(r.out.find("\n  " + option + " "), std::string::npos) << option;
            EXPECT_EQ(r.err, "");
        }
        for (const char* version : {"--version", "-v"}) {
            const CommandResult r = withoutDisplay(program, {version});
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.out, program.Name + " " + SUITE_VERSION + "\n");
        }
        const CommandResult wrong = withoutDisplay(program, {"--frobnicate"});
        EXPECT_EQ(wrong.exitCode, 2);
        EXPECT_EQ(wrong.out, "");
        EXPECT_EQ(wrong.err, program.Name + ": unknown option '--frobnicate' (try " + program.Name + " --help)\n");
        // An option without its value is refused the same way.
        const CommandResult missing = withoutDisplay(program, {"--screenshot"});
        EXPECT_EQ(missing.exitCode, 2);
        EXPECT_EQ(missing.err, program.Name + ": --screenshot needs PATH (try " + program.Name + " --help)\n");
    }
}

}  // namespace
