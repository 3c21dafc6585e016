#pragma once
// Test helpers that make reading and writing fail the way disks, streams
// and special files fail:
//
// - FailingBuffer: a stream over bytes in memory that takes a given number
//   of writes and refuses every later one;
// - WriteLimit: while it lives the system refuses every write of this
//   process, and of the programs it starts, that reaches a given offset of
//   any file, so a write fails part way ("File too large");
// - SmallDisk: a tiny file system that fills up ("No space left on
//   device"); it can only be made by root, so tests skip without it;
// - makeFifo: a FIFO (named pipe) in a file's place, which no program may
//   wait on for ever;
// - HangGuard: ends a test that would otherwise wait for ever.
//
// All but FailingBuffer ask the operating system for what only some systems
// have; system_faults.hpp, picked by the build for the platform, holds them.
// Where a system lacks one, the test that needs it is skipped with the
// reason.

#include <sstream>
#include <string>

#include "system_faults.hpp"

namespace testsupport {

class FailingBuffer : public std::stringbuf {
public:
    // Reads `bytes`; takes the first `acceptedWrites` writes (one call of
    // write or put each) and refuses all later ones.
    FailingBuffer(const std::string& bytes, std::size_t acceptedWrites)
        : std::stringbuf(bytes, std::ios::in | std::ios::out | std::ios::binary), accepted_(acceptedWrites) {}

    [[nodiscard]] std::size_t writesTaken() const { return taken_; }

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        if (taken_ >= accepted_) return 0;
        ++taken_;
        inWrite_ = true;
        const std::streamsize put = std::stringbuf::xsputn(bytes, count);
        inWrite_ = false;
        return put;
    }
    int_type overflow(int_type c) override {
        if (!inWrite_) {
            if (taken_ >= accepted_) return traits_type::eof();
            ++taken_;
        }
        return std::stringbuf::overflow(c);
    }

private:
    std::size_t accepted_;
    std::size_t taken_ = 0;
    bool inWrite_ = false;
};

}  // namespace testsupport
