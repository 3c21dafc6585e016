#include "model/search_text.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string_view>

namespace velmora {
namespace {

using Words = std::vector<std::string>;

TEST(SplitSearchText, FollowsTheCommaRules) {
    struct Case {
        std::string text;
        Words words;
    };
    const std::string fortyOne(41, 'x');
    // Empty words stay in the result, so " , ," gives three of them, and a ninth word such as "i"
    // is dropped.
    const Case cases[] = {
        {"", {}},
        {"smith, jones", {"SMITH", "JONES"}},
        {"a,b,c,d,e,f,g,h,i", {"A", "B", "C", "D", "E", "F", "G", "H"}},
        {" , ,", {"", "", ""}},
        {"smith,", {"SMITH", ""}},
        {fortyOne, {std::string(40, 'X')}},
        // Cut to 40 before the spaces are trimmed.
        {std::string(39, ' ') + "ab", {"A"}},
        {"M\xfcller", {"M\xfcLLER"}},  // only a-z change case
    };
    for (const Case& c : cases) EXPECT_EQ(splitSearchText(c.text), c.words) << c.text;
}

TEST(MatchesWords, FindsAnyWordAsASubstringIgnoringCase) {
    const Words smithJones = splitSearchText("smith, jones");
    EXPECT_TRUE(matchesWords("Jonesy Smithers", smithJones));
    EXPECT_TRUE(matchesWords("Paul SMITH", smithJones));
    EXPECT_FALSE(matchesWords("Paul Smit", smithJones));
    EXPECT_TRUE(matchesWords(" Ronaldo", splitSearchText("ronaldo")));  // empty first name
    EXPECT_FALSE(matchesWords("", smithJones));
    EXPECT_FALSE(matchesWords("Anyone", {}));
    // An empty string is part of any text, so matching has to pass over empty words, or this
    // search would match everyone.
    EXPECT_FALSE(matchesWords("Anyone", splitSearchText(" , ,")));
    EXPECT_TRUE(matchesWords("MANCHESTER UNITED Manchester", splitSearchText("united")));
}

// A text in a buffer of its own whose bytes past its end hold `slack`: the
// matcher may read them and must not let them count.
struct PaddedText {
    std::string buffer;
    std::size_t length = 0;
    PaddedText(std::string_view text, char slack) : buffer(text), length(text.size()) {
        buffer.append(UpperCaseWordMatcher::kSlack, slack);
    }
    [[nodiscard]] std::string_view view() const { return {buffer.data(), length}; }
};

// The matcher against the plain rule (every word as a substring of the
// upper-cased "first second"), for pairs of texts as stored and for the
// joined text upper-cased already.
void expectSameAsThePlainRule(std::string_view first, std::string_view second, const Words& words) {
    const std::string joined = std::string(first) + " " + std::string(second);
    const bool expected = matchesWords(joined, words);
    const UpperCaseWordMatcher matcher(words);
    // The bytes past each text are a word's letters, to tempt a match.
    const char slack = words.empty() || words[0].empty() ? 'X' : words[0].back();
    const PaddedText a(first, slack);
    const PaddedText b(second, slack);
    const PaddedText upper(upperCaseAscii(joined), slack);
    EXPECT_EQ(matcher.matchesPair(a.view(), b.view()), expected) << '"' << joined << '"';
    EXPECT_EQ(matcher.matches(upper.view()), expected) << '"' << joined << '"';
}

TEST(UpperCaseWordMatcher, AnswersAsThePlainRule) {
    struct Case {
        std::string first;
        std::string second;
        std::string text;
    };
    const std::string sixteen = "abcdefghijklmnop";
    const std::string forty(40, 'q');
    const Case cases[] = {
        {"Jonesy", "Smithers", "smith, jones"},
        {"Paul", "Smit", "smith, jones"},
        {"", "Ronaldo", "ronaldo"},
        {"", "", "a"},
        {"John", "Smith", "n sm"},        // across the space between the names
        {"John", "Smith", "john smith"},  // the whole name text
        {"John", "Smith", "john  smith"},
        {"Jo", "Smith", "john smith"},
        {"John", "Sm", "john smith"},
        {"Mary Ann", "Lee", "ann lee"},   // a space of the first name, then the one between
        {"Mary Ann", "Lee", "mary ann"},
        {"Mary", "Ann Lee", "y ann l"},
        {"Li", "Xu", "i x"},
        {"Li", "Xu", "li xu, q"},
        {"Al", "Bo", "al bo x"},          // longer than the whole text
        {"x", "y", "x"},                  // one letter, at the very start and end
        {"x", "y", "y"},
        {"ab", "cd", "cd"},               // two letters at the last place
        {"ab", "cd", "bc"},
        {sixteen, "z", "p"},              // the sixteenth and seventeenth places
        {sixteen, "z", "op"},
        {sixteen, "z", "p z"},
        {sixteen + "q", "z", "pq"},
        {sixteen + "qrs", "z", "qrs"},
        {forty, forty, std::string(40, 'q')},
        {forty, forty, "q q"},
        {forty.substr(0, 39) + "r", "s", "r s"},
        {"M\xfcller", "Jos\xe9", "m\xfcl"},  // bytes from 0x80 up keep their case
        {"M\xfcller", "Jos\xe9", "m\xdcl"},
        {"Jos\xe9", "x", "JOS\xc9"},
        {"O'Neil", "McDonald", "o'n, mcd"},
        {"a b", "c", "a, , b c"},
        {"Anyone", "Else", " , ,"},
    };
    for (const Case& c : cases) expectSameAsThePlainRule(c.first, c.second, splitSearchText(c.text));
    expectSameAsThePlainRule("Anyone", "Else", {});
}

TEST(UpperCaseWordMatcher, AnswersAsThePlainRuleForManyDrawnNamesAndWords) {
    // Names of up to 40 letters from a small alphabet, so that first letters
    // and near misses are common; words cut from other names or drawn.
    std::mt19937 draw(20270102);
    const std::string letters = "abAB c";
    const auto text = [&](std::size_t most) {
        std::string t(std::uniform_int_distribution<std::size_t>(0, most)(draw), 'a');
        for (char& ch : t) ch = letters[std::uniform_int_distribution<std::size_t>(0, letters.size() - 1)(draw)];
        return t;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string first = text(40);
        const std::string second = text(40);
        std::string search = text(6);
        if (round % 3 == 0) {
            const std::string joined = first + " " + second;
            const std::size_t from = std::uniform_int_distribution<std::size_t>(0, joined.size())(draw);
            search += "," + joined.substr(from, std::uniform_int_distribution<std::size_t>(1, 12)(draw));
        }
        expectSameAsThePlainRule(first, second, splitSearchText(search));
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace velmora
