// SPDX-License-Identifier: GPL-3.0-or-later
// A pin fought over on the board: the chip drives it to one level and reads back the other, through
// a short or a stronger driver on its net.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantrel {

class TJTAGPin;

enum class PinConflict : std::uint8_t { None, Driven1Reads0, Driven0Reads1 };

// The pin's conflict after a pass. underDrive: the chip drove its pins from the boundary register
// when it captured, as they are asked now (an instruction that drives pins, and the levels unchanged
// since the pass before the capture: a capture shows the drive of the pass before it). Then a pin
// whose driver is enabled with a level and whose read-back cell samples the pad and captured the other
// level is in conflict. A pin released (Z), not read, or read back only through its output cell never is.
PinConflict pinConflict(const TJTAGPin &pin, bool underDrive);

// The conflict in words: "driven 1, reads 0", "driven 0, reads 1", empty for none.
std::string_view conflictWords(PinConflict conflict);

}  // namespace vantrel
