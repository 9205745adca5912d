// SPDX-License-Identifier: GPL-3.0-or-later
// Instructions by what they do to the pins.
#include "model/instruction_use.h"

#include <algorithm>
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

bool configuresTheChip(std::string_view instruction) {
    constexpr std::array<std::string_view, 4> prefixes = {"ISC_", "LSC_", "XSC_", "JPROG"};
    constexpr std::array<std::string_view, 7> parts = {"PROG", "ERASE", "CFG", "CONFIG", "FUSE", "KEY", "FLASH"};
    for (const std::string_view prefix : prefixes)
        if (instruction.starts_with(prefix)) return true;
    for (const std::string_view part : parts)
        if (instruction.find(part) != std::string_view::npos) return true;
    return false;
}

std::vector<std::string> offeredInstructions(const TJTAGDevice &device) {
    std::vector<std::string> offered;
    for (const TJTAGInstruction &instruction : device.FInstructions) {
        const std::string &name = instruction.NAME;
        if (name == "IDCODE" || name == "USERCODE" || device.IsPrivate(name) || configuresTheChip(name)) continue;
        if (device.RegisterOf(name).length < 0) continue;  // no pass could be built
        if (std::find(offered.begin(), offered.end(), name) == offered.end()) offered.push_back(name);
    }
    return offered;
}

}  // namespace vantrel
