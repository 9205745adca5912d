// SPDX-License-Identifier: GPL-3.0-or-later
// A board's netlist: which pins of which parts each net joins, read from a KiCad netlist export,
// an IPC-D-356(A) test file or CSV lines "refdes,pin,net". Every part of the board stays a member
// of its nets, whether it has boundary scan or not (a resistor, a connector).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct NetlistPin {
    std::string ref;  // reference designator: "U1", "R3"
    std::string pin;  // the package pin: "23", or a ball "B4"
    int line = 0;     // the line of the file that names it
};

struct NetlistNet {
    std::string name;
    std::vector<NetlistPin> pins;
    int line = 0;  // the line that names the net first
};

struct Netlist {
    std::string format;  // "kicad", "ipc356" or "csv"
    std::vector<NetlistNet> nets;
};

// Each reader throws ESourceError(fileName, line, ...) for text it cannot read, for an empty text
// and for a pin that stands in two nets (or twice in one).
Netlist parseKicadNetlist(std::string_view text, const std::string &fileName);
Netlist parseIpc356Netlist(std::string_view text, const std::string &fileName);
Netlist parseCsvNetlist(std::string_view text, const std::string &fileName);

// The largest netlist file read: 32 MiB, far above the netlists of large boards.
inline constexpr std::uintmax_t maxNetlistFileBytes = std::uintmax_t{32} * 1024 * 1024;

// Reads a netlist file in whichever of the three formats its content has. Throws EFileOpenError
// for a file that cannot be read, ESourceError for one that is no netlist or not a valid one.
Netlist readNetlistFile(const std::filesystem::path &path);
// The same for a file's text already read (its check sum taken from the very bytes parsed).
Netlist parseNetlist(std::string_view bytes, const std::string &fileName);

// The netlist as CSV, header "refdes,pin,net" and one pin a line in net order, fields quoted
// where parseCsvNetlist would otherwise read them differently.
std::string csvNetlistText(const Netlist &netlist);

}  // namespace vantrel
