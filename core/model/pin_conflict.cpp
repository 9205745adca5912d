// SPDX-License-Identifier: GPL-3.0-or-later
// What makes a pin a conflict: driven to one level, read back at the other.
#include "model/pin_conflict.h"

#include "model/jtag_pins.h"

namespace vantrel {

PinConflict pinConflict(const TJTAGPin &pin, bool underDrive) {
    if (!underDrive || !pin.CanDrive() || !pin.readsPad()) return PinConflict::None;
    const TJTAGPinState driven = pin.GetState(), read = pin.GetInState();
    if (driven == JSON && read == JSOFF) return PinConflict::Driven1Reads0;
    if (driven == JSOFF && read == JSON) return PinConflict::Driven0Reads1;
    return PinConflict::None;
}

std::string_view conflictWords(PinConflict conflict) {
    switch (conflict) {
        case PinConflict::Driven1Reads0:
            return "driven 1, reads 0";
        case PinConflict::Driven0Reads1:
            return "driven 0, reads 1";
        case PinConflict::None:
            break;
    }
    return {};
}

}  // namespace vantrel
