// SPDX-License-Identifier: GPL-3.0-or-later
// The usb1sim_ test entry points: scenarios, plugging, counters and faults of the FTDI and
// CMSIS-DAP probes.
#include <string>

#include "scenario.h"
#include "usb1_export.h"
#include "usb1_state.h"
#include "vantrel_usb1sim.h"

using namespace vantrel::sim;
using usb1::state;

namespace {

std::string lastError;

int fail(const std::string &message) {
    lastError = message;
    return -1;
}

int ok(int value = 0) {
    lastError.clear();
    return value;
}

// Under the lock: the probe, or null with the reason noted.
UsbProbe *probeAt(int index) {
    auto &probes = state().world().usbProbes;
    if (index < 0 || index >= static_cast<int>(probes.size())) {
        fail("no probe " + std::to_string(index));
        return nullptr;
    }
    return probes[static_cast<size_t>(index)];
}

template <typename Each>
void forProbes(int index, Each each) {
    auto &probes = state().world().usbProbes;
    for (size_t i = 0; i < probes.size(); ++i)
        if (index == USB1SIM_ANY || index == static_cast<int>(i)) each(*probes[i]);
}

int load(const std::string &text, const std::string &base, bool file) {
    std::lock_guard<std::mutex> guard(state().lock);
    resetWorld();
    state().newWorld();
    try {
        if (file)
            loadScenarioFile(world(), text);
        else
            loadScenario(world(), text, base);
    } catch (const std::exception &e) {
        resetWorld();
        return fail(e.what());
    }
    return ok();
}

bool validTransfer(int transfer) {
    return transfer == USB1SIM_ANY || transfer == USB1SIM_CONTROL || transfer == USB1SIM_BULK_OUT ||
           transfer == USB1SIM_BULK_IN;
}

}  // namespace

static_assert(USB1SIM_CONTROL == kTransferControl && USB1SIM_BULK_OUT == kTransferBulkOut &&
              USB1SIM_BULK_IN == kTransferBulkIn);

