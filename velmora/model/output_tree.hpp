#pragma once
// What the commands print. The player and team commands build a tree once
// and write it either as JSON or as "Key<TAB>value" lines (nested keys joined
// by '.', lists of plain values joined by ','). Texts in the tree are UTF-8.
//
// Texts of a saved game may hold any byte, so every text a command writes
// as a line of text output goes through escapeControls (record texts through
// terminalText): no name or caption can move the cursor, recolour the
// terminal, or break a line and so forge lines of its own. JSON output keeps
// its own escapes.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/terminal_output.hpp"

namespace velmora {

// Control characters in a text of output shown as escapes (see
// common/terminal_output.hpp).
using terminal::escapeControls;

// A record text (Windows-1252) for a line of text output: converted to
// UTF-8, then escaped. A C1 escape names the byte as it is in the file.
[[nodiscard]] std::string terminalText(std::string_view cp1252);

// A message text (Windows-1252) filled from `pattern` ("%s" places, '\r'
// breaking a line) for text output: the pattern's own line breaks become
// new lines, everything else is escaped, so a '\r' that came with a filled
// in name does not break the line. A text that does not fit its pattern is
// escaped whole.
[[nodiscard]] std::string terminalMessage(std::string_view cp1252, std::string_view pattern);

// A UTF-8 text as a JSON string, quotes and escapes included.
void writeJsonString(std::ostream& out, const std::string& text);
void appendJsonString(std::string& out, std::string_view text);

class OutputNode {
public:
    enum class Kind { Number, Text, Boolean, Object, List };

    [[nodiscard]] static OutputNode number(std::int64_t value);
    // A number with a text shown after it (a tab between) in text output
    // only: the name of the team a team number stands for.
    [[nodiscard]] static OutputNode number(std::int64_t value, std::string noteUtf8);
    [[nodiscard]] static OutputNode text(std::string utf8);
    // A record text (Windows-1252), held as UTF-8.
    [[nodiscard]] static OutputNode recordText(std::string_view cp1252);
    [[nodiscard]] static OutputNode boolean(bool value);
    [[nodiscard]] static OutputNode object();
    [[nodiscard]] static OutputNode list();

    // Adds a member to an object; returns the member.
    OutputNode& add(std::string key, OutputNode value);
    // Appends an element to a list.
    OutputNode& push(OutputNode value);

    void writeJson(std::ostream& out, int indent = 0) const;
    void writeLines(std::ostream& out, const std::string& prefix = {}) const;

private:
    Kind kind_ = Kind::Object;
    std::int64_t number_ = 0;
    std::string text_;  // a text, or a number's note
    std::vector<std::pair<std::string, OutputNode>> members_;  // objects: key, value; lists: "", value
};

}  // namespace velmora
