/*
 * Builds a program's help text and reads its command line before the program acts on it.
 * answerEarly walks the arguments once from the left and stops at the first that asks for help or
 * the version or is unknown; otherwise it hands back the program's own options with their values
 * and leaves out Qt's. One option list drives both the help and the matching, so an option added
 * there is shown and accepted alike.
 */
#include "common/program_options.hpp"

#include <algorithm>
#include <array>

namespace programoptions {

namespace {

constexpr std::size_t kLineWidth = 79;

// The options Qt's application object reads itself, with whether each
// takes a value; Qt takes them with one dash or two.
struct QtOption {
    std::string_view Name;
    bool TakesValue;
};
constexpr std::array kQtOptions = {
    QtOption{"platform", true},  QtOption{"platformpluginpath", true}, QtOption{"platformtheme", true},
    QtOption{"plugin", true},    QtOption{"qwindowgeometry", true},    QtOption{"qwindowicon", true},
    QtOption{"qwindowtitle", true}, QtOption{"style", true},           QtOption{"stylesheet", true},
    QtOption{"session", true},   QtOption{"display", true},            QtOption{"geometry", true},
    QtOption{"title", true},     QtOption{"reverse", false},           QtOption{"widgetcount", false},
    QtOption{"nograb", false},   QtOption{"dograb", false},            QtOption{"sync", false},
};

// All the text after the dashes must match: "-style" and "--style" are found, "-style=dark" is
// not. A bare "--" leaves an empty name, which no entry has.
const QtOption* qtOption(std::string_view arg) {
    if (arg.size() < 2 || arg[0] != '-') return nullptr;
    arg.remove_prefix(arg[1] == '-' ? 2 : 1);
    for (const QtOption& option : kQtOptions)
        if (option.Name == arg) return &option;
    return nullptr;
}

// `text` wrapped at spaces into lines of at most `width` characters, each
// after the first indented by `indent` spaces.
std::string wrapped(std::string_view text, std::size_t indent, std::size_t width) {
    std::string out;
    // The caller has already filled the first line up to `indent`, so counting starts there.
    std::size_t column = indent;
    bool lineStart = true;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        if (word.empty()) continue;
        // The 1 is the space before the word: at column 74 and width 79 a word of four letters
        // still fits (79), one of five (80) moves down. A word longer than a line is not split and
        // runs past the width.
        if (!lineStart && column + 1 + word.size() > width) {
            out += '\n';
            out.append(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineStart = false;
    }
    return out;
}

std::string optionColumn(std::string_view name, std::string_view value) {
    std::string text(name);
    if (!value.empty()) {
        text += ' ';
        text += value;
    }
    return text;
}

}  // namespace

std::string_view suiteVersion() { return SUITE_VERSION; }

std::string helpText(const Program& program) {
    constexpr Option kOwn[] = {
        {"-h, --help", "", "show this text and exit"},
        {"-v, --version", "", "show the program's version and exit"},
    };
    std::size_t column = 0;
    for (const Option& option : program.Options)
        column = std::max(column, optionColumn(option.Name, option.Value).size());
    for (const Option& option : kOwn) column = std::max(column, option.Name.size());
    column += 4;  // two spaces before, two after

    std::string text = "usage: " + std::string(program.Name) + " [OPTION...]\n\n";
    text += wrapped(program.Summary, 0, kLineWidth) + "\n\nOptions:\n";
    const auto line = [&](const Option& option) {
        std::string left = "  " + optionColumn(option.Name, option.Value);
        // The subtraction cannot go below zero: `left` is at most the longest entry plus 2,
        // `column` is that entry plus 4. With "-v, --version" (13) as the longest, the help starts
        // after 17 characters.
        left.append(column - left.size(), ' ');
        text += left + wrapped(option.Help, column, kLineWidth) + "\n";
    };
    for (const Option& option : program.Options) line(option);
    for (const Option& option : kOwn) line(option);
    text += "\nQt's own options (-style STYLE, -platform NAME, ...) are taken as well.\n";
    if (!program.Notes.empty()) {
        text += '\n';
        std::string_view notes = program.Notes;
        // Each '\n' ends a paragraph that is wrapped by itself; an empty one stays as a blank
        // line. A final '\n' adds no further line, since nothing is left after it.
        while (!notes.empty()) {
            const std::size_t end = notes.find('\n');
            const std::string_view paragraph = notes.substr(0, end);
            text += paragraph.empty() ? std::string() : wrapped(paragraph, 0, kLineWidth);
            text += '\n';
            notes = end == std::string_view::npos ? std::string_view() : notes.substr(end + 1);
        }
    }
    return text;
}

EarlyAnswer answerEarly(const Program& program, int argc, const char* const* argv, std::ostream& out,
                        std::ostream& err) {
    EarlyAnswer answer;
    const std::string name(program.Name);
    const auto wrong = [&](const std::string& why) {
        err << name << ": " << why << " (try " << name << " --help)\n";
        answer.ExitCode = 2;
        answer.Arguments.clear();
        return answer;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            out << helpText(program);
            answer.ExitCode = 0;
            answer.Arguments.clear();
            return answer;
        }
        if (arg == "-v" || arg == "--version") {
            out << name << ' ' << suiteVersion() << '\n';
            answer.ExitCode = 0;
            answer.Arguments.clear();
            return answer;
        }
        // Looked up before Qt's options, so a program's own option wins over one of Qt's with the
        // same spelling.
        const auto own = std::find_if(program.Options.begin(), program.Options.end(),
                                      [&](const Option& option) { return option.Name == arg; });
        if (own != program.Options.end()) {
            answer.Arguments.emplace_back(arg);
            if (own->Value.empty()) continue;
            if (i + 1 >= argc) return wrong(std::string(arg) + " needs " + std::string(own->Value));
            // The value is taken unseen, even when it starts with a dash: a "--help" in this place
            // is a value and prints no help. Option and value stay two entries, in order.
            answer.Arguments.emplace_back(argv[++i]);
            continue;
        }
        if (const QtOption* qt = qtOption(arg)) {
            if (qt->TakesValue) ++i;
            continue;
        }
        // The option's text is the user's own: control characters are
        // shown as '?', so that the line stays one line.
        std::string shown(arg);
        // Without the cast, bytes from 0x80 up could be negative and count as below 0x20, which
        // would turn UTF-8 letters into '?'.
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
        return wrong(arg.size() > 1 && arg[0] == '-' ? "unknown option '" + shown + "'"
                                                     : "unexpected argument '" + shown + "'");
    }
    return answer;
}

}  // namespace programoptions
