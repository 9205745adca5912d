// SPDX-License-Identifier: GPL-3.0-or-later
// The data register a device's present instruction selects: its length and whether it is the
// boundary register. A pass through the data path is the chain's (TScanChain::ShiftDataPath).
#include <array>
#include <string_view>

#include "model/jtag_device.h"

namespace vantrel {

namespace {

constexpr std::array<std::string_view, 3> oneBitInstructions = {"BYPASS", "CLAMP", "HIGHZ"};
constexpr std::array<std::string_view, 2> idInstructions = {"IDCODE", "USERCODE"};
constexpr std::int64_t idRegisterLength = 32;

bool isOneOf(const std::string &name, auto const &names) {
    for (const auto n : names)
        if (n == name) return true;
    return false;
}

}  // namespace

bool TJTAGDevice::SelectsBoundaryRegister() const {
    return !isOneOf(FInstruction, oneBitInstructions) && !isOneOf(FInstruction, idInstructions);
}

std::int64_t TJTAGDevice::DataRegisterLength() const {
    if (isOneOf(FInstruction, oneBitInstructions)) return 1;
    // A described device without an IDCODE instruction, or a chip that showed none, has no
    // identification register: Test-Logic-Reset gives it BYPASS.
    if (isOneOf(FInstruction, idInstructions))
        return !FHasIDCode || (FBSDLFile && OpcodeOf(FInstruction).empty()) ? 1 : idRegisterLength;
    return FPins->FBoundaryRegister.empty() ? 0 : std::int64_t{FPins->FBoundaryLength} + 1;
}

void TJTAGDevice::ShiftInOut() {
    if (!FChainPath) return;
    FChainPath->ShiftDataPath();
}

}  // namespace vantrel
