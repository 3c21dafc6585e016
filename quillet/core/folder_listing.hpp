#pragma once
// What the file chooser lists: the character files of a folder (names that
// match "*.GCD", in any case, since files copied from Windows may have lower
// case names) and its subfolders, each sorted by name without regard to case.

#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// True when `name` matches "*.GCD" without regard to case.
[[nodiscard]] bool isCharacterFileName(std::string_view name);

// Names of the regular files (or links to them) in `folder` that match
// "*.GCD"; hidden names (starting with a dot) are left out. An unreadable or
// missing folder lists nothing.
[[nodiscard]] std::vector<std::string> characterFileNames(const std::string& folder);

// Names of the subfolders (or links to folders) of `folder`, hidden ones
// left out. An unreadable or missing folder lists nothing.
[[nodiscard]] std::vector<std::string> subfolderNames(const std::string& folder);

// The folders from the root down to `folder` itself, as absolute paths:
// "/home/me" gives "/", "/home", "/home/me". `folder` is made absolute and
// normal first.
[[nodiscard]] std::vector<std::string> folderChain(const std::string& folder);

// `folder` and `name` joined by one path separator.
[[nodiscard]] std::string joinPath(const std::string& folder, const std::string& name);

}  // namespace quillet
