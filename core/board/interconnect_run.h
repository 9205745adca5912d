// SPDX-License-Identifier: GPL-3.0-or-later
// The interconnect test run through the chain: every chip in EXTEST with its outputs released, the
// held pins at their levels, then each vector driven by exactly one pin per testable net and read
// back by every pin on it, and the responses diagnosed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/board_nets.h"

namespace vantrel {

struct InterconnectFault {
    std::string kind;                       // "short", "open", "stuck0", "stuck1"
    std::string wired;                      // shorts: "and" or "or"; else empty
    std::vector<std::string> nets;          // as the netlist names them
    std::vector<std::string> pins;          // "U1.23": the package pins that read wrong
    std::string text;                       // one line a technician understands
    std::vector<std::string> alternatives;  // what the same readings could also be, one line each
};

struct InterconnectReport {
    bool passed = false;
    int testableNets = 0;
    int vectors = 0;
    std::vector<std::string> vectorLevels;  // per vector, the levels of the testable nets ("0110...")
    std::vector<InterconnectFault> faults;
};

struct InterconnectObserver {
    std::function<void(int done, int total)> progress;  // after each pass
    std::function<bool()> cancelled;                    // asked before each pass
    std::function<void()> afterPass;                    // a test watches the board
};

// Raised when the run was cancelled: every output was released first (as far as the probe answers).
struct InterconnectCancelled : std::exception {
    const char *what() const noexcept override { return "the interconnect test was cancelled"; }
};

// Runs the test. Before every pass it checks that no net has more than one pin driving and that no
// pin drives that the test did not ask to (EModelError with InterconnectUnsafe, nothing sent);
// an adapter failure releases every output as far as the probe still answers and throws on. The
// chips are left in EXTEST with every output released.
InterconnectReport runInterconnect(TScanChain &chain, const BoundBoard &board,
                                   const InterconnectObserver &observer = {});

}  // namespace vantrel
