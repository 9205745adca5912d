// SPDX-License-Identifier: GPL-3.0-or-later
// A small described chip whose captured cells the tests set by hand, as a shift pass would.
#pragma once

#include <memory>
#include <string>

#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "test_support.h"

namespace vantrel::test {

// Pins: OUT (tri-state output, control cell 4 releases it with 0), IN (input), BI (bidir), VCC (no cell),
// SEP (a tri-state output on cell 5, same control, read back through its own input cell 6).
inline std::unique_ptr<TJTAGDevice> recordChip(const std::string &instruction = "SAMPLE") {
    auto device = deviceFrom(
        "constant PKG : PIN_MAP_STRING :=\n\"OUT : 1,\" &\n\"IN : 2,\" &\n\"BI : 3,\" &\n\"VCC : 4,\" &\n\"SEP : 5\";\n"
        "attribute BOUNDARY_REGISTER of Chip : entity is\n"
        "\"6 (BC_1, SEP, input, X),\" &\n"
        "\"5 (BC_1, SEP, output3, X, 4, 0, z),\" &\n"
        "\"4 (BC_1, *, control, 0),\" &\n"
        "\"3 (BC_1, OUT, output3, X, 4, 0, z),\" &\n"
        "\"2 (BC_1, IN, input, X),\" &\n"
        "\"1 (BC_1, BI, bidir, X, 4, 0, z),\" &\n"
        "\"0 (BC_1, *, internal, X)\";\n");
    device->FPins->SetPinout("PKG");
    device->FInstruction = instruction;
    return device;
}

// Sets what the last shift captured: the cell numbered `cell` reads `level`.
inline void captured(TJTAGDevice &device, int cell, bool level) {
    for (auto &c : device.FPins->FBoundaryRegister) {
        c.READ = true;
        if (c.CELLNUMBER == cell) c.INVALUE = level;
    }
}

}  // namespace vantrel::test
