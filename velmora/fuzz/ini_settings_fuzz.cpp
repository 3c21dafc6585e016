// Fuzz target: a settings file read without Qt, as the command line reads
// the editor's settings. The input is the file. Reads the editor's settings
// from it as loading does, then the same values again: a second read gives
// what the first gave (a section is read once, on first use), and a text
// read is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/ini_settings.hpp"

namespace {

using namespace velmora;

// Whether every character is a well-formed UTF-8 sequence of a code point
// (no surrogate, at most U+10FFFF, shortest form).
bool validUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const std::size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "ini_settings_fuzz: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IniSettingsStore store({std::string(reinterpret_cast<const char*>(data), size)});
    ReadOnlySettingsStore readOnly(store);
    TSettings first;
    (void)loadSettings(readOnly, first);
    TSettings second;
    (void)loadSettings(readOnly, second);
    check(first.GamePath == second.GamePath && first.RecentFolders == second.RecentFolders &&
              first.SetupFlags == second.SetupFlags && first.LastPosition == second.LastPosition &&
              first.FormatName == second.FormatName && first.DefaultPage == second.DefaultPage,
          "a second read differs from the first");
    check(validUtf8(first.GamePath), "the game folder is no valid UTF-8");
    for (const std::string& folder : first.RecentFolders) check(validUtf8(folder), "a recent folder is no valid UTF-8");
    return 0;
}
