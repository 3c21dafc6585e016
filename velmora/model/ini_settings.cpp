/*
 * Finds, splits and reads settings files in the INI format of Qt's QSettings, without Qt. The path
 * list is built in order of precedence, and the store takes the files' contents in that same
 * order. Construction only cuts each text into raw sections; a lookup parses the one section its
 * key falls under, moves the results into that file's key table and drops the raw text. The first
 * file that holds the key decides the answer. The typed readers then accept or refuse what was
 * found by its kind, so a lookup changes the store even though it looks like a plain read.
 */
#include "model/ini_settings.hpp"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "common/data_file.hpp"
#include "records/text_encoding.hpp"

namespace velmora {

namespace {

constexpr std::string_view kOrganisation = "Software";
constexpr std::string_view kApplication = "Velmora";
constexpr std::string_view kExtension = ".conf";

// --- texts ------------------------------------------------------------------

// UTF-8 to UTF-16; a byte that starts no valid sequence reads as U+FFFD.
// With `pending`, a sequence cut off at the end is kept there for the next
// piece of the same text instead (it is dropped if none comes), as Qt's
// decoder of a value does.
void appendUtf16(std::u16string& out, std::string_view bytes, std::string* pending = nullptr) {
    // Holds the kept bytes and the new piece together. It must live as long as the loop below,
    // because `bytes` becomes a view of it, and the kept bytes must be copied before `pending` is
    // cleared.
    std::string joined;
    if (pending != nullptr && !pending->empty()) {
        joined = *pending + std::string(bytes);
        bytes = joined;
        pending->clear();
    }
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The lead byte gives the length of the sequence; 0 marks a continuation byte or another
        // byte that can't lead, and makes the sequence invalid below.
        std::size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Lead bytes outside C2 to F4 can't begin valid UTF-8, so waiting for more bytes would not
        // help them. The rest is kept back only when everything after the lead byte is a
        // continuation byte; otherwise it is already broken and is replaced below.
        if (pending != nullptr && length > 1 && b >= 0xC2 && b <= 0xF4 && i + length > bytes.size()) {
            bool prefix = true;
            for (std::size_t k = i + 1; k < bytes.size(); ++k) prefix = prefix && (static_cast<unsigned char>(bytes[k]) & 0xC0) == 0x80;
            if (prefix) {
                *pending = std::string(bytes.substr(i));
                return;
            }
        }
        // Smallest character allowed for each length, indexed by length. It refuses overlong
        // forms: C0 80 decodes to 0, which is below 0x80. Surrogates and values above 10FFFF are
        // refused as well.
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        valid = valid && c >= kLeast[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        if (!valid) {
            // One byte is skipped, not the whole claimed length, so a good character after a
            // broken sequence survives: E2 82 41 gives two U+FFFD and then 'A'.
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // Characters above FFFF become a surrogate pair. For U+1F600 the remainder is F600, whose
        // upper bits give D83D and lower ten bits DE00.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += length;
    }
}

// UTF-16 to UTF-8; a lone surrogate becomes '?', as in Qt's conversion.
std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate counts as a pair only with a low one right after it; the increment
        // inside the sum consumes that second unit so that it isn't read again as a lone one.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = '?';
        }
        appendUtf8(out, c);
    }
    return out;
}

