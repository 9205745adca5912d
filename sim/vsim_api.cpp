// SPDX-License-Identifier: GPL-3.0-or-later
// The vsim_ test entry points: scenario loading, plugging, faults, board access, the request log.
#include <algorithm>
#include <cerrno>
#include <string>

#include "scenario.h"
#include "tap_graph.h"
#include "vantrel_usbsim.h"
#include "vsim_export.h"
#include "world.h"

using namespace vantrel::sim;

namespace {

int fail(const std::string &message) {
    world().lastError = message;
    return -1;
}

int ok(int value = 0) {
    world().lastError.clear();
    return value;
}

Adapter *adapterAt(int index) {
    auto &adapters = world().adapters;
    if (index < 0 || index >= static_cast<int>(adapters.size())) {
        fail("no adapter " + std::to_string(index));
        return nullptr;
    }
    return adapters[static_cast<size_t>(index)].get();
}

int addRule(int adapter, FaultRule rule) {
    Adapter *a = adapterAt(adapter);
    if (!a) return -1;
    if (rule.skip < 0 || rule.count < -1) return fail("skip must be >= 0 and count >= -1");
    a->addFault(rule);
    return ok();
}

int loadInto(const std::string &text, const std::string &base, bool file) {
    resetWorld();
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

}  // namespace

VSIM_EXPORT const char *vsim_last_error(void) {
    return world().lastError.c_str();
}
VSIM_EXPORT void vsim_reset(void) {
    resetWorld();
}

VSIM_EXPORT int vsim_load_scenario_file(const char *path) {
    if (!path) return fail("no path");
    return loadInto(path, "", true);
}

VSIM_EXPORT int vsim_load_scenario_text(const char *text, const char *base_dir) {
    if (!text) return fail("no text");
    return loadInto(text, base_dir ? base_dir : ".", false);
}

VSIM_EXPORT int vsim_load_default(void) {
    return loadDefaultWorld() ? ok() : -1;
}

VSIM_EXPORT int vsim_add_adapter(int firmware_type, const char *chain_text) {
    World &w = world();
    const int index = w.addAdapter(firmware_type, 1, 0);
    try {
        loadScenario(w, chain_text ? chain_text : "", ".", index);
    } catch (const std::exception &e) {
        // The chips already added stay on the board but the adapter is never plugged.
        w.adapters[static_cast<size_t>(index)]->Plugged = false;
        return fail(e.what());
    }
    w.adapters[static_cast<size_t>(index)]->powerUp();
    return ok(index);
}

VSIM_EXPORT int vsim_add_usb_device(int vendor, int product) {
    return ok(world().addOther(vendor & 0xFFFF, product & 0xFFFF, 1, 0));
}

VSIM_EXPORT int vsim_adapter_count(void) {
    return ok(static_cast<int>(world().adapters.size()));
}

VSIM_EXPORT int vsim_unplug(int adapter) {
    if (!adapterAt(adapter)) return -1;
    world().unplug(adapter);
    return ok();
}

VSIM_EXPORT int vsim_plug(int adapter) {
    if (!adapterAt(adapter)) return -1;
    world().plug(adapter);
    return ok();
}

VSIM_EXPORT int vsim_is_plugged(int adapter) {
    const Adapter *a = adapterAt(adapter);
    return a ? ok(a->Plugged ? 1 : 0) : -1;
}

VSIM_EXPORT int vsim_set_firmware_type(int adapter, int firmware_type) {
    Adapter *a = adapterAt(adapter);
    if (!a) return -1;
    a->FirmwareType = firmware_type;
    return ok();
}

VSIM_EXPORT int vsim_chip_count(int adapter) {
    const Adapter *a = adapterAt(adapter);
    return a ? ok(static_cast<int>(a->Chain.chips.size())) : -1;
}

VSIM_EXPORT int vsim_tap_state(int adapter) {
    const Adapter *a = adapterAt(adapter);
    return a ? ok(a->tapState()) : -1;
}

VSIM_EXPORT long long vsim_chip_instruction(const char *chip) {
    const SimChip *c = chip ? world().chip(chip) : nullptr;
    if (!c) return fail(std::string("no chip ") + (chip ? chip : "(null)"));
    ok();
    return static_cast<long long>(c->activeInstruction());
}

VSIM_EXPORT const char *vsim_chip_instruction_name(const char *chip) {
    const SimChip *c = chip ? world().chip(chip) : nullptr;
    if (!c) {
        fail(std::string("no chip ") + (chip ? chip : "(null)"));
        return nullptr;
    }
    ok();
    return c->activeName().c_str();
}

VSIM_EXPORT int vsim_chip_enabled_outputs(const char *chip, char *names, int size) {
    const SimChip *c = chip ? world().chip(chip) : nullptr;
    if (!c) return fail(std::string("no chip ") + (chip ? chip : "(null)"));
    const ChipDefinition &def = c->definition();
    std::string list;
    int enabled = 0;
    for (size_t p = 0; p < def.ports.size(); ++p) {
        const int data = def.ports[p].dataCell;
        if (data < 0 || def.cells[static_cast<size_t>(data)].control < 0) continue;
        const Drive drive = c->portDrive(static_cast<int>(p));
        if (drive != Drive::Strong0 && drive != Drive::Strong1) continue;
        ++enabled;
        list += (list.empty() ? "" : ",") + def.ports[p].name;
    }
    if (names && size > 0) {
        const size_t n = std::min(list.size(), static_cast<size_t>(size) - 1);
        std::copy_n(list.begin(), n, names);
        names[n] = '\0';
    }
    return ok(enabled);
}

VSIM_EXPORT int vsim_pin_level(const char *chip, const char *port) {
    const int node = chip && port ? world().node(chip, port) : -1;
    if (node < 0) return fail("no such chip port");
    return ok(world().board.level(node));
}

VSIM_EXPORT int vsim_drive_pin(const char *chip, const char *port, int level) {
    const int node = chip && port ? world().node(chip, port) : -1;
    if (node < 0) return fail("no such chip port");
    if (level < -1 || level > 1) return fail("level must be 0, 1 or -1");
    world().board.setDrive(node, level);
    return ok();
}

VSIM_EXPORT int vsim_fault_error(int adapter, int request, int value, int skip, int count, int error) {
    if (error >= 0) return fail("error must be negative");
    return addRule(adapter, FaultRule{FaultKind::Error, request, value, skip, count, error});
}

VSIM_EXPORT int vsim_fault_short_transfer(int adapter, int request, int missing, int skip, int count) {
    if (request != VSIM_ANY && request != FUNC_READ_CHAIN && request != FUNC_WRITE_CHAIN)
        return fail("short transfers apply to FUNC_READ_CHAIN and FUNC_WRITE_CHAIN");
    if (missing < 0) return fail("missing must be >= 0");
    return addRule(adapter, FaultRule{FaultKind::Short, request, VSIM_ANY, skip, count, missing});
}

VSIM_EXPORT int vsim_fault_tap_readback(int adapter, int reported, int skip, int count) {
    if (reported < 0 || reported > 255) return fail("reported must be a byte");
    return addRule(adapter, FaultRule{FaultKind::Readback, FUNC_GET_TAP_STATE, VSIM_ANY, skip, count, reported});
}

VSIM_EXPORT int vsim_fault_tdo_stuck(int adapter, int level) {
    Adapter *a = adapterAt(adapter);
    if (!a) return -1;
    if (level < -1 || level > 1) return fail("level must be 0, 1 or -1");
    a->Chain.tdoStuck = level;
    return ok();
}

VSIM_EXPORT int vsim_fault_unplug_after(int adapter, int requests) {
    Adapter *a = adapterAt(adapter);
    if (!a) return -1;
    if (requests < 1) return fail("requests must be >= 1");
    a->Countdown.unplugAfter = requests;
    return ok();
}

VSIM_EXPORT void vsim_clear_faults(int adapter) {
    for (size_t i = 0; i < world().adapters.size(); ++i)
        if (adapter == VSIM_ANY || adapter == static_cast<int>(i)) world().adapters[i]->clearFaults();
}

VSIM_EXPORT int vsim_log_count(void) {
    return static_cast<int>(world().log.size());
}

VSIM_EXPORT int vsim_log_get(int i, vsim_request *out) {
    const auto &log = world().log;
    if (i < 0 || i >= static_cast<int>(log.size()) || !out) return -1;
    *out = log[static_cast<size_t>(i)];
    return 0;
}

VSIM_EXPORT void vsim_log_clear(void) {
    world().log.clear();
}
VSIM_EXPORT int vsim_open_handle_count(void) {
    return world().openHandles();
}
