// SPDX-License-Identifier: GPL-3.0-or-later
// The CMSIS-DAP probes on the bus: devices with an interface (or, for version 1, a product)
// whose string holds "CMSIS-DAP", whatever their IDs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "probe/cmsisdap/dap_probe.h"

namespace vantrel {

struct DapProbeEntry {
    DapLocation location;

    // "Vantrel CMSIS-DAP (CMSIS-DAP v2), Seriennummer D2"
    std::string displayName() const;
    std::unique_ptr<CmsisDapProbe> makeProbe() const;
};

// One entry per device, version 2 where a device offers both. Devices that cannot be opened to
// read their strings are left out. Throws EAdapterError (ProbeSearchFailed) when libusb-1.0 cannot
// list the bus.
std::vector<DapProbeEntry> discoverDapProbes();

}  // namespace vantrel
