// SPDX-License-Identifier: GPL-3.0-or-later
// Shift passes through a CMSIS-DAP v2 probe as the program drives it, on the libusb-1.0 stand-in,
// which counts packets, round trips and TCK clocks; the host's own cost of packing one pass; and,
// from the counts, the pass rate of a real full-speed and a high-speed probe by the model printed
// with the figures.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "probe/cmsisdap/dap_discovery.h"
#include "probe/cmsisdap/dap_encoder.h"
#include "probe_pass_fixture.h"

using namespace vantrel;

namespace {

// The model: a round trip (packets out, then their answers in) costs two frames of the bus, 1 ms
// each at full speed and 125 us each at high speed; TCK runs at 1 MHz (full speed) or 10 MHz (high
// speed) and overlaps nothing.
constexpr double fullSpeedFrame = 1e-3, highSpeedFrame = 125e-6;
constexpr double fullSpeedTck = 1e6, highSpeedTck = 10e6;

void printModelOnce() {
    static bool printed = false;
    if (printed) return;
    printed = true;
    std::fprintf(stderr,
                 "Model of a real CMSIS-DAP v2 probe: each round trip (up to the packet count of packets out, "
                 "then their answers) costs two bus frames, %.0f us at full speed and %.0f us at high speed; TCK "
                 "at %.0f MHz (full speed) or %.0f MHz (high speed), not overlapping; round trips and clocks per "
                 "pass are those the stand-in counted.\n",
                 fullSpeedFrame * 1e6, highSpeedFrame * 1e6, fullSpeedTck / 1e6, highSpeedTck / 1e6);
}

// Bits one DAP_JTAG_Sequence packet carries: 64-bit sequences of 9 bytes, the rest in whole bytes.
std::int64_t bitsPerPacket(int packetSize) {
    const int room = packetSize - 2;
    return room / 9 * 64 + std::max(room % 9 - 1, 0) * 8;
}

// The simulated board with one CMSIS-DAP v2 probe of that packet size and one chip of `cells` cells.
class Bench : public bench::ProbePassBench {
public:
    Bench(benchmark::State &state, int packetSize, int cells)
        : ProbePassBench(state, "cmsisdap version=2 serial=B1 packet_size=" + std::to_string(packetSize), cells, find) {
    }

private:
    static std::unique_ptr<ScanBackend> find() {
        const auto entries = discoverDapProbes();
        return entries.size() == 1 ? entries[0].makeProbe() : nullptr;
    }
};

// One pass at a time: round trips and packets per pass against the target of one round trip per
// packet's worth of bits, and the modelled rates.
void BM_DapSinglePass(benchmark::State &state) {
    const int packetSize = static_cast<int>(state.range(0)), cells = static_cast<int>(state.range(1));
    Bench bench(state, packetSize, cells);
    if (!bench.ready()) return;
    const usb1sim_counters c = Bench::counted(state, [&] { bench.chain().ShiftDataPath(); });
    const double passes = static_cast<double>(state.iterations());
    const double roundTrips = static_cast<double>(c.round_trips) / passes;
    const double clocks = static_cast<double>(c.tck) / passes;
    state.counters["round_trips_per_pass"] = roundTrips;
    state.counters["packets_per_pass"] = static_cast<double>(c.bulk_out) / passes;
    state.counters["target_round_trips"] = std::ceil(static_cast<double>(cells) / bitsPerPacket(packetSize));
    state.counters["tck_per_pass"] = clocks;
    state.counters["model_fs_passes_per_s"] = 1.0 / (roundTrips * 2 * fullSpeedFrame + clocks / fullSpeedTck);
    state.counters["model_hs_passes_per_s"] = 1.0 / (roundTrips * 2 * highSpeedFrame + clocks / highSpeedTck);
    printModelOnce();
}
BENCHMARK(BM_DapSinglePass)
    ->ArgsProduct({{64, 512, 1024}, {500, 2000}})
    ->ArgNames({"packet", "cells"})
    ->Unit(benchmark::kMicrosecond);

// The host's work for one pass of 2,000 cells without USB: the walk to Shift-DR, the scan and the
// walk on, packed into packets and the answers' TDO bits put back.
void BM_DapPackPass(benchmark::State &state) {
    const int packetSize = static_cast<int>(state.range(0));
    constexpr std::int64_t bits = 2000;
    std::vector<std::uint8_t> tdi(bits / 8, 0x5A), tdo(bits / 8);
    std::vector<ScanOp> ops(2);
    ops[0].kind = ScanOpKind::Move;
    ops[0].from = TAP_STATE_IDLE;
    ops[0].to = TAP_STATE_SHIFT_DR;
    ops[0].tms = tmsPath(TAP_STATE_IDLE, TAP_STATE_SHIFT_DR);
    ops[1].kind = ScanOpKind::Shift;
    ops[1].from = TAP_STATE_SHIFT_DR;
    ops[1].to = TAP_STATE_IDLE;
    ops[1].tms = tmsPath(TAP_STATE_EXIT1_DR, TAP_STATE_IDLE);
    ops[1].bits = bits;
    ops[1].tdi = tdi.data();
    ops[1].tdo = tdo.data();
    DapEncoder encoder(packetSize);
    std::vector<std::uint8_t> answer(static_cast<std::size_t>(packetSize), 0xC3);
    for (auto _ : state) {
        encoder.encode(ops);
        for (const DapPacket &p : encoder.packets()) DapEncoder::decode(p, answer, ops);
        benchmark::DoNotOptimize(tdo.data());
    }
    state.counters["packets"] = static_cast<double>(encoder.packets().size());
}
BENCHMARK(BM_DapPackPass)->Arg(64)->Arg(512)->Arg(1024)->ArgName("packet")->Unit(benchmark::kMicrosecond);

}  // namespace
