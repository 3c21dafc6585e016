#pragma once
// Shared helpers of the fuzz targets: how one fuzz input is cut into the
// several files or values a parser reads, how seed inputs are put together
// the same way, and a scratch folder in memory for parsers that only take a
// path.
//
// A multi-part input is a run of parts; every part but the last is a 32-bit
// little-endian length followed by that many bytes (cut short where the
// input ends), and the last part is whatever remains. Any byte string is a
// valid input, so the fuzzer never wastes runs on inputs that do not split.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fuzzsupport {

using Bytes = std::vector<std::uint8_t>;
using Part = std::span<const std::uint8_t>;

// Cuts `input` into exactly `count` parts (missing ones are empty).
[[nodiscard]] inline std::vector<Part> splitParts(Part input, std::size_t count) {
    std::vector<Part> parts;
    parts.reserve(count);
    for (std::size_t k = 0; k + 1 < count; ++k) {
        std::uint32_t length = 0;
        const std::size_t header = std::min<std::size_t>(4, input.size());
        for (std::size_t i = 0; i < header; ++i) length |= static_cast<std::uint32_t>(input[i]) << (8 * i);
        input = input.subspan(header);
        const std::size_t taken = std::min<std::size_t>(length, input.size());
        parts.push_back(input.first(taken));
        input = input.subspan(taken);
    }
    parts.push_back(input);
    return parts;
}

// The input that splitParts cuts back into `parts`.
[[nodiscard]] inline Bytes joinParts(std::initializer_list<Part> parts) {
    Bytes out;
    std::size_t k = 0;
    for (const Part& part : parts) {
        if (++k < parts.size()) {
            const auto length = static_cast<std::uint32_t>(part.size());
            for (std::size_t i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((length >> (8 * i)) & 0xFFu));
        }
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

[[nodiscard]] inline Part asPart(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

[[nodiscard]] inline std::string_view asText(Part part) {
    return {reinterpret_cast<const char*>(part.data()), part.size()};
}

// Reads numbers from the front of a part; once it is used up every read
// gives 0, so short inputs still run.
class Reader {
public:
    explicit Reader(Part part) : rest_(part) {}

    std::uint8_t byte() {
        if (rest_.empty()) return 0;
        const std::uint8_t b = rest_.front();
        rest_ = rest_.subspan(1);
        return b;
    }
    template <typename T>
    T number() {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) value |= static_cast<std::uint64_t>(byte()) << (8 * i);
        return static_cast<T>(value);
    }
    // Up to `n` bytes.
    Part bytes(std::size_t n) {
        const Part taken = rest_.first(std::min(n, rest_.size()));
        rest_ = rest_.subspan(taken.size());
        return taken;
    }
    [[nodiscard]] Part rest() const { return rest_; }
    [[nodiscard]] bool empty() const { return rest_.empty(); }

private:
    Part rest_;
};

// Whole-file write and read; a failure ends the run, since a fuzz target
// that cannot set up its files would report nothing useful.
inline void writeFile(const std::filesystem::path& path, Part bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "fuzz setup: cannot write %s\n", path.c_str());
        std::abort();
    }
}

[[nodiscard]] inline Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of this process for the files a run writes: below $FUZZ_TMPDIR,
// else /dev/shm (memory, so a run costs no disk writes), else the system's
// temporary folder. Removed when the process ends normally.
class ScratchDir {
public:
    static const std::filesystem::path& path() {
        static const ScratchDir dir;
        return dir.path_;
    }

    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

private:
    ScratchDir() {
        std::error_code ec;
        std::filesystem::path base;
        if (const char* chosen = std::getenv("FUZZ_TMPDIR"); chosen != nullptr && *chosen != '\0') base = chosen;
        else if (std::filesystem::is_directory("/dev/shm", ec)) base = "/dev/shm";
        else base = std::filesystem::temp_directory_path();
        std::string pattern = (base / "suite-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::fprintf(stderr, "fuzz setup: cannot make a folder in %s\n", base.c_str());
            std::abort();
        }
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    std::filesystem::path path_;
};

// Ends the run with a message when a property the target checks does not
// hold; libFuzzer records the input as a crash.
inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

}  // namespace fuzzsupport
