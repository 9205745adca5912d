// SPDX-License-Identifier: GPL-3.0-or-later
// Netlist members to board nodes, through each mapped chip's package pin map.
#include "netlist_wiring.h"

#include <memory>
#include <stdexcept>

#include "bsdl/bsdl_file.h"
#include "model/pin_map.h"
#include "text/errors.h"
#include "text/text_utils.h"

namespace vantrel::sim {

namespace {

// A mapped part: its chip's board node per package pin, or -1 for a pin without a boundary cell.
struct PartPins {
    std::string chip, package;
    std::map<std::string, int> nodeOfPin;  // designator in upper case
};

const TEntityParameter &entityOf(const TBSDLFile &file, const ChipSource &source) {
    for (int i = 0; i < file.GetDeviceCount(); ++i) {
        const TEntityParameter *e = file.GetDeviceByIndex(i);
        if (source.entity.empty() || e->FName == source.entity) return *e;
    }
    throw std::runtime_error(source.bsdlPath + ": no entity" + (source.entity.empty() ? "" : " " + source.entity));
}

PartPins partPins(const World &world, const std::string &ref, const std::string &chipName, const std::string *package,
                  const std::map<std::string, ChipSource> &sources) {
    const SimChip *chip = world.chip(chipName);
    if (!chip) throw std::runtime_error("map " + ref + "=" + chipName + ": unknown chip '" + chipName + "'");
    const auto source = sources.find(chipName);
    if (source == sources.end())
        throw std::runtime_error("map " + ref + "=" + chipName + ": chip '" + chipName +
                                 "' has no BSDL file, so no package pins to map");
    TBSDLFile file;
    file.LoadFromFile(source->second.bsdlPath);
    const TEntityParameter &entity = entityOf(file, source->second);
    PartPins part{chipName, package ? *package : std::string(), {}};
    if (!package) {
        const TBSDLParameter *physical = entity.GetParameter("PHYSICAL_PIN_MAP");
        part.package = physical ? trimmedCopy(joinedValue(*physical)) : std::string();
        if (part.package.empty())
            throw std::runtime_error("chip '" + chipName +
                                     "' names no default package (PHYSICAL_PIN_MAP); add package " + ref +
                                     "=<pin map>");
    }
    const TBSDLParameter *map = findPinMap(entity, part.package);
    if (!map) {
        std::string names;
        for (const auto &name : pinMapNames(entity)) names += (names.empty() ? "" : ", ") + name;
        throw std::runtime_error("chip '" + chipName + "' has no package '" + part.package +
                                 "' (its packages: " + (names.empty() ? "none" : names) + ")");
    }
    std::map<std::string, int> nodeOfPort;
    for (const SimPort &port : chip->definition().ports) nodeOfPort[upperAscii(port.name)] = port.boardId;
    for (const PinMapEntry &entry : parsePinMap(*map, entity))
        for (const PinMapElement &element : entry.Elements) {
            const auto port = nodeOfPort.find(upperAscii(element.PortName));
            part.nodeOfPin[upperAscii(element.Designator)] = port == nodeOfPort.end() ? -1 : port->second;
        }
    return part;
}

}  // namespace

std::vector<std::vector<int>> netlistNodes(const World &world, const Netlist &netlist, const std::string &netlistFile,
                                           const NetlistMapping &mapping,
                                           const std::map<std::string, ChipSource> &sources) {
    for (const auto &[ref, package] : mapping.packageOfRef)
        if (!mapping.chipOfRef.count(ref)) {
            std::string message = "package " + ref;
            message.append("=").append(package).append(": ").append(ref).append(" is not mapped to a chip (map ");
            throw std::runtime_error(message.append(ref).append("=CHIP)"));
        }
    std::map<std::string, PartPins> parts;
    for (const auto &[ref, chipName] : mapping.chipOfRef) {
        const auto package = mapping.packageOfRef.find(ref);
        parts.emplace(ref, partPins(world, ref, chipName,
                                    package == mapping.packageOfRef.end() ? nullptr : &package->second, sources));
    }
    std::vector<std::vector<int>> groups;
    for (const NetlistNet &net : netlist.nets) {
        std::vector<int> nodes;
        for (const NetlistPin &pin : net.pins) {
            const auto part = parts.find(pin.ref);
            if (part == parts.end()) continue;
            const auto node = part->second.nodeOfPin.find(upperAscii(pin.pin));
            if (node == part->second.nodeOfPin.end())
                throw std::runtime_error(sourcePlace(netlistFile, pin.line) + "pin " + pin.pin + " of " + pin.ref +
                                         " is not in package " + part->second.package + " of chip '" +
                                         part->second.chip + "'");
            if (node->second >= 0) nodes.push_back(node->second);
        }
        if (nodes.size() >= 2) groups.push_back(std::move(nodes));
    }
    return groups;
}

}  // namespace vantrel::sim