extern "C" {

USB1_API const char *usb1sim_last_error(void) {
    return lastError.c_str();
}

USB1_API void usb1sim_reset(void) {
    std::lock_guard<std::mutex> guard(state().lock);
    resetWorld();
    state().newWorld();
}

USB1_API int usb1sim_load_scenario_text(const char *text, const char *base_dir) {
    if (!text) return fail("no text");
    return load(text, base_dir ? base_dir : ".", false);
}

USB1_API int usb1sim_load_scenario_file(const char *path) {
    if (!path) return fail("no path");
    return load(path, "", true);
}

USB1_API int usb1sim_load_default(void) {
    std::lock_guard<std::mutex> guard(state().lock);
    state().newWorld();
    return loadDefaultWorld() ? ok() : fail(world().lastError);
}

USB1_API int usb1sim_probe_count(void) {
    std::lock_guard<std::mutex> guard(state().lock);
    return ok(static_cast<int>(state().world().usbProbes.size()));
}

USB1_API int usb1sim_chip_count(int probe) {
    std::lock_guard<std::mutex> guard(state().lock);
    const UsbProbe *p = probeAt(probe);
    return p ? ok(static_cast<int>(p->chain.chips.size())) : -1;
}

USB1_API int usb1sim_tap_state(int probe) {
    std::lock_guard<std::mutex> guard(state().lock);
    const UsbProbe *p = probeAt(probe);
    return p ? ok(p->chain.state()) : -1;
}

USB1_API int usb1sim_unplug(int probe) {
    std::lock_guard<std::mutex> guard(state().lock);
    if (!probeAt(probe)) return -1;
    state().world().unplugUsbProbe(probe);
    return ok();
}

USB1_API int usb1sim_plug(int probe) {
    std::lock_guard<std::mutex> guard(state().lock);
    if (!probeAt(probe)) return -1;
    state().world().plugUsbProbe(probe);
    return ok();
}

USB1_API int usb1sim_is_plugged(int probe) {
    std::lock_guard<std::mutex> guard(state().lock);
    const UsbProbe *p = probeAt(probe);
    return p ? ok(p->plugged ? 1 : 0) : -1;
}

USB1_API int usb1sim_get_counters(int probe, usb1sim_counters *out) {
    std::lock_guard<std::mutex> guard(state().lock);
    const UsbProbe *p = probeAt(probe);
    if (!p) return -1;
    if (!out) return fail("no counters record");
    const UsbCounters &c = p->counters;
    *out = usb1sim_counters{c.bulkOut, c.bulkIn, c.control, c.outBytes, c.inBytes, p->tckClocks(), c.roundTrips};
    return ok();
}

USB1_API int usb1sim_reset_counters(int probe) {
    std::lock_guard<std::mutex> guard(state().lock);
    if (probe != USB1SIM_ANY && !probeAt(probe)) return -1;
    forProbes(probe, [](UsbProbe &p) { p.resetCounters(); });
    return ok();
}

USB1_API int usb1sim_fault_error(int probe, int transfer, int request, int skip, int count, int error) {
    std::lock_guard<std::mutex> guard(state().lock);
    UsbProbe *p = probeAt(probe);
    if (!p) return -1;
    if (!validTransfer(transfer)) return fail("transfer must be USB1SIM_CONTROL, _BULK_OUT, _BULK_IN or _ANY");
    if (error >= 0) return fail("error must be a negative libusb code");
    if (skip < 0 || count < -1) return fail("skip must be >= 0 and count >= -1");
    // Only control transfers carry a request code to narrow to.
    const int value = transfer == USB1SIM_BULK_OUT || transfer == USB1SIM_BULK_IN ? USB1SIM_ANY : request;
    p->faults.add({FaultKind::Error, transfer, value, skip, count, error});
    return ok();
}

USB1_API int usb1sim_fault_short_transfer(int probe, int transfer, int missing, int skip, int count) {
    std::lock_guard<std::mutex> guard(state().lock);
    UsbProbe *p = probeAt(probe);
    if (!p) return -1;
    if (transfer != USB1SIM_ANY && transfer != USB1SIM_BULK_OUT && transfer != USB1SIM_BULK_IN)
        return fail("short transfers apply to USB1SIM_BULK_OUT and USB1SIM_BULK_IN");
    if (missing < 0) return fail("missing must be >= 0");
    if (skip < 0 || count < -1) return fail("skip must be >= 0 and count >= -1");
    p->faults.add({FaultKind::Short, transfer, USB1SIM_ANY, skip, count, missing});
    return ok();
}

USB1_API int usb1sim_fault_tdo_stuck(int probe, int level) {
    std::lock_guard<std::mutex> guard(state().lock);
    UsbProbe *p = probeAt(probe);
    if (!p) return -1;
    if (level < -1 || level > 1) return fail("level must be 0, 1 or -1");
    p->chain.tdoStuck = level;
    return ok();
}

USB1_API int usb1sim_fault_unplug_after(int probe, int transfers) {
    std::lock_guard<std::mutex> guard(state().lock);
    UsbProbe *p = probeAt(probe);
    if (!p) return -1;
    if (transfers < 1) return fail("transfers must be >= 1");
    p->countdown.unplugAfter = transfers;
    return ok();
}

USB1_API void usb1sim_clear_faults(int probe) {
    std::lock_guard<std::mutex> guard(state().lock);
    forProbes(probe, [](UsbProbe &p) {
        p.faults.clear();
        p.countdown.clear();
        p.chain.tdoStuck = -1;
    });
}

USB1_API int usb1sim_open_handle_count(void) {
    std::lock_guard<std::mutex> guard(state().lock);
    return static_cast<int>(state().handles.size());
}

USB1_API int usb1sim_transfers_in_flight(void) {
    std::lock_guard<std::mutex> guard(state().lock);
    return static_cast<int>(state().inFlight.size());
}

}  // extern "C"
