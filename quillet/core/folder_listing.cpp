#include "folder_listing.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace quillet {

namespace fs = std::filesystem;

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool lessIgnoringCase(const std::string& a, const std::string& b) {
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [](char x, char y) { return lower(x) < lower(y); });
    const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                      [](char x, char y) { return lower(x) < lower(y); });
    // Names equal but for case keep a stable order.
    return less || (!greater && a < b);
}

enum class EntryKind { File, Folder };

std::vector<std::string> namesIn(const std::string& folder, EntryKind kind) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        std::error_code statError;
        // status() follows links, so a link to a file or folder counts as one.
        const fs::file_status status = it->status(statError);
        if (statError) continue;
        const bool wanted = kind == EntryKind::Folder ? fs::is_directory(status)
                                                      : fs::is_regular_file(status) && isCharacterFileName(name);
        if (wanted) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    return names;
}

}  // namespace

bool isCharacterFileName(std::string_view name) {
    constexpr std::string_view kExtension = ".gcd";
    if (name.size() <= kExtension.size()) return false;
    const std::string_view tail = name.substr(name.size() - kExtension.size());
    return std::equal(tail.begin(), tail.end(), kExtension.begin(), [](char a, char b) { return lower(a) == b; });
}

std::vector<std::string> characterFileNames(const std::string& folder) { return namesIn(folder, EntryKind::File); }

std::vector<std::string> subfolderNames(const std::string& folder) { return namesIn(folder, EntryKind::Folder); }

std::vector<std::string> folderChain(const std::string& folder) {
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(folder), ec);
    if (ec) path = fs::path(folder);
    path = path.lexically_normal();
    std::vector<std::string> chain;
    fs::path built;
    for (const fs::path& part : path) {
        if (part.empty()) continue;  // the empty last part of a trailing separator
        built /= part;
        chain.push_back(built.string());
    }
    return chain;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

}  // namespace quillet
