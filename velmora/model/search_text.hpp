#pragma once
// Search words: the user's text split at commas into at most eight words,
// each cut to 40 characters, trimmed of spaces and upper-cased (a-z only);
// a name matches when any word occurs in its upper-cased text.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora {

inline constexpr std::size_t kMaxSearchWords = 8;
inline constexpr std::size_t kMaxSearchWordLength = 40;

// Upper-cases the letters a-z only; every other byte is kept as it is.
[[nodiscard]] std::string upperCaseAscii(std::string_view text);

// Splits a search text into 0..8 words. Text after the eighth word is ignored.
[[nodiscard]] std::vector<std::string> splitSearchText(std::string_view text);

// True when some non-empty word occurs anywhere in the upper-cased name text;
// false for an empty name text or no words.
[[nodiscard]] bool matchesWords(std::string_view nameText, const std::vector<std::string>& words);

// The same test on a name text that is upper-cased already (no copy made).
[[nodiscard]] bool matchesUpperCaseWords(std::string_view upperNameText, const std::vector<std::string>& words);

// The words of one search made ready to test many names: the same answer as
// matchesUpperCaseWords. Where the processor compares sixteen bytes at once
// (SSE2), sixteen places of a text are tested together for a word's first
// two letters and the rest is compared only where both are there. Every
// text given to it must be readable kSlack bytes past its end (the bytes
// there carry no meaning).
class UpperCaseWordMatcher {
public:
    static constexpr std::size_t kSlack = 16;

    explicit UpperCaseWordMatcher(const std::vector<std::string>& words);

    // A name text that is upper-cased already.
    [[nodiscard]] bool matches(std::string_view upperNameText) const;
    // The name text `first` + " " + `second` of two texts as stored, each
    // read in place and upper-cased as it is read.
    [[nodiscard]] bool matchesPair(std::string_view first, std::string_view second) const;

private:
    struct Word {
        alignas(16) std::array<char, 16> First{};  // the first letter sixteen times
        alignas(16) std::array<char, 16> Second{}; // the second letter likewise (a word of two or more)
        std::string Text;
        std::vector<std::size_t> Spaces;  // where the word holds a space: where it may span the two texts
    };
    template <bool kUpperCased>
    [[nodiscard, gnu::always_inline]] bool anyWordIn(const char* text, std::size_t n) const;
    [[nodiscard]] bool spans(std::string_view first, std::string_view second) const;

    std::vector<std::string> texts_;  // the words as given
    std::vector<Word> words_;         // the non-empty ones, in their order
    bool anySpace_ = false;           // some word holds a space
};

// Upper-cases the letters a-z of `text` in place.
void upperCaseAsciiInPlace(std::string& text);

// --- UpperCaseWordMatcher: inline, for the walk of a search over every record

namespace matching {

inline char upperCaseChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True when the `n` bytes at `text`, upper-cased, are the `n` at `upper`.
inline bool equalUpperCased(const char* text, const char* upper, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (upperCaseChar(text[i]) != upper[i]) return false;
    return true;
}

#if defined(__SSE2__)
// Sixteen bytes with their letters a-z upper-cased; bytes from 0x80 up
// are left alone.
inline __m128i upperCased16(__m128i bytes) {
    // b - 'a' below 26 (unsigned) marks a letter: compared signed, with the
    // top bits turned over.
    const __m128i fromA = _mm_xor_si128(_mm_sub_epi8(bytes, _mm_set1_epi8('a')), _mm_set1_epi8(char(0x80)));
    const __m128i letter = _mm_cmplt_epi8(fromA, _mm_set1_epi8(static_cast<char>(0x80 + 26)));
    return _mm_xor_si128(bytes, _mm_and_si128(letter, _mm_set1_epi8(0x20)));
}

inline __m128i load16(const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }
#endif

}  // namespace matching


template <bool kUpperCased>
[[gnu::always_inline]] inline bool UpperCaseWordMatcher::anyWordIn(const char* text, std::size_t n) const {
#if defined(__SSE2__)
    // Sixteen places from `at` on; the loads reach at most at + 16 <= n + 15.
    for (std::size_t at = 0; at < n; at += 16) {
        __m128i here = matching::load16(text + at);  // the letter at each place
        if constexpr (!kUpperCased) here = matching::upperCased16(here);
        // The letter after each place: for a text of at most sixteen bytes
        // the same bytes moved by one (a word of two letters or more starts
        // at place 14 at the latest), else loaded again.
        __m128i next;
        if (n - at <= 16) {
            next = _mm_srli_si128(here, 1);
        } else {
            next = matching::load16(text + at + 1);
            if constexpr (!kUpperCased) next = matching::upperCased16(next);
        }
        for (const Word& word : words_) {
            const std::size_t m = word.Text.size();
            if (m > n || at > n - m) continue;
            const std::size_t room = n - m - at;  // the places from `at` on a word can start at: 0..room
            const auto letter = [](const std::array<char, 16>& sixteen) {
                return _mm_load_si128(reinterpret_cast<const __m128i*>(sixteen.data()));
            };
            auto places = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, letter(word.First))));
            if (m > 1) places &= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(next, letter(word.Second))));
            if (room < 15) places &= (1u << (room + 1)) - 1;
            while (places != 0) {
                const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(places));
                if (m <= 2) return true;
                if constexpr (kUpperCased) {
                    if (std::memcmp(text + place + 2, word.Text.data() + 2, m - 2) == 0) return true;
                } else {
                    if (matching::equalUpperCased(text + place + 2, word.Text.data() + 2, m - 2)) return true;
                }
                places &= places - 1;
            }
        }
    }
    return false;
#else
    const std::string_view view(text, n);
    return matchesUpperCaseWords(kUpperCased ? std::string(view) : upperCaseAscii(view), texts_);
#endif
}

inline bool UpperCaseWordMatcher::spans(std::string_view first, std::string_view second) const {
    // A word's space at k is the one between the texts when the k letters
    // before it end `first` and the rest begin `second`.
    for (const Word& word : words_) {
        const std::size_t m = word.Text.size();
        for (const std::size_t k : word.Spaces) {
            const std::size_t after = m - k - 1;
            if (k <= first.size() && after <= second.size() &&
                matching::equalUpperCased(first.data() + first.size() - k, word.Text.data(), k) &&
                matching::equalUpperCased(second.data(), word.Text.data() + k + 1, after))
                return true;
        }
    }
    return false;
}

inline bool UpperCaseWordMatcher::matches(std::string_view upperNameText) const {
    return !upperNameText.empty() && anyWordIn<true>(upperNameText.data(), upperNameText.size());
}

inline bool UpperCaseWordMatcher::matchesPair(std::string_view first, std::string_view second) const {
    // The name text always holds the space between the two, so it is never
    // empty: a word occurs in it when it occurs in one of the two texts or
    // spans the space between them.
    return anyWordIn<false>(first.data(), first.size()) || anyWordIn<false>(second.data(), second.size()) ||
           (anySpace_ && spans(first, second));
}

}  // namespace velmora
