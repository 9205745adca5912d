// SPDX-License-Identifier: GPL-3.0-or-later
// What every netlist fuzz target checks: the reader raises only ESourceError, and what it reads,
// written as CSV, reads back as the same nets and pins. A difference is a finding (trap).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "netlist/netlist.h"
#include "text/errors.h"

namespace vantrel::fuzz {

// CSV has no line breaks inside a field; a name that holds one cannot go the way back.
inline bool fitsOnOneLine(const Netlist &netlist) {
    auto hasBreak = [](const std::string &s) { return s.find_first_of("\r\n") != std::string::npos; };
    for (const auto &net : netlist.nets) {
        if (hasBreak(net.name)) return false;
        for (const auto &pin : net.pins)
            if (hasBreak(pin.ref) || hasBreak(pin.pin)) return false;
    }
    return true;
}

inline void checkCsvRoundTrip(const Netlist &netlist) {
    if (!fitsOnOneLine(netlist)) return;
    Netlist back;
    try {
        back = parseCsvNetlist(csvNetlistText(netlist), "back.csv");
    } catch (const ESourceError &) {
        __builtin_trap();
    }
    // Nets without pins have no line of their own in CSV.
    size_t k = 0;
    for (const auto &net : netlist.nets) {
        if (net.pins.empty()) continue;
        if (k >= back.nets.size() || back.nets[k].name != net.name || back.nets[k].pins.size() != net.pins.size())
            __builtin_trap();
        for (size_t p = 0; p < net.pins.size(); ++p)
            if (back.nets[k].pins[p].ref != net.pins[p].ref || back.nets[k].pins[p].pin != net.pins[p].pin)
                __builtin_trap();
        ++k;
    }
    if (k != back.nets.size()) __builtin_trap();
}

template <typename Parse>
int fuzzNetlistReader(Parse parse, const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        checkCsvRoundTrip(parse(text, "fuzz.net"));
    } catch (const ESourceError &) {
    }
    return 0;
}

}  // namespace vantrel::fuzz
