// One pass through the data path: to Shift-DR (through Capture-DR, the chips sample their pins, unless
// the controller already stands there holding the capture of a just-loaded instruction), shift every
// device's VALUE bits in and the captured bits out into INVALUE, then Update-DR: the chips take what was
// shifted in. The controller stays in Update-DR, so that nothing captured is ever updated by accident on
// the way out of Shift-DR.
#include <array>
#include <string_view>
#include <vector>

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

// A device's stretch of the data path: `offset` bits from TDO, `length` bits long.
struct Segment {
    TJTAGDevice *device;
    std::int64_t offset;
    bool boundary;
};

}  // namespace

bool TJTAGDevice::SelectsBoundaryRegister() const {
    return !isOneOf(FInstruction, oneBitInstructions) && !isOneOf(FInstruction, idInstructions);
}

std::int64_t TJTAGDevice::DataRegisterLength() const {
    if (isOneOf(FInstruction, oneBitInstructions)) return 1;
    // A described device without an IDCODE instruction has no identification register: Test-Logic-
    // Reset gives it BYPASS.
    if (isOneOf(FInstruction, idInstructions))
        return FBSDLFile && OpcodeOf(FInstruction).empty() ? 1 : idRegisterLength;
    return FPins->FBoundaryRegister.empty() ? 0 : std::int64_t{FPins->FBoundaryLength} + 1;
}

// The adapter clocks bit k of a shift (k = 0 first) from, and records TDO bit k into, bit k mod 8 of
// byte n-1-k div 8. Cell c of a device whose register starts `offset` bits from TDO leaves the chain
// at clock offset + c, and keeps the bit clocked at padding + offset + c when the shift ends.
// A device alone in its chain is its own whole path.
void TJTAGDevice::ShiftInOut() {
    if (!FJTAGInterface) return;
    std::vector<Segment> segments;
    std::int64_t pathBits = 0;
    for (auto *device : chainOrSelf()) {
        segments.push_back({device, pathBits, device->SelectsBoundaryRegister()});
        pathBits += device->DataRegisterLength();
    }
    const std::int64_t byteCount = (pathBits + 7) / 8;
    const std::int64_t padding = byteCount * 8 - pathBits;
    std::vector<std::uint8_t> buffer(static_cast<size_t>(byteCount));
    auto byteOf = [&](std::int64_t k) -> std::uint8_t & { return buffer[static_cast<size_t>(byteCount - 1 - k / 8)]; };

    for (const auto &segment : segments) {
        if (!segment.boundary) continue;
        const std::int64_t cells = segment.device->DataRegisterLength();
        for (const auto &cell : segment.device->FPins->FBoundaryRegister) {
            if (!cell.VALUE || cell.CELLNUMBER < 0 || cell.CELLNUMBER >= cells) continue;
            const std::int64_t k = padding + segment.offset + cell.CELLNUMBER;
            byteOf(k) |= static_cast<std::uint8_t>(1u << (k % 8));
        }
    }

    const auto length = static_cast<std::int32_t>(byteCount);
    FJTAGInterface->SetTapState(TAP_STATE_SHIFT_DR);
    FJTAGInterface->ShiftInData(buffer.data(), length);
    FJTAGInterface->ShiftOutData(buffer.data(), length);

    // Every element numbered c takes captured bit c; a direct computation keeps this linear.
    for (const auto &segment : segments) {
        if (!segment.boundary) continue;
        const std::int64_t cells = segment.device->DataRegisterLength();
        for (auto &cell : segment.device->FPins->FBoundaryRegister) {
            if (cell.CELLNUMBER < 0 || cell.CELLNUMBER >= cells) continue;
            const std::int64_t k = segment.offset + cell.CELLNUMBER;
            cell.INVALUE = ((byteOf(k) >> (k % 8)) & 1u) != 0;
            cell.READ = true;
        }
    }

    FJTAGInterface->SetTapState(TAP_STATE_UPDATE_DR);
}

}  // namespace vantrel
