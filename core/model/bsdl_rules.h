// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of BSDL that a library check holds an entity to, beyond what building the device needs:
// an entity closed by its own `end`, declared ports with sound ranges, attributes with values,
// instruction opcodes of the instruction register's length, a 32-bit IDCODE, a boundary register of
// distinct cells with valid safe and disable values on declared ports, and pin maps that give every
// element of a port a pin. Faults a working file from a maker has, and the model copes with, are
// warnings; the rest are errors.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

class TJTAGDevice;

struct TBSDLFinding {
    std::string File;
    int Line = 0;
    std::string Message;  // English, without the place
    bool IsError = true;
    // "file:line: message"
    std::string Text() const;
};

// The findings for the device's entity, errors and warnings in the order of the checks (entity,
// ports, attributes, instructions, IDCODE, boundary register, pin maps).
std::vector<TBSDLFinding> entityFindings(const TJTAGDevice &device);

}  // namespace vantrel
