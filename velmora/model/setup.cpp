#include "setup.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "model/game_folder.hpp"

namespace velmora {

namespace {

std::string lowerCaseAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The entry of `parent` named `name` without regard to ASCII case, the
// first in name order; empty when there is none.
std::string matchingEntry(const std::filesystem::path& parent, const std::string& name) {
    std::error_code error;
    std::filesystem::directory_iterator it(parent, error);
    std::string best;
    const std::string wanted = lowerCaseAscii(name);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (lowerCaseAscii(entry) == wanted && (best.empty() || entry < best)) best = entry;
    }
    return best;
}

}  // namespace

std::string setupEditText(std::string_view folder) { return lowerCaseAscii(folder); }

std::string resolveFolderCase(std::string_view folder) {
    std::string resolved;
    std::size_t start = 0;
    bool matching = true;
    while (start <= folder.size()) {
        const std::size_t end = std::min(folder.find(kFolderSeparator, start), folder.size());
        std::string name(folder.substr(start, end - start));
        if (matching && !name.empty() && name != "." && name != "..") {
            const std::filesystem::path parent = resolved.empty() ? std::filesystem::path(".") : std::filesystem::path(resolved);
            std::error_code error;
            if (!std::filesystem::exists(parent / name, error)) {
                std::string found = matchingEntry(parent, name);
                if (found.empty()) matching = false;
                else name = std::move(found);
            }
        }
        resolved += name;
        if (end == folder.size()) break;
        resolved += kFolderSeparator;
        start = end + 1;
    }
    return resolved;
}

std::string setupFolder(std::string_view editText) { return normaliseFolder(resolveFolderCase(editText)); }

std::string droppedFolder(std::string_view path) {
    std::error_code error;
    const std::filesystem::path dropped(path);
    if (std::filesystem::is_directory(dropped, error)) return normaliseFolder(path);
    return normaliseFolder(dropped.parent_path().string());
}

SetupChoice setupChoiceOf(const TSettings& settings, std::string_view folderInUse) {
    SetupChoice choice;
    choice.Folder = folderInUse.empty() ? settings.GamePath : std::string(folderInUse);
    choice.FormatName = settings.FormatName;
    const auto options = setupOptions();
    for (std::size_t i = 0; i < kSetupOptionCount && i < options.size(); ++i)
        choice.Options[i] = settings.flag(options[i].Flag);
    return choice;
}

void applySetup(TSettings& settings, const SetupChoice& choice) {
    settings.GamePath = choice.Folder;
    settings.FormatName = std::clamp<std::int32_t>(choice.FormatName, 0, kFormatNameMax);
    const auto options = setupOptions();
    for (std::size_t i = 0; i < kSetupOptionCount && i < options.size(); ++i)
        settings.setFlag(options[i].Flag, choice.Options[i]);
    rememberFolder(settings.RecentFolders, choice.Folder);
}

void rememberFolder(std::vector<std::string>& recent, std::string_view folder) {
    if (folder.empty() || folder.find('\n') != std::string_view::npos) return;
    std::erase(recent, folder);
    recent.insert(recent.begin(), std::string(folder));
    if (recent.size() > kRecentFolderCount) recent.resize(kRecentFolderCount);
}

}  // namespace velmora
