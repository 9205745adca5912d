// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of recording: a continuous-shift cycle of the VT100Q through the simulated adapter with and
// without taking the capture into the ring, the ring's memory for a 1,000-pin chip, and writing a
// value change dump of 1,000,000 captures of 64 pins.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "record/vcd_writer.h"
#include "record_fixture.h"
#include "sim_bench_fixture.h"

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

// Shift passes of the VT100Q in SAMPLE (TQFP100), recording each (arg 1) or not (arg 0).
void BM_ShiftCycleVT100Q(benchmark::State &state) {
    bench::TBenchSimulator sim(state, "adapter\nchip U4 bsdl=vt100q.bsd\n", VANTREL_SOURCE_DATA_DIR);
    if (!sim.Adapter()) return;
    TVantrelJTAGInterface intf(sim.Adapter());
    bench::TLoneDevice lone(intf, VANTREL_SOURCE_DATA_DIR "/vt100q.bsd", "TQFP100");
    TJTAGDevice &device = *lone.device;
    if (!bench::loadSample(state, intf, device)) return;
    const bool record = state.range(0) != 0;
    TRecording recording;
    recording.Start({&device});
    for (auto _ : state) {
        device.ShiftInOut();
        if (record) recording.Capture();
    }
    state.SetLabel(record ? "recording" : "not recording");
    state.counters["cycles/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ShiftCycleVT100Q)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Taking one capture of the VT100Q's 100 pins alone (what recording adds to a cycle).
void BM_CaptureVT100Q(benchmark::State &state) {
    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromFile(VANTREL_SOURCE_DATA_DIR "/vt100q.bsd");
    TJTAGDevice device(std::move(file), 0);
    device.FPins->SetPinout("TQFP100");
    device.FInstruction = "SAMPLE";
    for (auto &c : device.FPins->FBoundaryRegister) c.READ = true;
    TRecording recording;
    recording.Start({&device});
    std::int64_t t = 0;
    for (auto _ : state) {
        device.FPins->FBoundaryRegister[static_cast<size_t>(t % 50)].INVALUE ^= true;
        recording.CaptureAt(++t);
    }
    state.counters["pins"] = recording.SignalCount();
}
BENCHMARK(BM_CaptureVT100Q);

// A full ring of 1,000,000 captures of a 1,000-pin chip: the bytes it holds, per capture.
void BM_MemoryOf1MCaptures1000Pins(benchmark::State &state) {
    auto chip = bench::benchChip(1000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        TRecording recording(1'000'000);
        recording.Start({chip.get()});
        bench::fillRecording(recording, *chip, 1'000'000);
        bytes = recording.MemoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    // The ring's slots: its capacity, 1,000,000 rounded up to whole blocks of 4,096 captures.
    const double slots = static_cast<double>(TRecording(1'000'000).Capacity());
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["bytes/capture"] = static_cast<double>(bytes) / slots;
    state.counters["level bits/pin/capture"] = (static_cast<double>(bytes) / slots - 8) * 8 / 1000;
}
BENCHMARK(BM_MemoryOf1MCaptures1000Pins)->Unit(benchmark::kMillisecond)->Iterations(1);

// Writing 1,000,000 captures of 64 pins as a value change dump into a file.
void BM_VcdWrite1MCaptures64Pins(benchmark::State &state) {
    auto chip = bench::benchChip(64);
    TRecording recording(1'000'000);
    recording.Start({chip.get()});
    bench::fillRecording(recording, *chip, 1'000'000);
    const fs::path file = fs::temp_directory_path() / ("vantrel_vcd_bench_" + std::to_string(::getpid()) + ".vcd");
    for (auto _ : state) saveVcd(file, recording);
    state.counters["MB written"] = static_cast<double>(fs::file_size(file)) / 1e6;
    fs::remove(file);
}
BENCHMARK(BM_VcdWrite1MCaptures64Pins)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
