// The settings files read without Qt give what QSettings gives: files that
// the window's own store (QSettingsStore) writes, and files written by hand,
// are read both ways and must agree value for value.

#include "model/ini_settings.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/qsettings_store.hpp"
#include "scoped_env.hpp"
#include "temp_dir.hpp"

namespace velmora {
namespace {

QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// The parent folders are made first because an output stream does not create them. Binary mode
// keeps the line ends and raw bytes of the text as given.
void writeText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

using Probe = std::pair<std::string, std::string>;  // key, value name

// Every probe read as a number, a text and a block through both stores.
void expectSameReads(SettingsStore& qt, SettingsStore& ini, const std::vector<Probe>& probes, const std::string& what) {
    // QSettings is the reference here: the stores must agree, whatever the value is. Each probe is
    // read in all three forms whichever way it was written, so conversions, such as a text read as
    // a number, are compared too. EXPECT lets the remaining probes run after a mismatch, and the
    // trace names the one that differed.
    for (const auto& [key, name] : probes) {
        SCOPED_TRACE(what + ": " + key + "/" + name);
        EXPECT_EQ(ini.readInteger(key, name), qt.readInteger(key, name));
        EXPECT_EQ(ini.readString(key, name), qt.readString(key, name));
        EXPECT_EQ(ini.readBinary(key, name), qt.readBinary(key, name));
    }
}

TEST(IniSettings, ReadsWhatTheWindowsStoreWrote) {
    testsupport::TempDir dir;
    const std::filesystem::path file = dir / "written.ini";
    std::vector<std::uint8_t> everyByte;
    // The counter is an int because an eight-bit one would wrap from 255 to 0 and never reach 256.
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<std::uint8_t>(b));
    // Where a length is given, it counts the bytes of the text: built from the literal alone, a
    // string would stop at a zero byte. The literal holding that byte is split because \01 in one
    // piece is a single octal escape; split, it gives the four bytes a, zero, 1 and b.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"Plain", "/games/cm2/"},
        {"Spaces", "  a folder with spaces at both ends  "},
        {"Separators", "a,b;c=d"},
        {"Quotes and backslashes", "C:\\Games\\\"CM2\"\\"},
        {"Controls", std::string("line\nbreak\ttab\rreturn\x01\x1f\x7f", 24)},
        {"Nul then digit", std::string("a\0" "1b", 4)},
        {"Non-ASCII", "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"At sign", "@ByteArray(not a block)"},
        {"Digits", "0042"},
        {"Empty", ""},
        {"Recent", "/one/\n/two, with comma/\n/three/"},
    };
    const std::vector<std::pair<std::string, std::int32_t>> numbers = {
        {"Zero", 0}, {"Minus one", -1}, {"Largest", INT_MAX}, {"Smallest", INT_MIN}};
    // In the third block a zero stands before the character 1 and 0xFF before F, so a byte likely
    // to be escaped is followed by a character that could be taken for one more digit of the
    // escape.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> blocks = {
        {"Every byte", everyByte},
        {"No bytes", {}},
        {"Nul before digits", {0, '1', '2', 0, 'a', 0xFF, 'F'}},
        {"Last Position", std::vector<std::uint8_t>(40, 0x20)},
    };
    // Declared outside the writing block because it is filled there and used after it. Four keys
    // with 11 texts, 4 numbers and 4 blocks each give 76 probes, and the six added further down
    // make 82.
    std::vector<Probe> probes;
    {
        QSettingsStore store(qpath(file), QSettings::IniFormat);
        TSettings settings;
        settings.GamePath = "/home/player/.wine/drive_c/CM2 \xC3\xA9t\xC3\xA9/";
        settings.RecentFolders = {"/a/", "/b, c/"};
        ASSERT_TRUE(saveSetup(store, settings).Ok);
        for (const auto& key : {std::string(kMainKey), std::string(kSetupKey), std::string("General"), std::string("a/b/c")}) {
            for (const auto& [name, text] : texts) {
                ASSERT_TRUE(store.writeString(key, name, text));
                probes.emplace_back(key, name);
            }
            for (const auto& [name, number] : numbers) {
                ASSERT_TRUE(store.writeInteger(key, name, number));
                probes.emplace_back(key, name);
            }
            for (const auto& [name, bytes] : blocks) {
                ASSERT_TRUE(store.writeBinary(key, name, bytes));
                probes.emplace_back(key, name);
            }
        }
        ASSERT_TRUE(store.flush());
    }
    for (const auto name : {kGamePathValue, kFormatNameValue, kSetupFlagsValue, kRecentFoldersValue, kBackupsKeptValue})
        probes.emplace_back(std::string(kSetupKey), std::string(name));
    // No write above uses this name, so the stores must also agree on what an absent value gives.
    probes.emplace_back(std::string(kMainKey), "Missing");

