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
constexpr std::array<std::string_view, 3> boundaryInstructions = {"SAMPLE", "PRELOAD", "INTEST"};
constexpr std::int64_t idRegisterLength = 32;

bool isOneOf(const std::string &name, auto const &names) {
    for (const auto n : names)
        if (n == name) return true;
    return false;
}

}  // namespace

TDataRegister TJTAGDevice::RegisterOf(const std::string &instruction) const {
    const std::int64_t boundary = FPins->FBoundaryRegister.empty() ? 0 : std::int64_t{FPins->FBoundaryLength} + 1;
    for (const auto &[name, reg] : FRegisterAccess)
        if (name == instruction) return reg.name == "BOUNDARY" ? TDataRegister{reg.name, boundary} : reg;
    if (isOneOf(instruction, oneBitInstructions)) return {"BYPASS", 1};
    if (isOneOf(instruction, idInstructions)) return {"DEVICE_ID", idRegisterLength};
    if (isOneOf(instruction, boundaryInstructions) || instruction.starts_with("EXTEST")) return {"BOUNDARY", boundary};
    return {};
}

// An instruction nothing assigns a register counts as one of the boundary register, as ever.
bool TJTAGDevice::SelectsBoundaryRegister() const {
    const TDataRegister reg = RegisterOf(FInstruction);
    if (reg.name.empty()) return !isOneOf(FInstruction, oneBitInstructions) && !isOneOf(FInstruction, idInstructions);
    return reg.name == "BOUNDARY";
}

std::int64_t TJTAGDevice::DataRegisterLength() const {
    // A described device without an IDCODE instruction, or a chip that showed none, has no
    // identification register: Test-Logic-Reset gives it BYPASS.
    if (isOneOf(FInstruction, idInstructions))
        return !FHasIDCode || (FBSDLFile && OpcodeOf(FInstruction).empty()) ? 1 : idRegisterLength;
    const TDataRegister reg = RegisterOf(FInstruction);
    if (reg.length >= 0) return reg.length;
    return FPins->FBoundaryRegister.empty() ? 0 : std::int64_t{FPins->FBoundaryLength} + 1;
}

void TJTAGDevice::ShiftInOut() {
    if (!FChainPath) return;
    FChainPath->ShiftDataPath();
}

}  // namespace vantrel
