#pragma once
// The system faults of fault_injection.hpp on Windows, which has no limit on
// a file's size per process, no tmpfs to mount and no FIFOs in its file
// system: a test that needs one of them is skipped, with the reason, at the
// point where it asks. A hung test is ended by the test run's time limit.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "temp_dir.hpp"

namespace testsupport {

// Marks the running test as skipped for `reason` and leaves it: the
// exception is the one GoogleTest takes for a result it has already been
// told of.
[[noreturn]] inline void skipTestHere(const std::string& reason) {
    GTEST_MESSAGE_AT_(__FILE__, __LINE__, reason.c_str(), ::testing::TestPartResult::kSkip);
    throw ::testing::AssertionException(
        ::testing::TestPartResult(::testing::TestPartResult::kSkip, __FILE__, __LINE__, reason.c_str()));
}

class WriteLimit {
public:
    explicit WriteLimit(std::uint64_t) { skipTestHere("Windows has no per-process limit on a file's size"); }
    WriteLimit(const WriteLimit&) = delete;
    WriteLimit& operator=(const WriteLimit&) = delete;
};

class SmallDisk {
public:
    // Never one here: the test skips.
    static std::unique_ptr<SmallDisk> mount(std::size_t) { return nullptr; }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return dir_.path(); }
    [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    void fill(const std::string&) const {}
    [[nodiscard]] bool full() const { return false; }

private:
    SmallDisk() = default;
    TempDir dir_;
};

inline void makeFifo(const std::filesystem::path&) { skipTestHere("Windows has no FIFOs in its file system"); }

class HangGuard {
public:
    explicit HangGuard(unsigned = 20) {}
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

}  // namespace testsupport