    QSettingsStore qt(qpath(file), QSettings::IniFormat);
    IniSettingsStore ini = IniSettingsStore::fromFiles({file.string()});
    expectSameReads(qt, ini, probes, "written");
    // A check against the bytes themselves, since two stores that were wrong in the same way would
    // still agree with each other.
    EXPECT_EQ(ini.readBinary("General", "Every byte"), everyByte);

    // And the editor's own reading gives the same settings.
    QSettingsStore qtAgain(qpath(file), QSettings::IniFormat);
    // Each side goes through the same wrapper and the same loadSettings into its own TSettings, so
    // a field that differs points to the store beneath.
    IniSettingsStore iniAgain = IniSettingsStore::fromFiles({file.string()});
    ReadOnlySettingsStore qtRead(qtAgain), iniRead(iniAgain);
    TSettings fromQt, fromIni;
    (void)loadSettings(qtRead, fromQt);
    (void)loadSettings(iniRead, fromIni);
    EXPECT_EQ(fromIni.GamePath, fromQt.GamePath);
    EXPECT_EQ(fromIni.RecentFolders, fromQt.RecentFolders);
    EXPECT_EQ(fromIni.SetupFlags, fromQt.SetupFlags);
    EXPECT_EQ(fromIni.LastPosition, fromQt.LastPosition);
    EXPECT_EQ(fromIni.FormatName, fromQt.FormatName);
}

// Files as a user or another program may leave them.
TEST(IniSettings, ReadsHandWrittenFilesAsQSettingsDoes) {
    // All eight probes are put to each file, though no file sets them all, so absent keys are
    // compared along with present ones.
    const std::vector<Probe> probes = {
        {"2.0:9798", "Default Page"}, {"2.0:9798/Setup", "CM2 Path Name"}, {"2.0:9798/Setup", "Format Name"},
        {"2.0:9798/Setup", "Setup Flags"}, {"a", "b"}, {"a", "c"}, {"a/b", "c"}, {"x", "y"},
    };
    // A doubled backslash puts an escape into the file for the reader to decode, while a single
    // one, as in \xC3, puts the raw byte there. Some numbers sit just past a limit: 2147483648 is
    // one above the largest 32-bit value, 4294967297 would become 1 if cut to 32 bits, and
    // 9223372036854775808 is one above the largest 64-bit value.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"sections and keys escaped",
         "[2.0%3A9798]\nDefault%20Page=1\nSetup\\CM2%20Path%20Name=/games/\nSetup\\Format%20Name=2\n"},
        {"a section per key",
         "[2.0%3A9798\\Setup]\nCM2%20Path%20Name=/g/\n[2.0%3A9798]\nDefault%20Page=3\nSetup\\CM2%20Path%20Name=/other/\n"},
        {"a section written twice", "[a]\nb=1\n[x]\ny=2\n[a]\nc=3\nb=4\n"},
        {"lists", "[a]\nb=one, two\nc=\"one, two\"\n[x]\ny=@Rect(1 2 3 4)\n"},
        {"a list with a value of Qt's own", "[a]\nb=@Invalid(), 2\nc=@@x, y\n"},
        {"escapes", "[a]\nb=\\x41\\102\\q\\\"\\\\\\n end\nc=\"  quoted  \"  \n[x]\ny=\\x4g\n"},
        {"numbers with spaces and signs", "[a]\nb=  +12  \nc=\" 7 \"\n[x]\ny=12x\n[2.0%3A9798]\nDefault%20Page=2147483648\n"},
        {"numbers past 32 bits", "[a]\nb=4294967297\nc=-9223372036854775808\n[a\\b]\nc=9223372036854775808\n"
                                 "[x]\ny=9223372036854775807\n"},
        {"numbers of other forms", "[a]\nb=1.5\nc=0x10\n[a\\b]\nc=1e3\n[x]\ny=-\n"},
        {"texts in Qt's own form", "[a]\nb=@String(a\\0b)\nc=@String(x\n[x]\ny=@Size(1 2)\n"},
        {"comments, blank lines and line ends",
         "\xEF\xBB\xBF; a comment\r\n\r\n[a]\r\nb = 5 ; after\r\n;c=6\r\nc=7\r\n  [x]  \r\ny\r\n"},
        {"a line continued", "[a]\nb=first\\\nsecond\nc=\"quoted\nacross lines\"\n"},
        {"General and %General", "[General]\nx=1\n[%General]\ny=2\n[a]\nb=@Invalid()\n"},
        {"blocks", "[2.0%3A9798]\nSetup\\Setup%20Flags=@ByteArray(\\0\\x1\\xff\\x100\xC3\xA9)\n[a]\nb=@ByteArray()\n"},
        {"unicode keys", "[a]\n%U0062=u\n%62=v\n%6=w\nc%=x\n[x]\ny=\xC3\xA9\xF0\x9F\x98\x80\n"},
        {"no closing bracket", "[a\nb=1\n[a]\nc=2\n"},
        {"bytes that are no UTF-8", "[a]\nb=\xFF\xC3x\xE2\x82\nc=\\xd800x\\xdc00\\xd83d\\xde00\n[x]\ny=@ByteArray(\\x100\\xd800)\n"},
        {"UTF-8 cut by escapes", "[a]\nb=\xC3\\n\xA9\xE2\x82x\xC0\x80\xED\xA0\x80\nc=\xF0\x9F\\t\x98\x80 \n[x]\ny=\xE2\x82\\x41\n"},
        {"keys that are no UTF-8", "[a]\n\xE2\x82=1\n\xFF=2\n[x\xC3]\ny=3\n"},
    };
    testsupport::TempDir dir;
    int n = 0;
    for (const auto& [what, text] : files) {
        // Each text gets its own path, hand1.ini, hand2.ini and so on, because QSettings objects
        // on one path in a process can share what was already read.
        const std::filesystem::path file = dir / ("hand" + std::to_string(++n) + ".ini");
        writeText(file, text);
        QSettingsStore qt(qpath(file), QSettings::IniFormat);
        IniSettingsStore ini = IniSettingsStore::fromFiles({file.string()});
        expectSameReads(qt, ini, probes, what);
    }
}

