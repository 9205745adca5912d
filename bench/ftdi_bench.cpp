// SPDX-License-Identifier: GPL-3.0-or-later
// Host cost of an FTDI probe's shift pass: queueing, MPSSE encoding and decoding of one pass of a
// long chain, without USB (the chip's reply is a fixed pattern of the right length).
#include <benchmark/benchmark.h>

#include <vector>

#include "big_chip.h"
#include "chain/scan_chain.h"
#include "chain/scan_queue.h"
#include "probe/ftdi/mpsse_encoder.h"
#include "probe/ftdi/probe_layout.h"
#include "text/text_utils.h"

using namespace vantrel;

namespace {

const ProbeLayout &benchLayout() {
    static const ProbeLayout layout = parseProbeLayout(
        "name = bench\ndescription = bench\ngeneric = yes\nchip = ft2232h\nchannel = A\n"
        "low.value = 0x08\nlow.direction = 0x0b\n",
        "bench.probe");
    return layout;
}

// Encodes and decodes every batch as the probe does, with the reply a chip would send.
class EncodingBackend : public ScanBackend {
public:
    EncodingBackend() : encoder_(benchLayout()) {}
    void open() override {}
    void close() override {}
    ProbeCapabilities capabilities() const override { return {}; }
    void execute(std::span<const ScanOp> ops) override {
        encoder_.encode(ops);
        for (const auto &round : encoder_.rounds()) {
            benchmark::DoNotOptimize(encoder_.commands(round).data());
            reply_.resize(static_cast<std::size_t>(round.replyBytes), 0x5A);
            encoder_.decode(round, reply_);
        }
    }
    std::uint32_t setTckFrequency(std::uint32_t) override { return 0; }
    std::uint32_t tckFrequency() const override { return 0; }

private:
    MpsseEncoder encoder_;
    std::vector<std::uint8_t> reply_;
};

// One data-path pass as the chain does it: from Update-DR to Shift-DR, the cells and a guard in
// and out, on to Update-DR.
void BM_FtdiShiftPass(benchmark::State &state) {
    const auto bits = state.range(0) + 8;
    EncodingBackend backend;
    ScanQueue queue(backend);
    const std::vector<std::uint8_t> tdi(static_cast<std::size_t>((bits + 7) / 8), 0xA5);
    for (auto _ : state) {
        const auto handle = queue.scan(false, tdi, bits, TAP_STATE_UPDATE_DR, true, {RequestStep::DataPass, bits});
        queue.flush();
        benchmark::DoNotOptimize(queue.read(handle).data());
    }
    state.counters["cells"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FtdiShiftPass)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

// The whole host side of one pass as the window and the recording run it: every cell's value packed,
// the batch queued, encoded and decoded, every cell's capture taken back, for a chip of that many cells.
void BM_ChainPassHostCost(benchmark::State &state) {
    const int cells = static_cast<int>(state.range(0));
    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromText(test::bigChipBsdl(cells));
    TJTAGDevice device(std::move(file), 0);
    device.FPins->SetPinout(trimmedCopy(device.FDefaultPinout));
    device.FInstruction = "SAMPLE";
    EncodingBackend backend;
    TScanChain chain(backend, {&device});
    for (auto _ : state) chain.ShiftDataPath();
    if (device.DataRegisterLength() != cells) state.SkipWithError("chip not set up");
}
BENCHMARK(BM_ChainPassHostCost)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
