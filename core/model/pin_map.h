// SPDX-License-Identifier: GPL-3.0-or-later
// Package pin maps (constants of type PIN_MAP_STRING): the one parser that the pin model, the
// package picture and the pin tree all use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class TBSDLFile;
class TBSDLParameter;
class TEntityParameter;
class TJTAGDevice;

// One package pin of an entry. For a scalar port "PB5 : 1": label and port "PB5". For element k of
// a vector port "VCC : (10, 30)": label "VCC<i>", port "VCC(<i>)", where i is the element's index
// in the port's declared range (k from the left bound, counting down for "downto"; k where the
// port clause does not declare the port).
struct PinMapElement {
    std::string Label;        // the drawable pin's name and the tree node's text before " [...]"
    std::string PortName;     // the boundary-scan pin it stands for
    std::string Designator;   // as written, trimmed: "12", "A1", "BARE158"
    std::int32_t Number = 0;  // the designator's value where it is a number, else 0
};

struct PinMapEntry {
    std::string Port;  // the port name as written
    std::string Rest;  // the designator, or for a list "(d0, d1, ...)"
    bool IsList = false;
    std::vector<PinMapElement> Elements;  // one for a scalar port, one per list element otherwise
    int Line = 0;                         // the line the entry begins on
    std::string NodeText() const { return Port + " [" + Rest + "]"; }
    std::string_view trimmedRest() const { return Rest; }
};

// The pin-map constant named name (without regard to case) of the entity, or null.
const TBSDLParameter *findPinMap(const TEntityParameter &entity, std::string_view name);
// The names of the entity's pin-map constants, in file order.
std::vector<std::string> pinMapNames(const TEntityParameter &entity);

// All entries of a pin map, however they are spread over literals and lines. A map that cannot be
// read is an ESourceError naming the file, the line, the package and the entry.
std::vector<PinMapEntry> parsePinMap(const TBSDLParameter &map, const TEntityParameter &entity);

// The entries of the device's pin map `name`, looked up in the device's entity (the file's first
// for a device built without one); nullopt when there is no such map.
std::optional<std::vector<PinMapEntry>> devicePinMap(const TJTAGDevice &device, std::string_view name);

}  // namespace vantrel