// The files are the ones QSettings reads for the window, in its order:
// the user's own first, then the system's.
TEST(IniSettings, ReadsTheFilesQSettingsReads) {
    testsupport::TempDir dir;
    const std::filesystem::path user = dir / "config", system1 = dir / "xdg1", system2 = dir / "xdg2";
    // HOME is redirected along with the XDG variables, so that the settings of whoever runs the
    // tests stay out of the lookup.
    testsupport::ScopedEnv home("HOME", (dir / "home").string());
    testsupport::ScopedEnv configHome("XDG_CONFIG_HOME", user.string());
    // Besides the two real folders the list holds a trailing slash, a relative entry and an empty
    // one, which both readers have to treat alike.
    testsupport::ScopedEnv configDirs("XDG_CONFIG_DIRS", system1.string() + "/:relative::" + system2.string());
    // The values show which file won. Default Page is 1 in the user's Velmora.conf and 9 in the
    // user's Software.conf; Format Name is only in the latter. Default Game is 4 in the second
    // system folder's Velmora.conf and 7 in the first one's Software.conf, which sets the order of
    // folders against the order of file names.
    writeText(user / "Software/Velmora.conf", "[2.0%3A9798]\nDefault%20Page=1\n");
    writeText(user / "Software.conf", "[2.0%3A9798]\nDefault%20Page=9\nSetup\\Format%20Name=2\n");
    writeText(system1 / "Software/Velmora.conf", "[2.0%3A9798]\nSetup\\CM2%20Path%20Name=/from/system/\n");
    writeText(system2 / "Software/Velmora.conf", "[2.0%3A9798]\nSetup\\CM2%20Path%20Name=/not/this/\nDefault%20Game=4\n");
    writeText(system1 / "Software.conf", "[2.0%3A9798]\nSetup\\Backups%20Kept=3\nDefault%20Game=7\n");

    // An unset variable becomes nullopt, because building a std::string from a null pointer is
    // undefined.
    const auto files = iniSettingsFiles([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    });
    QSettingsStore qt;
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(QString::fromStdString(files[0]), qt.fileName());
    IniSettingsStore ini = IniSettingsStore::fromFiles(files);
    expectSameReads(qt, ini,
                    {{"2.0:9798", "Default Page"}, {"2.0:9798", "Default Game"}, {"2.0:9798/Setup", "CM2 Path Name"},
                     {"2.0:9798/Setup", "Format Name"}, {"2.0:9798/Setup", "Backups Kept"}},
                    "fallbacks");
    // Both system folders set this value, so the folder listed first must win.
    EXPECT_EQ(ini.readString("2.0:9798/Setup", "CM2 Path Name"), "/from/system/");
}

TEST(IniSettings, DefaultFilesWithoutTheVariables) {
    // The lookup is passed in, so the process environment plays no part. Only HOME is set, and its
    // trailing slash must not appear twice in the paths. The view compares characters, where two
    // char pointers would compare addresses.
    const auto files = iniSettingsFiles([](const char* name) -> std::optional<std::string> {
        if (std::string_view(name) == "HOME") return "/home/player/";
        return std::nullopt;
    });
    EXPECT_EQ(files, (std::vector<std::string>{"/home/player/.config/Software/Velmora.conf",
                                               "/home/player/.config/Software.conf",
                                               "/etc/xdg/Software/Velmora.conf", "/etc/xdg/Software.conf"}));
}

TEST(IniSettings, WritesNothing) {
    // Built from the text of a file and not from a path, so there is nothing on disk to write to.
    IniSettingsStore ini({"[a]\nb=1\n"});
    EXPECT_FALSE(ini.writeInteger("a", "b", 2));
    EXPECT_FALSE(ini.writeString("a", "b", "2"));
    EXPECT_EQ(ini.readInteger("a", "b"), 1);
}

}  // namespace
}  // namespace velmora
