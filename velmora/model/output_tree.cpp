/*
 * Builds a tree of values and writes it either as indented JSON or as tab-separated lines. A node
 * keeps its content in shared fields: number_ holds numbers and booleans, text_ holds texts and
 * number notes, and members_ holds the children of objects and lists. Both writers walk the tree
 * recursively and keep a list of plain values on one line. Texts stay unescaped in the tree; each
 * writer applies its own escapes on the way out. The free functions at the top do the escaping and
 * also serve texts that are in no tree.
 */
#include "model/output_tree.hpp"

#include <cstdio>

#include "records/text_encoding.hpp"

namespace velmora {

namespace {

// A fixed part of a message pattern: its '\r' line breaks become new lines.
std::string patternLines(std::string_view fixed) { return terminal::escapeLines(fixed, '\r'); }

}  // namespace

void appendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        // The unsigned copy keeps bytes from 0x80 up out of the "below 0x20" test where char is
        // signed. The bytes of a UTF-8 sequence therefore pass through unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else
            out += c;
    }
    out += '"';
}

void writeJsonString(std::ostream& out, const std::string& text) {
    std::string escaped;
    appendJsonString(escaped, text);
    out << escaped;
}

std::string terminalText(std::string_view cp1252) { return escapeControls(cp1252ToUtf8(cp1252)); }

std::string terminalMessage(std::string_view cp1252, std::string_view pattern) {
    const std::string text = cp1252ToUtf8(cp1252);
    const std::string_view view = text;
    // The text is matched against the fixed parts before the first "%s" and after the last. For
    // the pattern "Hi\r%s!" and the text "Hi\rBob!" the head is "Hi\r", the tail "!", and "Bob" is
    // escaped as filled-in text. The length test has to come first, so that head and tail cannot
    // overlap and the subtraction of sizes cannot wrap.
    const std::size_t firstSlot = pattern.find("%s");
    const std::string_view head = pattern.substr(0, firstSlot);
    const std::string_view tail =
        firstSlot == std::string_view::npos ? std::string_view() : pattern.substr(pattern.rfind("%s") + 2);
    // The pattern is plain ASCII, so it reads the same before and after the
    // conversion.
    if (view.size() < head.size() + tail.size() || view.substr(0, head.size()) != head ||
        view.substr(view.size() - tail.size()) != tail)
        return escapeControls(text);
    return patternLines(head) + escapeControls(view.substr(head.size(), view.size() - head.size() - tail.size())) +
           patternLines(tail);
}

OutputNode OutputNode::number(std::int64_t value) {
    OutputNode n;
    n.kind_ = Kind::Number;
    n.number_ = value;
    return n;
}

// The note shares text_ with text nodes; kind_ stays Number, so writeJson never reaches it.
OutputNode OutputNode::number(std::int64_t value, std::string noteUtf8) {
    OutputNode n = number(value);
    n.text_ = std::move(noteUtf8);
    return n;
}

OutputNode OutputNode::text(std::string utf8) {
    OutputNode n;
    n.kind_ = Kind::Text;
    n.text_ = std::move(utf8);
    return n;
}

OutputNode OutputNode::recordText(std::string_view cp1252) { return text(cp1252ToUtf8(cp1252)); }

OutputNode OutputNode::boolean(bool value) {
    OutputNode n;
    n.kind_ = Kind::Boolean;
    // Held as 1 or 0 in number_, which the writers turn back into words by testing for non-zero.
    n.number_ = value ? 1 : 0;
    return n;
}

// Relies on a new node having the kind Object by default.
OutputNode OutputNode::object() { return OutputNode(); }

OutputNode OutputNode::list() {
    OutputNode n;
    n.kind_ = Kind::List;
    return n;
}

// The reference points into members_, so a further add or push on the same node may move the
// member and leave the reference dangling. Keys are not compared: a key added twice is written
// twice, in the order of adding.
OutputNode& OutputNode::add(std::string key, OutputNode value) {
    members_.emplace_back(std::move(key), std::move(value));
    return members_.back().second;
}

OutputNode& OutputNode::push(OutputNode value) { return add({}, std::move(value)); }

void OutputNode::writeJson(std::ostream& out, int indent) const {
    switch (kind_) {
        case Kind::Number: out << number_; return;
        case Kind::Text: writeJsonString(out, text_); return;
        case Kind::Boolean: out << (number_ != 0 ? "true" : "false"); return;
        case Kind::Object:
        case Kind::List: break;
    }
    const bool isObject = kind_ == Kind::Object;
    if (members_.empty()) {
        out << (isObject ? "{}" : "[]");
        return;
    }
    // Lists of plain values stay on one line.
    bool flat = !isObject;
    // One nested object or list is enough to spread the whole list over several lines.
    for (const auto& m : members_)
        if (m.second.kind_ == Kind::Object || m.second.kind_ == Kind::List) flat = false;
    if (flat) {
        out << '[';
        for (std::size_t i = 0; i < members_.size(); ++i) {
            if (i > 0) out << ", ";
            members_[i].second.writeJson(out, indent);
        }
        out << ']';
        return;
    }
    const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    out << (isObject ? "{\n" : "[\n");
    for (std::size_t i = 0; i < members_.size(); ++i) {
        out << pad;
        if (isObject) {
            writeJsonString(out, members_[i].first);
            out << ": ";
        }
        // The key is already on this line, so the child indents only its own inner lines and its
        // closing bracket.
        members_[i].second.writeJson(out, indent + 2);
        out << (i + 1 < members_.size() ? ",\n" : "\n");
    }
    out << std::string(static_cast<std::size_t>(indent), ' ') << (isObject ? '}' : ']');
    // Only the outermost call has indent 0, as nested ones get at least 2, so the final line break
    // is written once. Plain values, empty nodes and flat lists have returned before this and end
    // without one.
    if (indent == 0) out << '\n';
}

void OutputNode::writeLines(std::ostream& out, const std::string& prefix) const {
    switch (kind_) {
        case Kind::Number:
            out << prefix << '\t' << number_;
            if (!text_.empty()) out << '\t' << escapeControls(text_);
            out << '\n';
            return;
        case Kind::Text: out << prefix << '\t' << escapeControls(text_) << '\n'; return;
        case Kind::Boolean: out << prefix << '\t' << (number_ != 0 ? "yes" : "no") << '\n'; return;
        case Kind::Object:
            // The outermost object has an empty prefix, so its keys start without a dot. An object
            // without members writes no line at all.
            for (const auto& m : members_) m.second.writeLines(out, prefix.empty() ? m.first : prefix + "." + m.first);
            return;
        case Kind::List: break;
    }
    bool flat = true;
    for (const auto& m : members_)
        if (m.second.kind_ == Kind::Object || m.second.kind_ == Kind::List) flat = false;
    // An empty list also counts as flat and gives its prefix, a tab and nothing after it.
    if (flat) {
        out << prefix << '\t';
        for (std::size_t i = 0; i < members_.size(); ++i) {
            if (i > 0) out << ',';
            const OutputNode& v = members_[i].second;
            if (v.kind_ == Kind::Text) out << escapeControls(v.text_);
            else out << v.number_;
        }
        out << '\n';
        return;
    }
    // Elements are numbered from 1: the first object of a list "Players" writes its "Age" as
    // "Players[1].Age".
    for (std::size_t i = 0; i < members_.size(); ++i)
        members_[i].second.writeLines(out, prefix + "[" + std::to_string(i + 1) + "]");
}

}  // namespace velmora
