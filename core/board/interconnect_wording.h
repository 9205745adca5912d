// SPDX-License-Identifier: GPL-3.0-or-later
// A diagnosed fault in the board's names, and one line a technician understands:
// "short: net SDA (U1 pin 23, U3 pin B4) with net SCL (U1 pin 24)", "open: U2 pin 17 (PB3) does not
// follow net LED0".
#pragma once

#include <vector>

#include "board/board_nets.h"
#include "board/interconnect_run.h"
#include "interconnect/diagnosis.h"

namespace vantrel {

// testable: the board's net of each of the engine's nets, in plan order.
InterconnectFault describeFault(const BoundBoard &board, const std::vector<int> &testable, const Fault &fault);

}  // namespace vantrel
