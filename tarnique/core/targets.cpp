#include "core/targets.hpp"

#include <cctype>
#include <cstdio>

#include "common/data_file.hpp"
#include "common/little_endian.hpp"

namespace tarnique {

namespace {

datafile::File openFile(const std::string& path, datafile::Access access, std::string& problem) {
    datafile::Opened opened = datafile::openDataFile(path, access);
    problem = opened.problem;
    return std::move(opened.file);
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
    std::string problem;
    const datafile::File f = openFile(path, datafile::Access::Read, problem);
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

namespace {

WriteOutcome notOpened(std::string problem) { return {false, false, false, std::move(problem)}; }

std::string byteCount(std::uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

WriteOutcome refusedPastEnd(std::string what, std::uint64_t size) {
    return {true, false, true,
            what + " past the end of the file, which holds " + byteCount(size) +
                "; a file is never lengthened, so nothing was written"};
}

WriteOutcome closed(datafile::File f, WriteOutcome outcome) {
    if (std::fclose(f.release()) != 0 && outcome.complete) {
        outcome = {true, false, false, "closing the file failed; the bytes may not all be stored"};
    }
    return outcome;
}

}  // namespace

WriteOutcome FileTarget::writeValue(const std::string& path, std::uint32_t address,
                                    std::span<const std::uint8_t> bytes) {
    std::string problem;
    datafile::File f = openFile(path, datafile::Access::ReadWrite, problem);
    if (!f) return notOpened(problem);
    const auto size = datafile::sizeOf(f.get());
    if (!size) return closed(std::move(f), {true, false, false, "the size of the file cannot be read; nothing was written"});
    const std::uint64_t end = std::uint64_t{address} + bytes.size();
    if (!bytes.empty() && end > *size) {
        return closed(std::move(f), refusedPastEnd("the value at address " + std::to_string(address) + " (" +
                                                       byteCount(bytes.size()) + ") lies",
                                                   *size));
    }
    WriteOutcome outcome{true, true, false, {}};
    if (!seekTo(f.get(), address) || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
        outcome = {true, false, false, "writing the value at address " + std::to_string(address) +
                                           " failed; its bytes may be partly written"};
    }
    return closed(std::move(f), outcome);
}

WriteOutcome FileTarget::applyPatchList(const std::string& path, const std::vector<PatchItem>& list) {
    std::string problem;
    datafile::File f = openFile(path, datafile::Access::ReadWrite, problem);
    if (!f) return notOpened(problem);
    const auto size = datafile::sizeOf(f.get());
    if (!size) return closed(std::move(f), {true, false, false, "the size of the file cannot be read; nothing was written"});
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (list[k].address >= *size) {
            return closed(std::move(f), refusedPastEnd("patch item " + std::to_string(k + 1) + " at address " +
                                                           std::to_string(list[k].address) + " lies",
                                                       *size));
        }
    }
    WriteOutcome outcome{true, true, false, {}};
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (!seekTo(f.get(), list[k].address) || std::fwrite(&list[k].byte, 1, 1, f.get()) != 1) {
            // One byte at a time: the item that failed is not written.
            const std::string failedItem =
                "patch item " + std::to_string(k + 1) + " at address " + std::to_string(list[k].address);
            std::string text = "writing " + failedItem + " failed; ";
            if (k == 0) {
                text += "nothing was written";
            } else {
                text += k == 1 ? "item 1 was written, " : "items 1 to " + std::to_string(k) + " were written, ";
                text += k + 1 == list.size() ? "that item was not" : "that item and the later ones were not";
            }
            outcome = {true, false, false, text};
            break;
        }
    }
    return closed(std::move(f), outcome);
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
    return {true, process->write(address, bytes), false, {}};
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
    return {true, complete, false, {}};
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
