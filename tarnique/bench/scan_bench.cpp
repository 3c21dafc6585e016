// The value scanner on a process that maps and fills 512 MiB, beside the
// physical limit: copying the same memory out of the process with
// process_vm_readv alone, in batches of the scanner's buffer size.
//
// First scans read all data regions of the process; next scans read the
// pages of 1,000,000 candidates spread over the 512 MiB, beside reading
// those same pages alone. The counters show how much the candidates take.

#include <benchmark/benchmark.h>
#include <sys/uio.h>

#include <climits>
#include <memory>
#include <vector>

#include "core/memory_scan.hpp"
#include "scan_child.hpp"

namespace {

using namespace tarnique;

constexpr std::size_t kFilledBytes = std::size_t{512} << 20;
constexpr std::uint64_t kCandidates = 1000000;
constexpr std::uint64_t kSpacing = kFilledBytes / kCandidates / 4 * 4;  // 536 bytes
constexpr std::uint32_t kPlanted = 123456789;  // a byte below 0x80: never in the noise

struct Filled {
    testing::ScanChild child{kFilledBytes / testing::ScanChild::kPageSize};
    std::unique_ptr<ProcessServices> services = systemProcessServices();
    std::vector<MemoryRange> regions;

    Filled() {
        child.put(0, kPlanted, 4, kSpacing, kCandidates);
        regions = services->open(child.pid())->dataRegions();
    }
};

Filled& filled() {
    static Filled f;
    return f;
}

// Reads `ranges` cut into pieces of at most `batch` bytes, as many pieces
// per call as fit the buffer, with process_vm_readv alone.
std::uint64_t readAlone(pid_t pid, const std::vector<MemoryRange>& ranges, std::vector<std::uint8_t>& buffer) {
    std::vector<iovec> remote;
    std::uint64_t total = 0;
    std::size_t used = 0;
    const auto flush = [&] {
        if (remote.empty()) return;
        iovec local{buffer.data(), used};
        const ssize_t n = ::process_vm_readv(pid, &local, 1, remote.data(), remote.size(), 0);
        if (n > 0) total += static_cast<std::uint64_t>(n);
        remote.clear();
        used = 0;
    };
    for (const MemoryRange& r : ranges) {
        for (std::uint64_t at = r.start; at < r.end;) {
            const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(r.end - at, buffer.size()));
            if (used + size > buffer.size() || remote.size() == IOV_MAX) flush();
            remote.push_back({reinterpret_cast<void*>(static_cast<std::uintptr_t>(at)), size});
            used += size;
            at += size;
        }
    }
    flush();
    return total;
}

void BM_ReadRegionsAlone(benchmark::State& state) {
    Filled& f = filled();
    std::vector<std::uint8_t> buffer(MemoryScanner::kDefaultBatchBytes);
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        bytes = readAlone(static_cast<pid_t>(f.child.pid()), f.regions, buffer);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}

// First scan as type `code`, aligned unless asked, for the planted number
// (1,000,000 matches) or for 7, which the 512 MiB hold nowhere as a whole
// number of 2 or 4 bytes (one byte of the planted number is 7).
void BM_FirstScan(benchmark::State& state) {
    Filled& f = filled();
    const auto code = static_cast<std::uint8_t>(state.range(0));
    const bool unaligned = state.range(1) != 0;
    const char* value = state.range(2) != 0 ? "123456789" : "7";
    MemoryScanner scanner(*f.services);
    Scan scan;
    ScanOutcome outcome;
    for (auto _ : state) {
        outcome = scanner.firstScan(f.child.pid(), code, unaligned, value, scan);
        if (outcome.status != ScanStatus::Done) state.SkipWithError(outcome.problem.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(outcome.report.bytesRead * state.iterations()));
    state.counters["candidates"] = static_cast<double>(scan.candidates.count());
    state.counters["stored_bytes"] = static_cast<double>(scan.candidates.storageBytes());
}

// The page runs that hold the candidates, as the next scan reads them.
std::vector<MemoryRange> candidatePages(const Scan& scan) {
    std::vector<MemoryRange> runs;
    scan.candidates.forEach([&](std::uint64_t address, std::uint32_t) {
        const std::uint64_t p0 = address / 4096 * 4096;
        const std::uint64_t p1 = (address + 3) / 4096 * 4096 + 4096;
        if (!runs.empty() && p0 <= runs.back().end) {
            runs.back().end = std::max(runs.back().end, p1);
        } else {
            runs.push_back({p0, p1});
        }
    });
    return runs;
}

Scan& plantedScan() {
    static Scan scan = [] {
        Scan s;
        MemoryScanner scanner(*filled().services);
        if (scanner.firstScan(filled().child.pid(), 5, false, "123456789", s).status != ScanStatus::Done) std::abort();
        return s;
    }();
    return scan;
}

void BM_ReadCandidatePagesAlone(benchmark::State& state) {
    Filled& f = filled();
    const std::vector<MemoryRange> pages = candidatePages(plantedScan());
    std::vector<std::uint8_t> buffer(MemoryScanner::kDefaultBatchBytes);
    std::uint64_t bytes = 0;
    for (auto _ : state) bytes = readAlone(static_cast<pid_t>(f.child.pid()), pages, buffer);
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}

// A next scan that keeps every candidate, so each run starts alike.
void BM_NextScan(benchmark::State& state) {
    Filled& f = filled();
    Scan& scan = plantedScan();
    const auto condition = static_cast<NextCondition>(state.range(0));
    MemoryScanner scanner(*f.services);
    ScanOutcome outcome;
    for (auto _ : state) {
        outcome = scanner.nextScan(scan, condition, condition == NextCondition::Equal ? "123456789" : "");
        if (outcome.status != ScanStatus::Done) state.SkipWithError(outcome.problem.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(outcome.report.bytesRead * state.iterations()));
    state.counters["candidates"] = static_cast<double>(scan.candidates.count());
    state.counters["bytes_per_candidate"] =
        static_cast<double>(scan.candidates.storageBytes()) / static_cast<double>(scan.candidates.count());
}

BENCHMARK(BM_ReadRegionsAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
// Type codes: 2 one byte, 4 two bytes, 5 four bytes, 6 float.
BENCHMARK(BM_FirstScan)
    ->ArgNames({"type", "unaligned", "planted"})
    ->Args({5, 0, 0})
    ->Args({5, 0, 1})
    ->Args({4, 0, 0})
    ->Args({6, 0, 0})
    ->Args({2, 0, 0})
    ->Args({5, 1, 0})
    ->Args({5, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReadCandidatePagesAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_NextScan)
    ->ArgName("condition")
    ->Arg(static_cast<int>(NextCondition::Equal))
    ->Arg(static_cast<int>(NextCondition::Unchanged))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
