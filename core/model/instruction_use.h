// SPDX-License-Identifier: GPL-3.0-or-later
// What an instruction does to the pins, and which of a device's instructions the front ends offer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class TJTAGDevice;

// True for an instruction under which the chip drives its pins from the boundary register's update
// latches: EXTEST and its variants (EXTEST_PULSE, EXTEST_TRAIN, ...), INTEST, RUNBIST and CLAMP.
// SAMPLE and BYPASS leave the pins to the chip's own logic, HIGHZ releases them all.
bool instructionDrivesPins(std::string_view instruction);

// True when the user sets levels through the shift passes under the instruction: it drives the pins
// and selects the boundary register (EXTEST and its variants, INTEST). CLAMP drives what was
// preloaded and shifts through BYPASS; RUNBIST selects the self-test's register.
bool instructionTakesLevels(std::string_view instruction);

// True when the update latches must hold safe values before the instruction is loaded: every
// instruction that drives pins, and every one the tool does not know (a maker's own instruction may
// drive from the latches too). Only BYPASS, SAMPLE, PRELOAD, IDCODE, USERCODE and HIGHZ need none.
bool instructionNeedsPreload(std::string_view instruction);

// The instruction that fills the update latches without touching the pins: PRELOAD where the file
// has one of its own, else SAMPLE; empty for a device with neither.
std::string preloadInstruction(const TJTAGDevice &device);

// True for an instruction that programs, erases or configures the chip (in-system configuration,
// keys, fuses, flash): never sent from the pin view, only from a player of the maker's sequences.
bool configuresTheChip(std::string_view instruction);

// The device's instructions a user may load, in the file's order: every public one whose data
// register is known, but IDCODE and USERCODE (they concern no pin) and those that configure the chip.
std::vector<std::string> offeredInstructions(const TJTAGDevice &device);

}  // namespace vantrel
