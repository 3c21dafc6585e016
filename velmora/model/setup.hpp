#pragma once
// The setup page's rules: the folder edit's text, the folder a typed text
// names, the choices the page holds (folder, name format, the eight
// options) and how an accepted choice becomes the settings, and the list of
// folders used last.
//
// The edit shows folders in lower case. Folder names on this system keep
// their case, so a typed text is matched against the folders that exist,
// one name at a time without regard to case, before it is checked.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/settings.hpp"

namespace velmora {

inline constexpr std::size_t kSetupOptionCount = 8;
inline constexpr std::size_t kRecentFolderCount = 5;

// The folder as the edit shows it: letters A-Z in lower case.
[[nodiscard]] std::string setupEditText(std::string_view folder);

// `folder` with each name that does not exist as written replaced by the
// first entry (in name order) of its parent folder that matches it without
// regard to ASCII case. Names from the first one that matches nothing on
// are kept as written.
[[nodiscard]] std::string resolveFolderCase(std::string_view folder);

// The folder that Save checks for the edit's text: matched as above and
// ending in the separator.
[[nodiscard]] std::string setupFolder(std::string_view editText);

// The folder a path dropped on the window names: the path itself when it
// is a folder, else the folder that holds it; ending in the separator.
[[nodiscard]] std::string droppedFolder(std::string_view path);

// What the setup page holds: the options in the order of setupOptions().
struct SetupChoice {
    std::string Folder;
    std::int32_t FormatName = 0;
    std::array<bool, kSetupOptionCount> Options{};
    friend bool operator==(const SetupChoice&, const SetupChoice&) = default;
};

// The page's controls as the settings fill them on entering it. The folder
// is the one accepted for this run (`folderInUse`: given on the command
// line or dropped on the window) when there is one, else the stored one.
[[nodiscard]] SetupChoice setupChoiceOf(const TSettings& settings, std::string_view folderInUse = {});

// Makes a choice whose folder was accepted the settings: the folder, the
// name format (limited to 0..6), the eight options, and the folder first
// among the recent folders. The caller stores them with saveSetup.
void applySetup(TSettings& settings, const SetupChoice& choice);

// Puts `folder` first in `recent`, without repeating it, keeping at most
// five.
void rememberFolder(std::vector<std::string>& recent, std::string_view folder);

}  // namespace velmora
