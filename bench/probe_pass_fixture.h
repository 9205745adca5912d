// SPDX-License-Identifier: GPL-3.0-or-later
// The board of the pass benchmarks on the libusb-1.0 stand-in: one probe (FTDI or CMSIS-DAP) with
// one chip of `cells` boundary cells in a folder of its own, the chain read and SAMPLE loaded; and
// the stand-in's counters per pass.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "big_chip.h"
#include "chain/scan_chain.h"
#include "text/text_utils.h"
#include "vantrel_usb1sim.h"

namespace vantrel::bench {

class ProbePassBench {
public:
    // Finds the board's one probe (null: not found) and makes its backend.
    using Discover = std::function<std::unique_ptr<ScanBackend>()>;

    // probeLine: the scenario's line of the probe; tck: the TCK asked for (0: the probe's own).
    ProbePassBench(benchmark::State &state, const std::string &probeLine, int cells, const Discover &discover,
                   std::uint32_t tck = 0) {
        dir_ = std::filesystem::temp_directory_path() /
               ("vantrel_pass_bench_" + std::to_string(::getpid()) + "_" + std::to_string(cells));
        std::filesystem::create_directories(dir_);
        std::ofstream(dir_ / "big.bsd") << test::bigChipBsdl(cells);
        const std::string text = probeLine + "\nchip U1 bsdl=big.bsd\n";
        if (usb1sim_load_scenario_text(text.c_str(), dir_.string().c_str()) != 0) {
            state.SkipWithError(usb1sim_last_error());
            return;
        }
        std::unique_ptr<ScanBackend> probe = discover();
        if (!probe) {
            state.SkipWithError("probe not found");
            return;
        }
        chain_ = std::make_unique<TScanChain>(std::move(probe), dir_);
        chain_->SetLibrary({dir_}, {});
        if (tck) {
            chain_->Probe().open();
            chain_->Probe().setTckFrequency(tck);
        }
        if (!chain_->Enumerate() || chain_->Count() != 1) {
            state.SkipWithError("chain not read");
            return;
        }
        TJTAGDevice &device = *chain_->GetDevices(0);
        device.FPins->SetPinout(trimmedCopy(device.FDefaultPinout));
        device.SetInstruction("SAMPLE");
        ready_ = device.FInstruction == "SAMPLE";
        if (!ready_) state.SkipWithError("SAMPLE not loaded");
    }
    ~ProbePassBench() {
        chain_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    ProbePassBench(const ProbePassBench &) = delete;
    ProbePassBench &operator=(const ProbePassBench &) = delete;

    bool ready() const { return ready_; }
    TScanChain &chain() { return *chain_; }

    // The benchmark's loop of `pass`, and the stand-in's counters of the loop alone.
    static usb1sim_counters counted(benchmark::State &state, const std::function<void()> &pass) {
        usb1sim_reset_counters(USB1SIM_ANY);
        for (auto _ : state) pass();
        usb1sim_counters c{};
        usb1sim_get_counters(0, &c);
        return c;
    }

private:
    std::filesystem::path dir_;
    std::unique_ptr<TScanChain> chain_;
    bool ready_ = false;
};

}  // namespace vantrel::bench
