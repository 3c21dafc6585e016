#include "core/targets.hpp"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "common/little_endian.hpp"

namespace tarnique {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A folder cannot be opened as a file: on Windows opening one fails, while
// the C library here would open it and fail each read.
File openFile(const std::string& path, const char* mode) {
    std::error_code ec;
    if (path.empty() || std::filesystem::is_directory(path, ec)) return nullptr;
    return File(std::fopen(path.c_str(), mode));
}

bool seekTo(std::FILE* f, std::uint32_t address) {
    return std::fseek(f, static_cast<long>(address), SEEK_SET) == 0;
}

std::string lastPathComponent(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool isWindowsPath(const std::string& word) {
    const bool drive = word.size() >= 3 && std::isalpha(static_cast<unsigned char>(word[0])) != 0 &&
                       word[1] == ':' && (word[2] == '\\' || word[2] == '/');
    return drive || word.find('\\') != std::string::npos;
}

}  // namespace

std::string processDisplayName(const std::string& firstArgument, const std::string& executablePath,
                               const std::string& shortName) {
    if (isWindowsPath(firstArgument)) return lastPathComponent(firstArgument);
    if (!executablePath.empty()) return lastPathComponent(executablePath);
    return shortName;
}

std::optional<ValueTexts> FileTarget::readValues(const std::string& path, const std::vector<Entry>& list) {
    File f = openFile(path, "rb");
    if (!f) return std::nullopt;
    ValueTexts texts;
    texts.reserve(list.size());
    for (const Entry& entry : list) {
        std::uint8_t buffer[4] = {0, 0, 0, 0};
        if (seekTo(f.get(), entry.address)) {
            // Bytes past the end of the file stay zero.
            (void)std::fread(buffer, 1, widthOf(entry.typeCode), f.get());
        }
        texts.push_back(formatValue(entry.typeCode, le::read<std::uint32_t>(buffer, 0)));
    }
    return texts;
}

WriteOutcome FileTarget::writeValue(const std::string& path, std::uint32_t address,
                                    std::span<const std::uint8_t> bytes) {
    File f = openFile(path, "r+b");
    if (!f) return {};
    bool complete = seekTo(f.get(), address) && std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
    complete = std::fclose(f.release()) == 0 && complete;
    return {true, complete};
}

WriteOutcome FileTarget::applyPatchList(const std::string& path, const std::vector<PatchItem>& list) {
    File f = openFile(path, "r+b");
    if (!f) return {};
    bool complete = true;
    for (const PatchItem& item : list) {
        if (!seekTo(f.get(), item.address) || std::fwrite(&item.byte, 1, 1, f.get()) != 1) complete = false;
    }
    complete = std::fclose(f.release()) == 0 && complete;
    return {true, complete};
}

std::optional<ValueTexts> ProcessTarget::readValues(std::uint32_t processId, const std::vector<Entry>& list) {
    const auto process = services_.open(processId);
    if (!process) return std::nullopt;
    ValueTexts texts;
    texts.reserve(list.size());
    for (const Entry& entry : list) {
        std::uint8_t buffer[4] = {0, 0, 0, 0};
        if (!process->read(entry.address, std::span<std::uint8_t>(buffer, widthOf(entry.typeCode)))) {
            // A failed read shows as zero, whatever was partly copied.
            buffer[0] = buffer[1] = buffer[2] = buffer[3] = 0;
        }
        texts.push_back(formatValue(entry.typeCode, le::read<std::uint32_t>(buffer, 0)));
    }
    return texts;
}

WriteOutcome ProcessTarget::writeValue(std::uint32_t processId, std::uint32_t address,
                                       std::span<const std::uint8_t> bytes) {
    const auto process = services_.open(processId);
    if (!process) return {};
    return {true, process->write(address, bytes)};
}

std::vector<PatchRun> patchRuns(const std::vector<PatchItem>& list) {
    std::vector<PatchRun> runs;
    for (std::size_t k = 0; k < list.size(); ++k) {
        const bool continues = k > 0 && list[k - 1].address != 0xFFFFFFFFu && list[k].address == list[k - 1].address + 1;
        if (!continues) runs.push_back(PatchRun{list[k].address, {}});
        runs.back().bytes.push_back(list[k].byte);
    }
    return runs;
}

WriteOutcome ProcessTarget::applyPatchList(std::uint32_t processId, const std::vector<PatchItem>& list) {
    const auto process = services_.open(processId);
    if (!process) return {};
    bool complete = true;
    for (const PatchRun& run : patchRuns(list)) {
        if (!process->write(run.address, run.bytes)) complete = false;
    }
    return {true, complete};
}

ProcessListing ProcessTarget::listProcesses() {
    ProcessListing listing = services_.snapshot();
    if (listing.size() > kMostListedProcesses) listing.resize(kMostListedProcesses);
    return listing;
}

std::optional<ValueTexts> Target::readValues(const std::vector<Entry>& list) {
    switch (mode_) {
        case TargetMode::FileMode: return FileTarget::readValues(choice_.chosenFilePath, list);
        case TargetMode::ProcessMode: return process_.readValues(choice_.chosenProcessId, list);
        default: return std::nullopt;
    }
}

WriteOutcome Target::writeValue(std::uint32_t address, std::span<const std::uint8_t> bytes) {
    switch (mode_) {
        case TargetMode::FileMode: return FileTarget::writeValue(choice_.chosenFilePath, address, bytes);
        case TargetMode::ProcessMode: return process_.writeValue(choice_.chosenProcessId, address, bytes);
        default: return {};
    }
}

WriteOutcome Target::applyPatchList(const std::vector<PatchItem>& list) {
    switch (mode_) {
        case TargetMode::FileMode: return FileTarget::applyPatchList(choice_.chosenFilePath, list);
        case TargetMode::ProcessMode: return process_.applyPatchList(choice_.chosenProcessId, list);
        default: return {};
    }
}

const ProcessListing& Target::listProcesses() {
    listing_ = process_.listProcesses();
    return listing_;
}

void Target::chooseProcess(std::size_t row) {
    if (row < listing_.size()) choice_.chosenProcessId = listing_[row].processId;
}

}  // namespace tarnique
