#pragma once
// The editor's stored settings read straight from the settings files the
// window keeps through QSettings on Linux and other Unix systems, without
// Qt: the command line reads them this way, so that a command that needs
// nothing else of Qt does not load it (Qt, ICU and glib are most of a short
// command's start-up).
//
// The files are INI files as QSettings writes them: "[section]" lines and
// "key=value" lines, keys escaped ('/' as '\', other bytes than letters,
// digits, '_', '-' and '.' as %XX or %UXXXX), values escaped as C strings
// (\n, \x41, \101, \"), quoted when they hold ',', ';' or '=' or start or
// end with a space, UTF-8, and binary blocks as @ByteArray(...). A value
// with an unquoted ',' is a list, which reads as no number, no block and an
// empty text, as through QSettings. Lookups follow QSettings too: the files
// are asked in order, the first that holds the key answers, and a section
// is read the first time a key below it is asked for (so that a key written
// twice, under "[a]" as "b\c" and under "[a\b]" as "c", reads as through
// QSettings when the keys are asked for in the same order).
//
// Left out: values QSettings keeps in its own binary form (@Variant(...),
// @DateTime(...)), which the editor never writes; they read as missing.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/settings.hpp"

namespace velmora {

// The settings files QSettings reads for organisation "Software" and
// application "Velmora" in its native format, most specific first:
// $XDG_CONFIG_HOME (default $HOME/.config) /Software/Velmora.conf and
// /Software.conf, then the same two in each folder of $XDG_CONFIG_DIRS
// (default /etc/xdg). `environment` gives a variable's value, nothing when
// it is not set.
[[nodiscard]] std::vector<std::string> iniSettingsFiles(
    const std::function<std::optional<std::string>(const char*)>& environment);

// A store that reads settings files and writes nothing: every write fails.
class IniSettingsStore final : public SettingsStore {
public:
    // The contents of the files, most specific first (a file that cannot
    // be read counts as empty, as for QSettings).
    explicit IniSettingsStore(const std::vector<std::string>& contents);
    // Reads the files at these paths (regular files only).
    [[nodiscard]] static IniSettingsStore fromFiles(const std::vector<std::string>& paths);

    bool openKey(std::string_view) override { return true; }
    std::optional<std::int32_t> readInteger(std::string_view key, std::string_view name) override;
    std::optional<std::string> readString(std::string_view key, std::string_view name) override;
    std::optional<std::vector<std::uint8_t>> readBinary(std::string_view key, std::string_view name) override;
    bool writeInteger(std::string_view, std::string_view, std::int32_t) override { return false; }
    bool writeString(std::string_view, std::string_view, std::string_view) override { return false; }
    bool writeBinary(std::string_view, std::string_view, std::span<const std::uint8_t>) override { return false; }
    bool flush() override { return true; }

    // A value as read from a file.
    struct Value {
        enum class Kind { Text, List, Bytes, Other };
        Kind Type = Kind::Text;
        std::u16string Text;  // the text, or the bytes of a block one to a character
    };

private:
    struct File {
        std::map<std::string, std::string> unparsed;  // section key ("a/b/", "" for General) -> its lines
        std::map<std::string, Value> keys;           // full key -> value
    };
    [[nodiscard]] const Value* find(std::string_view key, std::string_view name);

    std::vector<File> files_;
};

}  // namespace velmora
