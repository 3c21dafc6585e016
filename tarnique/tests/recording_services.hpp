#pragma once
// Process services for tests: one process, ID 42 unless changed, whose
// writes are recorded and land in `memory`, which its reads copy (a read outside it fails
// after copying 0x11 bytes).

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "core/process_services.hpp"

namespace tarnique::testing {

// Process services that record what is done to the one process they know.
class RecordingServices : public ProcessServices {
public:
    struct Write {
        std::uint64_t address;
        std::vector<std::uint8_t> bytes;
        friend bool operator==(const Write&, const Write&) = default;
    };
    std::uint32_t knownId = 42;
    std::vector<Write> writes;
    std::vector<ProcessSnapshotRow> rows;
    std::map<std::uint64_t, std::uint8_t> memory;
    int reads = 0;
    int opens = 0;

    std::vector<ProcessSnapshotRow> snapshot() override { return rows; }
    std::unique_ptr<OpenedProcess> open(std::uint32_t processId) override {
        if (processId != knownId) return nullptr;
        ++opens;
        struct Opened : OpenedProcess {
            RecordingServices& owner;
            explicit Opened(RecordingServices& o) : owner(o) {}
            bool read(std::uint64_t address, std::span<std::uint8_t> out) override {
                ++owner.reads;
                for (std::size_t i = 0; i < out.size(); ++i) {
                    const auto it = owner.memory.find(address + i);
                    if (it == owner.memory.end()) {
                        std::fill(out.begin(), out.end(), std::uint8_t{0x11});
                        return false;  // a failed read, after a partial copy
                    }
                    out[i] = it->second;
                }
                return true;
            }
            bool write(std::uint64_t address, std::span<const std::uint8_t> bytes) override {
                owner.writes.push_back({address, std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
                for (std::size_t i = 0; i < bytes.size(); ++i) owner.memory[address + i] = bytes[i];
                return true;
            }
        };
        return std::make_unique<Opened>(*this);
    }
};

}  // namespace tarnique::testing
