#pragma once
// The options of a window program, read before the program makes its
// application object (which needs a display): -h/--help prints the usage on
// standard output, -v/--version the program's name and version, both with
// exit 0; an option the program does not know, or one missing its value, is
// one line on standard error and exit 2. Qt's own options (-style,
// -platform, ...) are left for the application object, which takes them out
// of the arguments as it always has.
//
//   constexpr programoptions::Option kOptions[] = {
//       {"--game", "DIR", "check DIR as the game folder for this run"},
//   };
//   const programoptions::Program program{"velmora", "edits ...", kOptions};
//   const auto early = programoptions::answerEarly(program, argc, argv, std::cout, std::cerr);
//   if (early.ExitCode) return *early.ExitCode;
//   // early.Arguments: the program's own options with their values, in order

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace programoptions {

struct Option {
    std::string_view Name;   // "--game"
    std::string_view Value;  // what it takes ("DIR"), empty for none
    std::string_view Help;   // one sentence; long ones are wrapped in the usage
};

struct Program {
    std::string_view Name;     // "velmora"
    std::string_view Summary;  // what the program does, one line
    std::span<const Option> Options;
    // Paragraphs after the options (environment variables, say); may be empty.
    std::string_view Notes = {};
};

// The suite's version, as every program gives it.
[[nodiscard]] std::string_view suiteVersion();

// The usage: "usage: NAME [OPTION...]", the summary, each option with its
// value and help, then -h/--help, -v/--version and the notes.
[[nodiscard]] std::string helpText(const Program& program);

struct EarlyAnswer {
    // Set when the program is to end now with this exit code (help,
    // version or a wrong option, already written).
    std::optional<int> ExitCode;
    // The program's own options and their values, Qt's left out.
    std::vector<std::string> Arguments;
};

[[nodiscard]] EarlyAnswer answerEarly(const Program& program, int argc, const char* const* argv, std::ostream& out,
                                      std::ostream& err);

}  // namespace programoptions
