// SPDX-License-Identifier: GPL-3.0-or-later
// One full ShiftInOut of a 2,000-cell device through the simulated adapter, every USB request
// included (write, exec, read-back, TAP state request and read-back); reading a 16-chip chain.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "big_chip.h"
#include "chain/scan_chain.h"
#include "link/vantrel_jtag_interface.h"
#include "model/jtag_device.h"
#include "sim_bench_fixture.h"

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

constexpr int cellCount = 2000;

void ShiftInOutThroughSimulator(benchmark::State &state) {
    const fs::path dir = fs::temp_directory_path() / ("vantrel_usb_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path bsdl = dir / "big2000.bsd";
    std::ofstream(bsdl) << test::bigChipBsdl(cellCount, "BIG2000");

    bench::TBenchSimulator sim(state, "adapter\nchip big bsdl=big2000.bsd\n", dir.string());
    if (!sim.Adapter()) return;
    TVantrelJTAGInterface intf(sim.Adapter());
    bench::TLoneDevice lone(intf, bsdl.string(), "PKG");
    TJTAGDevice &device = *lone.device;
    if (!bench::loadSample(state, intf, device)) return;
    if (device.FPins->FBoundaryLength != cellCount - 1) {
        state.SkipWithError("device not set up");
        return;
    }
    for (auto _ : state) device.ShiftInOut();
    state.counters["passes_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    fs::remove_all(dir);
}
BENCHMARK(ShiftInOutThroughSimulator)->Unit(benchmark::kMicrosecond);

// Reading a chain of 16 demo chips (four of each, from the data folder) through the simulated
// adapter: counting, the walk of the IDCODEs, identification and every check against the files.
void Enumerate16ChipChainWithChecks(benchmark::State &state) {
    std::string scenario = "adapter\n";
    const char *files[] = {"vt40d.bsd", "vt44q.bsd", "vt32m.bsd", "vt100q.bsd"};
    for (int i = 0; i < 16; ++i) scenario += "chip U" + std::to_string(i) + " bsdl=" + files[i % 4] + "\n";
    bench::TBenchSimulator sim(state, scenario, VANTREL_SOURCE_DATA_DIR);
    if (!sim.Adapter()) return;
    TScanChain chain(std::make_unique<TVantrelJTAGInterface>(sim.Adapter()), VANTREL_SOURCE_DATA_DIR);
    int checks = 0;
    for (auto _ : state) {
        if (!chain.Enumerate() || chain.Count() != 16) {
            state.SkipWithError("chain not read");
            break;
        }
        checks = 0;
        for (int i = 0; i < chain.Count(); ++i)
            for (const auto &check : chain.GetDevices(i)->FChecks) checks += check.ok ? 1 : 1000;
    }
    state.counters["checks_passed"] = checks;
}
BENCHMARK(Enumerate16ChipChainWithChecks)->Unit(benchmark::kMillisecond);

}  // namespace
