// SPDX-License-Identifier: GPL-3.0-or-later
// The board's nets bound to the chain: each netlist member of a boundary-scan part becomes its
// package pin in the chip's model, and each net is classified by what the test can do with it.
#pragma once

#include <string>
#include <vector>

#include "board/board_file.h"

namespace vantrel {

class TJTAGPin;
class TJTAGDevice;
class TScanChain;
struct Netlist;

// A boundary-scan part of the board found in the chain.
struct BoundPart {
    const BoardPart *part = nullptr;
    int chip = -1;  // chain position
    TJTAGDevice *device = nullptr;
};

// A package pin of a boundary-scan part that lies on a net of the netlist.
struct BoardPin {
    std::string ref;           // "U1"
    std::string pin;           // the package pin: "23", "B4"
    int chip = -1;             // chain position
    TJTAGPin *jtag = nullptr;  // the pin in the chip's model (its port is jtag->FName)
    int net = -1;              // index into BoundBoard::nets
    // "U1 pin 23 (PB3)": as a technician looks for it.
    std::string text() const;
};

enum class NetKind {
    Testable,     // one pin drives it, pins read it
    ObserveOnly,  // pins read it, none may drive it
    Untestable,   // no pin reads it
    Power,        // a supply or ground: never driven
    NotDriven,    // named in the board file's no_drive: only read
    Held,         // a pin of it is held at a level for the whole test
};

struct BoardNet {
    std::string name;
    int line = 0;  // in the netlist
    NetKind kind = NetKind::Untestable;
    std::vector<int> pins;            // indices into BoundBoard::pins
    std::vector<std::string> others;  // members that are not boundary-scan pins: "R3.1"
    int driver = -1;                  // the pin that drives it in the test (Testable)
    std::vector<int> receivers;       // the pins that read it, the driver's own read-back among them
};

struct BoundBoard {
    std::vector<BoundPart> parts;
    std::vector<BoardPin> pins;
    std::vector<BoardNet> nets;
    std::vector<std::pair<int, bool>> holds;  // a pin and its level, for the whole test
    std::vector<std::string> notes;           // what the test leaves out and why, one line each
    std::vector<int> testableNets() const;
    std::string netMembersText(const BoardNet &net) const;  // "U1 pin 23, U3 pin B4"
};

// The board's parts found in the chain (by position, else by IDCODE), each bound to its package.
// Throws ESourceError naming the board file for a part that is not in the chain, an IDCODE that
// does not match, a chip without a BSDL file or a package its file does not offer.
std::vector<BoundPart> bindParts(const BoardFile &board, TScanChain &chain);

// The nets of the netlist over the bound parts. Throws ESourceError naming the netlist file and
// the line for a pin the package does not have, and for a net that two pins drive which no
// control cell can switch off (they would fight whatever the test does).
BoundBoard bindBoard(const BoardFile &board, const Netlist &netlist, const std::string &netlistFile, TScanChain &chain);

}  // namespace vantrel
