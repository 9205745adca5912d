// SPDX-License-Identifier: GPL-3.0-or-later
// Shift passes through an FTDI probe as the program drives it: libftdi1 on the libusb-1.0 stand-in,
// which counts bulk transfers and TCK clocks. From those counts, the pass rate a real FT2232H at
// 30 MHz on USB 2.0 high speed would reach, by the model printed with the figures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "probe/ftdi/ftdi_discovery.h"
#include "probe_pass_fixture.h"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {

// The model of a real FT2232H: a write and the read of its answer cost one round trip of two
// high-speed microframes (125 us each: the write in one, the answer, asked for with send-immediate,
// in the next); the bytes move at 40 MB/s, bulk's practical rate; the MPSSE clocks at 30 MHz and
// overlaps neither.
constexpr double roundTripSeconds = 250e-6;
constexpr double bytesPerSecond = 40e6;
constexpr double tckHz = 30e6;

void printModelOnce() {
    static bool printed = false;
    if (printed) return;
    printed = true;
    std::fprintf(stderr,
                 "Model of a real FT2232H at 30 MHz on USB 2.0 high speed: each write+read pair costs %.0f us "
                 "(two 125 us microframes), bytes move at %.0f MB/s, TCK at %.0f MHz, nothing overlaps; "
                 "transfers, bytes and clocks per pass are those the stand-in counted.\n",
                 roundTripSeconds * 1e6, bytesPerSecond / 1e6, tckHz / 1e6);
}

// The simulated board with one FT2232H at 30 MHz and one chip of `cells` cells.
class Bench : public bench::ProbePassBench {
public:
    Bench(benchmark::State &state, int cells)
        : ProbePassBench(state, "ftdi chip=ft2232h serial=B1", cells, find, 30'000'000) {}

private:
    static std::unique_ptr<ScanBackend> find() {
        const auto entries = discoverFtdiProbes(loadLayouts({fs::path(VANTREL_SOURCE_DATA_DIR) / "probes"}));
        return entries.size() == 1 ? entries[0].makeProbe() : nullptr;
    }
};

void report(benchmark::State &state, const usb1sim_counters &c, double passes, int cells) {
    const double writes = static_cast<double>(c.bulk_out) / passes, reads = static_cast<double>(c.bulk_in) / passes;
    const double clocks = static_cast<double>(c.tck) / passes;
    const double bytes = static_cast<double>(c.out_bytes + c.in_bytes) / passes;
    const double roundTrips = std::max(writes, reads);
    const double seconds = roundTrips * roundTripSeconds + bytes / bytesPerSecond + clocks / tckHz;
    state.counters["writes_per_pass"] = writes;
    state.counters["reads_per_pass"] = reads;
    state.counters["tck_per_pass"] = clocks;
    state.counters["tck_over_chain"] = clocks - cells;  // the chain is the one chip's boundary register
    state.counters["model_passes_per_s"] = 1.0 / seconds;
    printModelOnce();
}

// One pass at a time, as when pins change between passes: one write and one read each.
void BM_FtdiSinglePass(benchmark::State &state) {
    const int cells = static_cast<int>(state.range(0));
    Bench bench(state, cells);
    if (!bench.ready()) return;
    const usb1sim_counters c = Bench::counted(state, [&] { bench.chain().ShiftDataPath(); });
    report(state, c, static_cast<double>(state.iterations()), cells);
}
BENCHMARK(BM_FtdiSinglePass)->Arg(500)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// Sampling: passes with nothing changed between them, batched as the recording and the
// continuous shift do.
void BM_FtdiSamplingPasses(benchmark::State &state) {
    const int cells = static_cast<int>(state.range(0));
    constexpr int passesPerCall = 256;
    Bench bench(state, cells);
    if (!bench.ready()) return;
    const usb1sim_counters c =
        Bench::counted(state, [&] { bench.chain().ShiftDataPathRepeated(passesPerCall, nullptr); });
    report(state, c, static_cast<double>(state.iterations()) * passesPerCall, cells);
}
BENCHMARK(BM_FtdiSamplingPasses)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
