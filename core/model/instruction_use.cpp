// SPDX-License-Identifier: GPL-3.0-or-later
// Instructions by what they do to the pins.
#include "model/instruction_use.h"

#include <array>

#include "model/jtag_device.h"

namespace vantrel {

namespace {

bool isOneOf(std::string_view name, const auto &names) {
    for (const std::string_view n : names)
        if (n == name) return true;
    return false;
}

}  // namespace

bool instructionDrivesPins(std::string_view instruction) {
    constexpr std::array<std::string_view, 3> others = {"INTEST", "RUNBIST", "CLAMP"};
    return instruction.starts_with("EXTEST") || isOneOf(instruction, others);
}

bool instructionTakesLevels(std::string_view instruction) {
    return instruction.starts_with("EXTEST") || instruction == "INTEST";
}

bool instructionNeedsPreload(std::string_view instruction) {
    constexpr std::array<std::string_view, 6> harmless = {"BYPASS", "SAMPLE", "PRELOAD", "IDCODE", "USERCODE", "HIGHZ"};
    return !instruction.empty() && !isOneOf(instruction, harmless);
}

std::string preloadInstruction(const TJTAGDevice &device) {
    for (const char *name : {"PRELOAD", "SAMPLE"})
        if (!device.OpcodeOf(name).empty()) return name;
    return {};
}

std::vector<std::string> offeredInstructions(const TJTAGDevice &device) {
    std::vector<std::string> offered;
    for (const TJTAGInstruction &instruction : device.FInstructions)
        if (instruction.NAME == "SAMPLE" || instruction.NAME == "BYPASS" || instructionDrivesPins(instruction.NAME))
            offered.push_back(instruction.NAME);
    return offered;
}

}  // namespace vantrel
