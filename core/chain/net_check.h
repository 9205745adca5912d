// SPDX-License-Identifier: GPL-3.0-or-later
// Which pins of the chain follow a pin: the pin driven 1 and 0 in turn under EXTEST, every pin that
// reads its pad and captured the level driven each time is on its net. No netlist needed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantrel {

class TJTAGPin;
class TScanChain;

// A pin that followed the driven pin.
struct NetPin {
    int chip = -1;  // chain position, nearest TDO 0
    std::string chipName;
    std::string pin;
    std::string designator;  // the package pin ("12", "A4")
};

// Why a chip's pins were not looked at.
enum class NetSkip : std::uint8_t {
    NoBoundaryRegister,  // nothing to read its pins through
    NoExtest,            // it cannot be kept from driving its pins
    NoPackage,           // no package chosen: its pins are unknown
};

struct NetSkippedChip {
    int chip = -1;
    std::string chipName;
    NetSkip why = NetSkip::NoPackage;
};

struct NetCheckResult {
    std::vector<NetPin> following;  // in chain order, then pin order; the driven pin not among them
    std::vector<NetSkippedChip> skipped;
    // The chips left in EXTEST with every output released (all but those skipped for their
    // boundary register or EXTEST), the driven pin among them.
    int chipsInExtest = 0;
};

// Puts every chip that can be in EXTEST with its outputs released (TScanChain::ExtestAllReleased),
// then drives the pin 1, 0, 1, 0, each level for a pass and read back in the next, and releases it
// again with a last pass. The chips stay in EXTEST with every output released: what the pins were
// asked before is dropped, and no chip is handed back to its own logic, which might drive the net.
//
// Only the pin's own driver is ever enabled, so it is refused (EModelError, NetCheckRefused, nothing
// sent) when its chip has no boundary register or EXTEST, it has no output cell, no control cell (an
// output2 that always drives: changing its level could fight a driver it agrees with now), or its
// control cell switches other pins of the package too. Where the pin reads its own pad and reads
// back the other level than driven, its net is held by a tie or another driver: it is released at
// once and the check stops with NetRefusal::PinHeld. A failed pass releases the pin as far as the
// probe still answers and throws on.
//
// afterPass, when given, is called after every pass of the check (a test watches the board).
NetCheckResult followingPins(TScanChain &chain, TJTAGPin &pin, const std::function<void()> &afterPass = {});

}  // namespace vantrel
