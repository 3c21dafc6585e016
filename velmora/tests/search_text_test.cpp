/*
 * Checks how search text is split at commas into at most eight upper-cased words, and how a name
 * is matched against the words that such a split gives.
 */
#include "model/search_text.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace velmora
