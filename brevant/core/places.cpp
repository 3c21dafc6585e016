#include "core/places.hpp"

#include <cctype>
#include <system_error>
#include <vector>

namespace brevant {

namespace fs = std::filesystem;

namespace {

bool set(const char* variable) { return variable != nullptr && variable[0] != '\0'; }

bool equalNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The entry of `folder` named `name` in any case, preferring the exact name.
std::optional<fs::path> childNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::is_directory(folder / name, ec)) return folder / name;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (equalNoCase(it->path().filename().string(), name) && it->is_directory(ec)) return it->path();
    }
    return std::nullopt;
}

std::optional<fs::path> resolveNoCase(fs::path folder, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const auto next = childNoCase(folder, name);
        if (!next) return std::nullopt;
        folder = *next;
    }
    return folder;
}

}  // namespace

fs::path defaultUnitTablePath(const char* xdgDataHome, const char* home) {
    fs::path data;
    if (set(xdgDataHome) && fs::path(xdgDataHome).is_absolute()) data = xdgDataHome;
    else if (set(home)) data = fs::path(home) / ".local" / "share";
    return data / "Brevant" / "units.db";
}

std::optional<fs::path> findSaveGameFolder(const char* winePrefix, const char* home) {
    std::vector<fs::path> prefixes;
    if (set(winePrefix)) prefixes.emplace_back(winePrefix);
    if (set(home)) prefixes.push_back(fs::path(home) / ".wine");
    for (const fs::path& prefix : prefixes) {
        for (const char* programFiles : {"Program Files", "Program Files (x86)"}) {
            if (auto found = resolveNoCase(prefix, {"drive_c", programFiles, "Dark Omen", "SaveGame"})) return found;
        }
    }
    return std::nullopt;
}

}  // namespace brevant
