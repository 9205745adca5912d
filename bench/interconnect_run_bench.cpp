// SPDX-License-Identifier: GPL-3.0-or-later
// The interconnect test end to end through the simulated adapter: 1,000 nets over six FPGAs of the
// vendor corpus, each net a driver and a receiver on another chip. One iteration is a whole test:
// every chip to EXTEST with its outputs released, the vectors driven and read back, the diagnosis.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "board/board_file.h"
#include "board/board_nets.h"
#include "board/interconnect_run.h"
#include "model/jtag_pins.h"
#include "netlist/netlist.h"
#include "sim_bench_fixture.h"
#include "text/text_utils.h"

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

constexpr int chipCount = 6;
constexpr int netCount = 1000;

struct BenchPin {
    int chip;
    std::string port, designator;
};

std::string chipLines() {
    std::string text = "adapter\n";
    for (int i = 0; i < chipCount; ++i) text += "chip U" + std::to_string(i + 1) + " bsdl=fpga.bsd core=off\n";
    return text;
}

// The pins that drive alone and read their pads, chip by chip.
std::vector<std::vector<BenchPin>> bidirectionalPins(TScanChain &chain) {
    std::vector<std::vector<BenchPin>> pins(static_cast<size_t>(chain.Count()));
    for (int c = 0; c < chain.Count(); ++c) {
        TJTAGDevice &device = *chain.GetDevices(c);
        device.FPins->SetPinout(trimmedCopy(device.FDefaultPinout));
        for (int i = 0; i < device.FPins->Count(); ++i) {
            const TJTAGPin &pin = *device.FPins->Get(i);
            if (pin.readsPad() && pin.CanDrive() && pin.hasControlCell() && pin.FParent->sharingControl(pin).empty())
                pins[static_cast<size_t>(c)].push_back({c, pin.FName, pin.FDesignator});
        }
    }
    return pins;
}

void BM_InterconnectTest1000Nets(benchmark::State &state) {
    const fs::path dir =
        fs::temp_directory_path() / ("vantrel_interconnect_bench_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(VANTREL_CORPUS_DIR) / "lattice/lfe5u85fcabga756.bsm", dir / "fpga.bsd");

    // The chips alone first, to see their pins; then the board with its nets.
    std::vector<std::vector<BenchPin>> pins;
    {
        bench::TBenchSimulator sim(state, chipLines(), dir.string());
        if (!sim.Adapter()) return;
        TScanChain chain(std::make_unique<TVantrelJTAGInterface>(sim.Adapter()), dir);
        if (!chain.Enumerate()) return state.SkipWithError("chain not read");
        pins = bidirectionalPins(chain);
    }
    std::string scenario = chipLines(), csv = "refdes,pin,net\n";
    for (int n = 0; n < netCount; ++n) {
        auto &from = pins[static_cast<size_t>(n % chipCount)], &to = pins[static_cast<size_t>((n + 1) % chipCount)];
        if (from.empty() || to.empty()) return state.SkipWithError("too few pins for 1,000 nets");
        const BenchPin a = from.back(), b = to.back();
        from.pop_back();
        to.pop_back();
        const std::string net = "N" + std::to_string(n);
        scenario += "net U" + std::to_string(a.chip + 1) + "." + a.port + " U" + std::to_string(b.chip + 1) + "." +
                    b.port + "\n";
        csv += "U" + std::to_string(a.chip + 1) + "," + a.designator + "," + net + "\n";
        csv += "U" + std::to_string(b.chip + 1) + "," + b.designator + "," + net + "\n";
    }
    std::string parts = R"({"parts": [)";
    for (int i = 0; i < chipCount; ++i)
        parts += (i ? "," : "") + std::string(R"({"ref": "U)") + std::to_string(i + 1) + R"(", "position": )" +
                 std::to_string(i) + "}";
    const BoardFile board = parseBoardFile(parts + "]}", "board.json");

    bench::TBenchSimulator sim(state, scenario, dir.string());
    if (!sim.Adapter()) return;
    TScanChain chain(std::make_unique<TVantrelJTAGInterface>(sim.Adapter()), dir);
    if (!chain.Enumerate()) return state.SkipWithError("chain not read");
    const BoundBoard bound = bindBoard(board, parseCsvNetlist(csv, "board.csv"), "board.csv", chain);
    InterconnectReport report;
    for (auto _ : state) {
        report = runInterconnect(chain, bound);
        benchmark::DoNotOptimize(report.passed);
    }
    if (!report.passed) state.SkipWithError("the simulated board did not pass");
    state.counters["nets"] = report.testableNets;
    state.counters["vectors"] = report.vectors;
}
BENCHMARK(BM_InterconnectTest1000Nets)->Unit(benchmark::kMillisecond);

}  // namespace
