#include "search_text.hpp"


namespace velmora {

namespace {

std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

std::string upperCaseAscii(std::string_view text) {
    std::string out(text);
    upperCaseAsciiInPlace(out);
    return out;
}

void upperCaseAsciiInPlace(std::string& text) {
    for (char& c : text) c = matching::upperCaseChar(c);
}

std::vector<std::string> splitSearchText(std::string_view text) {
    std::vector<std::string> words;
    if (text.empty()) return words;
    std::string_view rest = text;
    for (std::size_t i = 0; i < kMaxSearchWords; ++i) {
        const std::size_t comma = rest.find(',');
        const std::string_view word = rest.substr(0, comma).substr(0, kMaxSearchWordLength);
        words.push_back(upperCaseAscii(trimSpaces(word)));
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return words;
}

bool matchesWords(std::string_view nameText, const std::vector<std::string>& words) {
    if (nameText.empty() || words.empty()) return false;
    return matchesUpperCaseWords(upperCaseAscii(nameText), words);
}

bool matchesUpperCaseWords(std::string_view upperNameText, const std::vector<std::string>& words) {
    if (upperNameText.empty()) return false;
    for (const std::string& word : words) {
        if (!word.empty() && upperNameText.find(word) != std::string_view::npos) return true;
    }
    return false;
}

UpperCaseWordMatcher::UpperCaseWordMatcher(const std::vector<std::string>& words) : texts_(words) {
    for (const std::string& word : words) {
        if (word.empty()) continue;
        Word w;
        w.Text = word;
        w.First.fill(word[0]);
        if (word.size() > 1) w.Second.fill(word[1]);
        for (std::size_t k = 0; k < word.size(); ++k) {
            if (word[k] == ' ') w.Spaces.push_back(k);
        }
        anySpace_ = anySpace_ || !w.Spaces.empty();
        words_.push_back(std::move(w));
    }
}

}  // namespace velmora
