// One pass through the boundary register: pack VALUE bits, shift, read back into INVALUE.
#include "jtag_device.h"

#include <vector>

namespace vantrel {

// Outgoing, cell n sits at position n + 1 counted from the buffer's start; incoming, cell n is
// bit n mod 8 of byte ByteCount-1-n div 8. Those are the layouts the adapter exchanges.
void TJTAGDevice::ShiftInOut() {
    if (!FJTAGInterface) return;
    TJTAGPins &pins = *FPins;
    const std::int32_t length = pins.FBoundaryLength;
    const std::int32_t byteCount = length / 8 + (length % 8 != 0 ? 1 : 0);
    std::vector<std::uint8_t> buffer(static_cast<size_t>(byteCount > 0 ? byteCount : 0));

    for (const auto &cell : pins.FBoundaryRegister) {
        const std::int64_t p = static_cast<std::int64_t>(cell.CELLNUMBER) + 1;
        if (cell.VALUE && p >= 0 && p / 8 < byteCount) buffer[static_cast<size_t>(p / 8)] |= static_cast<std::uint8_t>(1u << (p % 8));
    }

    FJTAGInterface->ShiftInData(buffer.data(), byteCount);
    FJTAGInterface->ShiftOutData(buffer.data(), byteCount);

    // Every element whose number is i takes captured bit i; a direct lookup keeps this linear.
    const std::int64_t capturedBits = static_cast<std::int64_t>(byteCount) * 8;
    for (auto &cell : pins.FBoundaryRegister) {
        const std::int64_t i = cell.CELLNUMBER;
        if (i < 0 || i >= capturedBits) continue;
        const std::uint8_t byte = buffer[static_cast<size_t>(byteCount - 1 - i / 8)];
        cell.INVALUE = ((byte >> (i % 8)) & 1u) != 0;
        cell.READ = true;
    }

    FJTAGInterface->SetTapState(TAP_STATE_SHIFT_DR);
}

}  // namespace vantrel
