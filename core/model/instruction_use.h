// SPDX-License-Identifier: GPL-3.0-or-later
// What an instruction does to the pins, and which of a device's instructions the front ends offer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class TJTAGDevice;

// True for an instruction under which the chip drives its pins from the boundary register
// (EXTEST, INTEST); SAMPLE and BYPASS leave the pins to the chip's own logic.
bool instructionDrivesPins(std::string_view instruction);

// The device's instructions a user may load, in the file's order.
std::vector<std::string> offeredInstructions(const TJTAGDevice &device);

}  // namespace vantrel
