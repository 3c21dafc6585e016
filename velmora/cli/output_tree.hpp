#pragma once
// What the player and team commands print, built once as a tree and written
// either as JSON or as "Key<TAB>value" lines (nested keys joined by '.',
// lists of plain values joined by ','). Texts in the tree are UTF-8.

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace velmora::cli {

class OutputNode {
public:
    enum class Kind { Number, Text, Boolean, Object, List };

    [[nodiscard]] static OutputNode number(std::int64_t value);
    [[nodiscard]] static OutputNode text(std::string utf8);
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
    std::string text_;
    std::vector<std::pair<std::string, OutputNode>> members_;  // objects: key, value; lists: "", value
};

}  // namespace velmora::cli
