// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's cost of one boundary-register pass on a 2,190-cell device, every USB request included.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "usb_records.h"
#include "vantrel_usbsim.h"

using vantrel::sim::usb_bus;
using vantrel::sim::usb_dev_handle;
using UsbDevice = vantrel::sim::usb_device;

extern "C" {
void usb_init(void);
int usb_find_busses(void);
int usb_find_devices(void);
usb_bus *usb_get_busses(void);
usb_dev_handle *usb_open(UsbDevice *dev);
int usb_close(usb_dev_handle *dev);
int usb_control_msg(usb_dev_handle *dev, int requesttype, int request, int value, int index, char *bytes, int size,
                    int timeout);
}

namespace {

usb_dev_handle *openAdapter() {
    usb_init();
    usb_find_busses();
    usb_find_devices();
    usb_bus *bus = usb_get_busses();
    return bus && bus->devices ? usb_open(bus->devices) : nullptr;
}

void tap(usb_dev_handle *h, int state) {
    char got = 0;
    usb_control_msg(h, 0xC0, 3, state, 0, nullptr, 0, 5000);
    usb_control_msg(h, 0xC0, 4, 0, 0, &got, 1, 5000);
}

// SAMPLE loaded, then what one shift pass sends: write, execute, read back, ask for Shift-DR.
void BM_SimShiftPass(benchmark::State &state) {
    const std::string text = "adapter\nchip BIG bsdl=" VANTREL_CORPUS_DIR "/altera/EP20K1000CF33.bsdl\n";
    if (vsim_load_scenario_text(text.c_str(), ".") != 0) {
        state.SkipWithError(vsim_last_error());
        return;
    }
    usb_dev_handle *h = openAdapter();
    tap(h, 5);
    const int bytes = (2190 + 7) / 8;
    std::vector<char> buffer(static_cast<size_t>(bytes), 0x55);
    for (auto _ : state) {
        usb_control_msg(h, 0x40, 2, 0, 0, buffer.data(), bytes, 5000);
        usb_control_msg(h, 0x40, 9, 0, 0, nullptr, 0, 5000);
        usb_control_msg(h, 0xC0, 1, 0, 0, buffer.data(), bytes, 5000);
        tap(h, 5);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["passes/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    usb_close(h);
}
BENCHMARK(BM_SimShiftPass);

}  // namespace
