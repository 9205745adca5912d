// SPDX-License-Identifier: GPL-3.0-or-later
// The IEEE 1149.1 TAP controller as the host tracks it: the next state per TMS level and the
// shortest TMS walk between two states.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/jtag_interface.h"

namespace vantrel {

// TMS levels of consecutive clocks, the first in bit 0. No walk between two states is longer than
// eight clocks, and a walk to Test-Logic-Reset five.
struct TmsSequence {
    std::uint32_t bits = 0;
    int count = 0;

    bool operator==(const TmsSequence &) const = default;
    bool level(int clock) const { return ((bits >> clock) & 1u) != 0; }
    void append(bool tms) {
        if (tms) bits |= 1u << count;
        ++count;
    }
};

// The state one TCK with this TMS level leads to; from an unknown state, unknown (five clocks of
// TMS 1 are the only way out, see tmsPath).
TTapState tapNext(TTapState state, bool tms);

// The shortest TMS walk from one state to another that does not pass Test-Logic-Reset: empty when
// they are the same. Test-Logic-Reset
// is always reached by five clocks of TMS 1, whatever the controller holds, so that a host that
// lost track of it gets it back; from an unknown state every walk starts that way.
TmsSequence tmsPath(TTapState from, TTapState to);

// Shift-DR and Shift-IR.
bool isShiftState(TTapState state);
// The states a controller stays in while TMS is held (Test-Logic-Reset, Run-Test/Idle, Shift and
// Pause): the only ones a sequence of operations may end in.
bool isStableState(TTapState state);
// The name IEEE 1149.1 gives a state ("Shift-DR"); "?" for unknown.
std::string_view tapStateName(TTapState state);

}  // namespace vantrel
