// SPDX-License-Identifier: GPL-3.0-or-later
// Instructions by what they do to the pins.
#include "model/instruction_use.h"

#include "model/jtag_device.h"

namespace vantrel {

bool instructionDrivesPins(std::string_view instruction) {
    return instruction == "EXTEST" || instruction == "INTEST";
}

std::vector<std::string> offeredInstructions(const TJTAGDevice &device) {
    std::vector<std::string> offered;
    for (const TJTAGInstruction &instruction : device.FInstructions)
        if (instruction.NAME == "SAMPLE" || instruction.NAME == "BYPASS" || instructionDrivesPins(instruction.NAME))
            offered.push_back(instruction.NAME);
    return offered;
}

}  // namespace vantrel