// Gives -1 for anything that is not a hex digit, which callers use as the end of the digits or as
// a failed escape.
int hexValue(char16_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Used for section and key names, where line breaks count as space too. Values skip and drop just
// blanks and tabs.
bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isAsciiSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isAsciiSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Compares unit by unit, so `ascii` must be plain ASCII for the match to mean anything.
bool startsWith(std::u16string_view s, std::string_view ascii) {
    if (s.size() < ascii.size()) return false;
    for (std::size_t i = 0; i < ascii.size(); ++i)
        if (s[i] != static_cast<unsigned char>(ascii[i])) return false;
    return true;
}

// --- keys -------------------------------------------------------------------

// A key as written in a file: '\' for '/', %XX and %UXXXX for other
// characters; a '%' that starts no escape stands for itself.
std::string unescapedKey(std::string_view escaped) {
    std::u16string decoded;
    // The raw bytes are decoded before the escapes are undone, because %UXXXX names a UTF-16 unit.
    // Two escapes such as %UD83D%UDE00 thus join into one character in the final conversion. As an
    // example, a%20b\c becomes "a b/c".
    appendUtf16(decoded, escaped);
    std::u16string key;
    for (std::size_t i = 0; i < decoded.size();) {
        const char16_t c = decoded[i];
        if (c == u'\\') {
            key += u'/';
            ++i;
            continue;
        }
        // The length test also covers the look at the next character below, which would otherwise
        // run past the end on a final '%'.
        if (c != u'%' || i + 1 == decoded.size()) {
            key += c;
            ++i;
            continue;
        }
        std::size_t digits = 2, first = i + 1;
        if (decoded[first] == u'U') {
            ++first;
            digits = 4;
        }
        unsigned value = 0;
        bool ok = first + digits <= decoded.size();
        for (std::size_t k = 0; ok && k < digits; ++k) {
            const int h = hexValue(decoded[first + k]);
            ok = h >= 0;
            value = value * 16 + static_cast<unsigned>(std::max(h, 0));
        }
        if (!ok) {
            // Just the '%' is consumed here, so the characters after it are read again as ordinary
            // ones: "%4" stays "%4".
            key += u'%';
            ++i;
            continue;
        }
        key += static_cast<char16_t>(value);
        i = first + digits;
    }
    return toUtf8(key);
}

// A key as asked for: no '/' at either end, none doubled.
std::string normalisedKey(std::string_view key) {
    std::string out;
    for (const char c : key) {
        // Dropping a slash at the start or after another slash turns "/a//b/" into "a/b/", which
        // leaves at most one slash for the step after the loop to remove.
        if (c == '/' && (out.empty() || out.back() == '/')) continue;
        out += c;
    }
    if (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

// --- lines ------------------------------------------------------------------

enum : unsigned char { kSpace = 1, kSpecial = 2 };

// Line breaks carry both flags: they are skipped like blanks before a line, yet stop the scan
// inside one.
constexpr unsigned char traitsOf(char c) {
    switch (c) {
        case '\t': case ' ': return kSpace;
        case '\n': case '\r': return kSpace | kSpecial;
        case '"': case ';': case '=': case '\\': return kSpecial;
        default: return 0;
    }
}

// The next line from `pos`: false when none is left. A line ends at a line
// break outside quotes, and at a ';' outside quotes (a comment when the
// line starts with it); a '\' keeps the next character, a line break too,
// in the line. `equals` is the first '=' outside quotes, or npos.
bool readLine(std::string_view data, std::size_t& pos, std::size_t& start, std::size_t& length, std::size_t& equals) {
    // On return `start` and `equals` are offsets into `data`, not into the line, so callers
    // subtract `start` from `equals`. Passing the same `pos` back in continues after the line just
    // read.
    bool inQuotes = false;
    equals = std::string_view::npos;
    start = pos;
    while (start < data.size() && (traitsOf(data[start]) & kSpace)) ++start;
    std::size_t i = start;
    while (i < data.size()) {
        char c = data[i];
        while (!(traitsOf(c) & kSpecial)) {
            if (++i == data.size()) goto done;
            c = data[i];
        }
        ++i;
        if (c == '=') {
            if (!inQuotes && equals == std::string_view::npos) equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                // Steps back so that the line excludes the break; the next call skips it as
                // leading space.
                --i;
                goto done;
            }
        } else if (c == '\\') {
            if (i < data.size()) {
                const char escaped = data[i++];
                if (i < data.size()) {
                    const char after = data[i];
                    // A two-character line break after a '\' counts as one, in either order.
                    // Otherwise its second half would end the line.
                    if ((escaped == '\n' && after == '\r') || (escaped == '\r' && after == '\n')) ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else {  // ';'
            if (i == start + 1) {
                while (i < data.size() && data[i] != '\n' && data[i] != '\r') ++i;
                while (i < data.size() && (traitsOf(data[i]) & kSpace)) ++i;
                start = i;
            } else if (!inQuotes) {
                // The ';' is left unread, so the next call meets it as the first character and
                // skips the comment. From "a=1;note" and then "b=2" the calls give "a=1" and
                // "b=2".
                --i;
                goto done;
            }
        }
    }
done:
    pos = i;
    // Leading space is already skipped and a line that ends holds at least one character, so a
    // length of 0 means that the data is used up. `start` is then the end of the data, which the
    // constructor relies on.
    length = i - start;
    return length > 0;
}

// --- values -----------------------------------------------------------------

using Value = IniSettingsStore::Value;

// The first `limit` characters are kept even when they are blanks, which protects what an escape
// or a quote has put there.
void chopTrailingSpaces(std::u16string& s, std::size_t limit) {
    while (s.size() > limit && (s.back() == u' ' || s.back() == u'\t')) s.pop_back();
}

// A value's text: escapes undone, quotes taken away, spaces around it
// dropped unless quoted. True when an unquoted ',' makes it a list (the
// items are then in `items`).
bool unescapedValue(std::string_view str, std::u16string& text, std::vector<std::u16string>& items) {
    static constexpr std::pair<char, char16_t> kEscapes[] = {{'a', u'\a'}, {'b', u'\b'}, {'f', u'\f'},  {'n', u'\n'},
                                                             {'r', u'\r'}, {'t', u'\t'}, {'v', u'\v'},  {'"', u'"'},
                                                             {'?', u'?'},  {'\'', u'\''}, {'\\', u'\\'}};
    bool isList = false, inQuotes = false, quoted = false;
    std::string pending;  // a UTF-8 sequence cut off by an escape, a quote or a comma
    // Spaces at the end are dropped unless the text ends in a quote or an
    // escape; `chopLimit` keeps what an escape or a quote put in.
    bool chopAtEnd = true;
    std::size_t i = 0;
    const auto skipSpaces = [&] {
        while (i < str.size() && (str[i] == ' ' || str[i] == '\t')) ++i;
    };
    skipSpaces();
    // Everything before this mark survives the trimming. In a value written as a, \t and two
    // blanks, the tab made by the escape stays and the two blanks go.
    std::size_t chopLimit = text.size();
    while (i < str.size()) {
        const char c = str[i];
        if (c == '\\') {
            if (++i >= str.size()) {
                chopAtEnd = false;
                break;
            }
            const char e = str[i++];
            const auto simple = std::find_if(std::begin(kEscapes), std::end(kEscapes), [e](const auto& p) { return p.first == e; });
            if (simple != std::end(kEscapes)) {
                text += simple->second;
                chopLimit = text.size();
                continue;
            }
            const bool hex = e == 'x' && i < str.size() && hexValue(static_cast<unsigned char>(str[i])) >= 0;
            if (e == 'x' && i >= str.size()) {
                chopAtEnd = false;
                break;
            }
            if (hex || (e >= '0' && e <= '7')) {
                // All the digits that follow are taken, with no limit on their number: \x41 and
                // \101 both give 'A', but \x41b is the single unit 041B. The value is cut to 16
                // bits at each step, so \x12345 ends as 2345.
                char16_t value = hex ? 0 : static_cast<char16_t>(e - '0');
                while (i < str.size()) {
                    const int digit = hex ? hexValue(static_cast<unsigned char>(str[i]))
                                          : (str[i] >= '0' && str[i] <= '7' ? str[i] - '0' : -1);
                    if (digit < 0) break;
                    value = static_cast<char16_t>((value << (hex ? 4 : 3)) + digit);
                    ++i;
                }
                text += value;
                chopLimit = text.size();
                if (i >= str.size()) chopAtEnd = false;
                continue;
            }
            // An escaped line break adds nothing to the text, which lets a value run on over
            // several lines; a two-character break is passed over whole.
            if ((e == '\n' || e == '\r') && i < str.size() && (str[i] == '\n' || str[i] == '\r') && str[i] != e) ++i;
            chopLimit = text.size();  // any other escaped character is dropped ("\x" without a digit too)
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                // Blanks between a closing quote and what follows are no part of the text, while
                // those inside the quotes stay.
                skipSpaces();
                chopLimit = text.size();
            }
        } else if (c == ',' && !inQuotes) {
            if (!quoted) chopTrailingSpaces(text, chopLimit);
            if (!isList) {
                isList = true;
                items.clear();
            }
            // The finished item is moved out, and the text, the quoted flag and the trim mark
            // start afresh for the next item.
            items.push_back(std::move(text));
            text.clear();
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
        } else {
            // The search starts one character on because the current one is known to be ordinary
            // here, even if it is a ',' inside quotes. Stopping on it again would loop for ever.
            std::size_t j = i + 1;
            while (j < str.size() && str[j] != '\\' && str[j] != '"' && str[j] != ',') ++j;
            appendUtf16(text, str.substr(i, j - i), &pending);
            i = j;
        }
    }
    if (chopAtEnd && !quoted) chopTrailingSpaces(text, chopLimit);
    if (isList) items.push_back(std::move(text));
    return isList;
}

// The arguments of "@Rect(1 2 3 4)": split at spaces, an item kept at each ')'.
std::size_t argumentCount(std::u16string_view s, std::size_t open) {
    // Counts separators, not numbers: "@Rect(1 2 3 4)" has three blanks and one ')', so 4. A
    // doubled blank adds one, and "@Size(3  4)" then fails the test for 2 and is read as plain
    // text.
    std::size_t count = 0;
    for (std::size_t i = open + 1; i < s.size(); ++i)
        if (s[i] == u')' || s[i] == u' ') ++count;
    return count;
}

// Sorts a text by its '@' prefix. The offsets are the prefix lengths, and the closing ')' is
// dropped too: "@ByteArray(ab)" has 14 characters, so two are taken from position 11. A doubled
// '@' stands for a real one, so "@@home" reads as "@home". No value is returned for @Invalid()
// alone; unknown prefixes stay ordinary text.
std::optional<Value> valueOf(const std::u16string& text) {
    if (!text.empty() && text[0] == u'@') {
        if (text.back() == u')') {
            if (startsWith(text, "@ByteArray(")) return Value{Value::Kind::Bytes, text.substr(11, text.size() - 12)};
            if (startsWith(text, "@String(")) return Value{Value::Kind::Text, text.substr(8, text.size() - 9)};
            if (startsWith(text, "@Variant(") || startsWith(text, "@DateTime(")) return Value{Value::Kind::Other, {}};
            if ((startsWith(text, "@Rect(") && argumentCount(text, 5) == 4) ||
                (startsWith(text, "@Size(") && argumentCount(text, 5) == 2) ||
                (startsWith(text, "@Point(") && argumentCount(text, 6) == 2))
                return Value{Value::Kind::List, {}};
            if (text == u"@Invalid()") return std::nullopt;
        }
        if (startsWith(text, "@@")) return Value{Value::Kind::Text, text.substr(1)};
    }
    return Value{Value::Kind::Text, text};
}

bool isSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == u'\u0085' || c == u'\u00A0' || c == u'\u1680' ||
           (c >= u'\u2000' && c <= u'\u200A') || c == u'\u2028' || c == u'\u2029' || c == u'\u202F' ||
           c == u'\u205F' || c == u'\u3000';
}

// A text as a whole number in decimal, as QSettings hands one out: read as
// a 64-bit number (spaces around it, an optional sign, digits), then cut to
// its low 32 bits.
std::optional<std::int32_t> integerOf(std::u16string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 63;  // of a negative number; one less for a positive
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - u'0');
        // Tests before multiplying, so that magnitude * 10 + digit can't pass 2^63. That exact
        // value is let through here because it is valid after a minus sign; the check after the
        // loop refuses it for a positive number.
        if (magnitude > (kLimit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative && magnitude == kLimit) return std::nullopt;
    // Negates in unsigned arithmetic, which is defined even for 2^63. Cutting to 32 bits then
    // wraps instead of failing: "4294967297" gives 1 and "4294967295" gives -1.
    const std::uint64_t bits = negative ? ~magnitude + 1 : magnitude;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
}

}  // namespace

// --- the files --------------------------------------------------------------

std::vector<std::string> iniSettingsFiles(const std::function<std::optional<std::string>(const char*)>& environment) {
    const auto clean = [](std::string path) {
        // Works on the text of the path alone, without looking at the disk. Normalising can leave
        // a slash at the end, which would make two spellings of one directory differ; the root
        // keeps its slash.
        std::string out = std::filesystem::path(path).lexically_normal().generic_string();
        while (out.size() > 1 && out.back() == '/') out.pop_back();
        return out;
    };
    const auto variable = [&](const char* name) {
        const auto value = environment(name);
        return value ? *value : std::string();
    };
    std::string home = variable("HOME");
    home = clean(home.empty() ? "/" : home);
    std::string user = variable("XDG_CONFIG_HOME");
    // A home of "/" is replaced by nothing, so the result is "/.config" and not "//.config".
    if (user.empty()) user = (home == "/" ? "" : home) + "/.config";

    std::vector<std::string> systemDirs;
    const std::string dirs = variable("XDG_CONFIG_DIRS");
    for (std::size_t from = 0; from <= dirs.size();) {
        const std::size_t to = std::min(dirs.find(':', from), dirs.size());
        const std::string dir = dirs.substr(from, to - from);
        // Empty and relative entries are ignored. Repeated ones keep their first place, since the
        // order decides which file wins.
        if (!dir.empty() && dir[0] == '/') {
            const std::string cleaned = clean(dir);
            if (std::find(systemDirs.begin(), systemDirs.end(), cleaned) == systemDirs.end())
                systemDirs.push_back(cleaned);
        }
        from = to + 1;
    }
    if (systemDirs.empty()) systemDirs.push_back("/etc/xdg");

    const std::string appFile = std::string(kOrganisation) + "/" + std::string(kApplication) + std::string(kExtension);
    const std::string orgFile = std::string(kOrganisation) + std::string(kExtension);
    // The order is the precedence: the user's files before the system's, and within each group the
    // application's file before the organisation's. All system directories are gone through for
    // the application file before the first organisation file among them.
    std::vector<std::string> files = {user + "/" + appFile, user + "/" + orgFile};
    for (const auto& dir : systemDirs) files.push_back(dir + "/" + appFile);
    for (const auto& dir : systemDirs) files.push_back(dir + "/" + orgFile);
    return files;
}

// Cuts each text into sections without reading any key. A section is stored under its name with a
// '/' at the end, which is the prefix of its keys; lines before the first header go under the
// empty name.
IniSettingsStore::IniSettingsStore(const std::vector<std::string>& contents) {
    for (const std::string& content : contents) {
        File file;
        std::string_view data = content;
        if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
        std::string section;
        std::size_t sectionStart = 0, pos = 0, start = 0, length = 0, equals = 0;
        // Stores the lines from the end of the last header to the start of the current line. It
        // reads `section`, `sectionStart` and `start` as they are at the call, so it must run
        // before a new header changes them. A section that appears twice is joined, with a line
        // break to keep the last and first lines apart.
        const auto flush = [&] {
            std::string& lines = file.unparsed[section];
            if (!lines.empty()) lines += '\n';
            lines += data.substr(sectionStart, start - sectionStart);
        };
        while (readLine(data, pos, start, length, equals)) {
            const std::string_view line = data.substr(start, length);
            if (line[0] != '[') continue;
            flush();
            std::size_t close = line.find(']');
            // A header without its ']' takes the rest of the line as the name.
            if (close == std::string_view::npos) close = line.size();
            const std::string_view name = trimmed(line.substr(1, close - 1));
            const auto lower = [](std::string_view s) {
                std::string out(s);
                for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
                return out;
            };
            // "[General]" in any letter case means keys without a prefix. A section really called
            // General is written "[%General]", and loses just the '%', keeping its case.
            if (lower(name) == "general") {
                section.clear();
            } else {
                section = lower(name) == "%general" ? std::string(name.substr(1)) : unescapedKey(name);
                section += '/';
            }
            sectionStart = pos;
        }
        // The last section has no header after it; `start` now stands at the end of the data, so
        // this stores all that is left.
        flush();
        files_.push_back(std::move(file));
    }
}

IniSettingsStore IniSettingsStore::fromFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> contents;
    for (const std::string& path : paths) {
        const datafile::WholeFile read = datafile::readWholeFile(path);
        // A file that yields no bytes counts as an empty text, so it holds no keys and lookups go
        // on to the next path.
        contents.emplace_back(read.bytes ? std::string(read.bytes->begin(), read.bytes->end()) : std::string());
    }
    return IniSettingsStore(contents);
}

// The result points into the store's own key table, or is null when no file has the key. A value
// of an unsuitable kind still ends the search: the reader then gives nothing instead of trying a
// later file.
const Value* IniSettingsStore::find(std::string_view key, std::string_view name) {
    const std::string full = normalisedKey(std::string(key) + "/" + std::string(name));
    for (File& file : files_) {
        // The section that the key falls under is read now, if it is not yet.
        auto section = file.unparsed.end();
        if (full.find('/') != std::string::npos) {
            // Steps back to the greatest section name that does not sort after the key, then
            // checks that it is a prefix. With "video/" and "window/", the key "window/size" lands
            // on "window/".
            section = file.unparsed.upper_bound(full);
            if (section == file.unparsed.begin()) {
                section = file.unparsed.end();
            } else {
                --section;
                if (section->first.empty() || full.compare(0, section->first.size(), section->first) != 0)
                    section = file.unparsed.end();
            }
        } else if (!file.unparsed.empty() && file.unparsed.begin()->first.empty()) {
            section = file.unparsed.begin();
        }
        if (section != file.unparsed.end()) {
            const std::string_view data = section->second;
            std::size_t pos = 0, start = 0, length = 0, equals = 0;
            while (readLine(data, pos, start, length, equals)) {
                // Lines without an '=' outside quotes, which set no key, are passed over.
                if (equals == std::string_view::npos) continue;
                const std::string_view line = data.substr(start, length);
                const std::string fullKey = section->first + unescapedKey(trimmed(line.substr(0, equals - start)));
                std::u16string text;
                std::vector<std::u16string> items;
                if (unescapedValue(line.substr(equals - start + 1), text, items)) {
                    // The items of a list are not kept, just the fact that it is one. When a key
                    // is repeated in a section, the last line wins.
                    file.keys[fullKey] = Value{Value::Kind::List, {}};
                } else if (auto value = valueOf(text)) {
                    file.keys[fullKey] = std::move(*value);
                } else {
                    file.keys[fullKey] = Value{Value::Kind::Other, {}};  // @Invalid(): there, but no value
                }
            }
            // Must come after the loop, because `data` is a view of this text. With the section
            // gone, later lookups go straight to the key table.
            file.unparsed.erase(section);
        }
        if (const auto found = file.keys.find(full); found != file.keys.end()) return &found->second;
    }
    return nullptr;
}

std::optional<std::int32_t> IniSettingsStore::readInteger(std::string_view key, std::string_view name) {
    const Value* v = find(key, name);
    if (v == nullptr || v->Type != Value::Kind::Text) return std::nullopt;
    return integerOf(v->Text);
}

std::optional<std::string> IniSettingsStore::readString(std::string_view key, std::string_view name) {
    const Value* v = find(key, name);
    // A list is not refused: it comes back as an empty string, unlike a missing key, which gives
    // no value.
    if (v == nullptr || v->Type == Value::Kind::Bytes || v->Type == Value::Kind::Other) return std::nullopt;
    return v->Type == Value::Kind::Text ? toUtf8(v->Text) : std::string();
}

std::optional<std::vector<std::uint8_t>> IniSettingsStore::readBinary(std::string_view key, std::string_view name) {
    const Value* v = find(key, name);
    if (v == nullptr || v->Type != Value::Kind::Bytes) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(v->Text.size());
    // Each UTF-16 unit stands for one byte, and one above FF becomes '?'. An empty "@ByteArray()"
    // gives an empty vector, not a missing value.
    for (const char16_t c : v->Text) bytes.push_back(c <= 0xFF ? static_cast<std::uint8_t>(c) : std::uint8_t{'?'});
    return bytes;
}

}  // namespace velmora
