// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated adapter for the benchmarks that go through the USB binding: the simulator library
// loaded in place of the USB library, playing a scenario with one adapter.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "chain/scan_chain.h"
#include "link/adapter_scan.h"
#include "link/libusb_binding.h"
#include "link/vantrel_jtag_interface.h"
#include "model/jtag_device.h"
#include "vantrel_usbsim.h"

namespace vantrel::bench {

// Loads the simulator with `scenario` (files named relative to `dir`) and finds its one adapter;
// unloads it again with the object. On failure the benchmark is skipped with the reason and
// Adapter() is null.
class TBenchSimulator {
public:
    TBenchSimulator(benchmark::State &state, const std::string &scenario, const std::string &dir) {
        setenv(libusbOverrideVariable, VANTREL_USBSIM_LIB, 1);
        LoadDLL();
        vsim_reset();
        if (vsim_load_scenario_text(scenario.c_str(), dir.c_str()) != 0) {
            state.SkipWithError(vsim_last_error());
            return;
        }
        const auto adapters = ScanAdapters();
        if (adapters.size() != 1) {
            state.SkipWithError("no simulated adapter");
            return;
        }
        FAdapter = adapters.front();
    }
    ~TBenchSimulator() {
        vsim_reset();
        UnloadDLL();
    }
    TBenchSimulator(const TBenchSimulator &) = delete;
    TBenchSimulator &operator=(const TBenchSimulator &) = delete;

    PUSBDevice Adapter() const { return FAdapter; }

private:
    PUSBDevice FAdapter = nullptr;
};

// The device described by the BSDL file `bsdl` in package `pinout`, alone in the chain on `intf`.
struct TLoneDevice {
    TLoneDevice(TJTAGInterface &intf, const std::string &bsdl, const std::string &pinout)
        : device(load(bsdl)), chain(intf, {device.get()}) {
        device->SetJTAGInterface(&intf);
        device->FPins->SetPinout(pinout);
    }
    static std::unique_ptr<TJTAGDevice> load(const std::string &bsdl) {
        auto file = std::make_unique<TBSDLFile>();
        file->LoadFromFile(bsdl);
        return std::make_unique<TJTAGDevice>(std::move(file), 0);
    }
    std::unique_ptr<TJTAGDevice> device;
    TScanChain chain;  // goes before the device
};

// Resets the TAP and loads SAMPLE; false (and the benchmark skipped) when the device does not hold it.
inline bool loadSample(benchmark::State &state, TJTAGInterface &intf, TJTAGDevice &device) {
    intf.SetTapState(TAP_STATE_RESET);
    device.SetInstruction("SAMPLE");
    if (device.FInstruction == "SAMPLE") return true;
    state.SkipWithError("device not set up");
    return false;
}

}  // namespace vantrel::bench
