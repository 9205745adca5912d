// SPDX-License-Identifier: GPL-3.0-or-later
// The board nets a netlist file describes: each member of a part mapped to a chip becomes that
// chip's port through the package pin map of the chip's BSDL file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "netlist/netlist.h"
#include "world.h"

namespace vantrel::sim {

// Where a chip of the scenario was read from.
struct ChipSource {
    std::string bsdlPath;
    std::string entity;  // empty: the file's first
};

// "map REFDES=CHIP ..." and "package REFDES=PINMAP ..." of a netlist statement.
struct NetlistMapping {
    std::map<std::string, std::string> chipOfRef;
    std::map<std::string, std::string> packageOfRef;  // absent: the entity's PHYSICAL_PIN_MAP
};

// The board nodes to join per net of the netlist (nets with fewer than two mapped ports left out).
// Members of unmapped parts are ignored, and so are pins whose port has no boundary cell (power,
// the TAP). Throws std::runtime_error for a mapping to an unknown chip or one without a BSDL file,
// an unknown package, and a pin the package does not have.
std::vector<std::vector<int>> netlistNodes(const World &world, const Netlist &netlist, const std::string &netlistFile,
                                           const NetlistMapping &mapping,
                                           const std::map<std::string, ChipSource> &sources);

}  // namespace vantrel::sim
