// SPDX-License-Identifier: GPL-3.0-or-later
// The synthetic benchmarks run every loop in an optimised build: their time grows linearly with the
// loop count (the complexity fit reports it), and a run matches the figures the info dialog shows.
#include <benchmark/benchmark.h>

#include "dhrystone.h"
#include "system_benchmark.h"
#include "whetstone.h"

namespace {

void BM_Whetstone(benchmark::State &state) {
    vantrel::whetstone::NLoopValue = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(vantrel::whetstone::DoWhetstone());
    state.SetComplexityN(state.range(0));
    // One pass at multiplier I is 100 x I thousand Whetstone instructions.
    state.counters["WKIPS"] = benchmark::Counter(static_cast<double>(state.range(0)) * 100 * 400,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Whetstone)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_Dhrystone(benchmark::State &state) {
    vantrel::dhrystone::Loops = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) vantrel::dhrystone::Proc0();
    state.SetComplexityN(state.range(0));
    state.counters["Dhrystones/s"] =
        benchmark::Counter(static_cast<double>(state.range(0)) * 1000, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Dhrystone)->Arg(25)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_MemoryFill(benchmark::State &state) {
    const auto mb = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(vantrel::FillTestMemory(mb));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * vantrel::FillTestMemory(mb) * 2048);
}
BENCHMARK(BM_MemoryFill)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The dialog's own calls, once each: the figures a benchmark run shows.
void BM_DialogRun(benchmark::State &state) {
    for (auto _ : state) {
        const double memory = vantrel::GetMemoryTransferRate(100000);
        double readRate = 0, writeRate = 0;
        vantrel::GetHarddiskTransferRates(50, readRate, writeRate);
        const double kips = vantrel::GetWhetstone(10);
        const auto ms = vantrel::GetDrystone(200);
        state.counters["MemoryMBs"] = memory;
        state.counters["DiskReadMBs"] = readRate;
        state.counters["DiskWriteMBs"] = writeRate;
        state.counters["WKIPS"] = kips;
        state.counters["DhrystoneMs"] = static_cast<double>(ms);
        state.counters["CPURating"] = vantrel::GetProcessorRating(kips, static_cast<double>(ms) / 200);
        state.counters["MemoryRating"] = vantrel::GetMemoryRating(memory);
        state.counters["DiskRating"] = vantrel::GetHarddiskRating(readRate, writeRate);
    }
}
BENCHMARK(BM_DialogRun)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
