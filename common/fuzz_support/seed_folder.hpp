#pragma once
// What the tools' seed writers share: the folder named on their command
// line and one folder of seed inputs per fuzz target below it.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "fuzz_input.hpp"

namespace fuzzsupport {

// The folder a seed writer was given (`program FOLDER`), or nothing after
// printing how it is used.
[[nodiscard]] inline std::optional<std::filesystem::path> seedRoot(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argc > 0 ? argv[0] : "seeds");
        return std::nullopt;
    }
    return std::filesystem::path(argv[1]);
}

// FOLDER/<target>/, filled with seed-0, seed-1, ...
class SeedFolder {
public:
    SeedFolder(const std::filesystem::path& root, const std::string& target) : dir_(root / target) {
        std::filesystem::create_directories(dir_);
    }
    void add(Part input) { writeFile(dir_ / ("seed-" + std::to_string(count_++)), input); }
    // Prints how many seeds the folder got.
    void report() const { std::printf("%d seeds in %s\n", count_, dir_.c_str()); }

private:
    std::filesystem::path dir_;
    int count_ = 0;
};

}  // namespace fuzzsupport
