// Holding 50 rows of a live child process, beside the refresh's reading of
// the same rows: a hold pass while the game changes nothing, which must
// cost at most twice the reading, and a pass after the game changed every
// row, which must make exactly one write per row.
//
// BM_ReadRows reads the 50 rows as the table's refresh does (opened=0: the
// process opened and closed around the reads) and on a process kept open
// (opened=1, as a hold keeps it). BM_HoldPass runs a pass of 50 held rows
// (changed=1: the child first puts another value into every row, outside
// the timing). BM_HoldAgainstReading times passes and readings in turn on
// the same open process and fails when a pass costs more than twice the
// reading.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "core/targets.hpp"
#include "core/value_hold.hpp"
#include "scan_child.hpp"

namespace {

using namespace tarnique;

constexpr std::size_t kRows = 50;
constexpr std::uint32_t kHeldValue = 1000;
constexpr std::uint64_t kStep = 16;

struct Game {
    testing::ScanChild child{1};
    std::unique_ptr<ProcessServices> services = systemProcessServices();
    std::vector<Entry> list;

    Game() {
        child.put(0, kHeldValue, 4, kStep, kRows);
        for (std::size_t k = 0; k < kRows; ++k) {
            list.push_back(Entry{k, "Row", static_cast<std::uint32_t>(child.address() + k * kStep), 5});
        }
    }
};

Game& game() {
    static Game g;
    return g;
}

ValueHold heldRows(const Game& g) {
    ValueHold hold(g.list);
    for (std::size_t k = 0; k < kRows; ++k) (void)hold.hold(k, kHeldValue);
    return hold;
}

std::uint64_t readAll(OpenedProcess& process, const std::vector<Entry>& list) {
    std::uint64_t sum = 0;
    for (const Entry& e : list) sum += readRaw(process, e);
    return sum;
}

void BM_ReadRows(benchmark::State& state) {
    Game& g = game();
    ProcessTarget target(*g.services);
    const auto process = g.services->open(g.child.pid());
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(target.readValues(g.child.pid(), g.list));
        } else {
            benchmark::DoNotOptimize(readAll(*process, g.list));
        }
    }
    state.counters["rows"] = kRows;
}

void BM_HoldPass(benchmark::State& state) {
    Game& g = game();
    const bool changed = state.range(0) != 0;
    const auto process = g.services->open(g.child.pid());
    ValueHold hold = heldRows(g);
    std::size_t writes = 0;
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            g.child.put(0, kHeldValue + 1, 4, kStep, kRows);
            state.ResumeTiming();
        }
        const HoldPass pass = hold.pass(*process, g.child.pid(), false);
        writes += pass.writes;
        if (!pass.released.empty() || pass.ended) state.SkipWithError("a held row was let go");
    }
    const double perPass = static_cast<double>(writes) / static_cast<double>(state.iterations());
    state.counters["writes_per_pass"] = perPass;
    if (perPass != (changed ? static_cast<double>(kRows) : 0.0)) {
        state.SkipWithError(changed ? "a pass after the game changed every row did not write each row once"
                                    : "a pass wrote while the game agreed");
    }
}

void BM_HoldAgainstReading(benchmark::State& state) {
    Game& g = game();
    const auto process = g.services->open(g.child.pid());
    ValueHold hold = heldRows(g);
    using Clock = std::chrono::steady_clock;
    Clock::duration reading{};
    Clock::duration holding{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(readAll(*process, g.list));
        const auto t1 = Clock::now();
        benchmark::DoNotOptimize(hold.pass(*process, g.child.pid(), false));
        const auto t2 = Clock::now();
        reading += t1 - t0;
        holding += t2 - t1;
    }
    const double ratio = static_cast<double>(holding.count()) / static_cast<double>(reading.count());
    state.counters["pass_over_reading"] = ratio;
    if (ratio > 2.0) state.SkipWithError("a hold pass costs more than twice the reading of its rows");
}

BENCHMARK(BM_ReadRows)->ArgName("opened")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoldPass)->ArgName("changed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoldAgainstReading)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
