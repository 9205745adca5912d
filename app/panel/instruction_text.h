// SPDX-License-Identifier: GPL-3.0-or-later
// What an instruction does, in a line for the instruction box.
#pragma once

#include <QString>
#include <string>

namespace vantrel {

class TJTAGDevice;

// The standard's instructions by their names; a maker's own by the register it selects.
QString instructionDescription(const TJTAGDevice &device, const std::string &instruction);

}  // namespace vantrel
