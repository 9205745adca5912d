// Chain enumeration and reset over an abstract JTAG interface.
#include "chain/scan_chain.h"

#include <algorithm>
#include <bit>

namespace vantrel {

namespace {
constexpr const char *idcodeInstruction = "IDCODE";
}

TScanChain::TScanChain(std::unique_ptr<TJTAGInterface> intf, std::filesystem::path dataDir)
    : FJTAGInterface(std::move(intf)), FDataDir(std::move(dataDir)) {}

// The devices refer to the interface: they go first, then the interface closes the adapter.
TScanChain::~TScanChain() {
    FDevices.clear();
    FJTAGInterface.reset();
}

TJTAGDevice *TScanChain::GetDevices(int idx) const {
    return idx >= 0 && idx < Count() ? FDevices[static_cast<size_t>(idx)].get() : nullptr;
}

std::uint32_t TScanChain::IDCode(int idx) const {
    return idx >= 0 && idx < static_cast<int>(FIDCodes.size()) ? FIDCodes[static_cast<size_t>(idx)] : 0;
}

bool TScanChain::Enumerate() {
    if (!FJTAGInterface) return false;
    FJTAGInterface->Open();
    FDevices.clear();
    FIDCodes.clear();
    if (!FJTAGInterface->SetTapState(TAP_STATE_SHIFT_IR)) return false;
    loadBypass();
    countDevices();
    if (!FJTAGInterface->SetTapState(TAP_STATE_RESET)) return false;
    if (!readIDCodes()) return false;
    return FJTAGInterface->SetTapState(TAP_STATE_SHIFT_DR);
}

// 2040 one-bits put the all-ones instruction, BYPASS, into every instruction register; zeros
// then flush the one-bit bypass registers. Neither result is examined.
void TScanChain::loadBypass() {
    std::fill_n(FBuffer.begin(), maxShiftBytes, 0xFF);
    FJTAGInterface->ShiftInData(FBuffer.data(), maxShiftBytes);
    measureInstructionPath();
    FJTAGInterface->SetTapState(TAP_STATE_SHIFT_DR);
    std::fill_n(FBuffer.begin(), maxShiftBytes, 0x00);
    FJTAGInterface->ShiftInData(FBuffer.data(), maxShiftBytes);
}

// With every instruction register full of ones, one zero bit followed by ones leaves the chain after
// as many clocks as the path is long, and the registers end full of ones (BYPASS) again. The first
// clock of a shift is bit 0 of the last byte, the order in which the adapter also records TDO.
void TScanChain::measureInstructionPath() {
    InstructionPathLength = -1;
    std::fill_n(FBuffer.begin(), maxShiftBytes, 0xFF);
    FBuffer[maxShiftBytes - 1] = 0xFE;
    if (!FJTAGInterface->ShiftInData(FBuffer.data(), maxShiftBytes)) return;
    if (!FJTAGInterface->ShiftOutData(FBuffer.data(), maxShiftBytes)) return;
    for (int k = 0; k < 8 * maxShiftBytes; ++k) {
        if (((FBuffer[static_cast<size_t>(maxShiftBytes - 1 - k / 8)] >> (k % 8)) & 1u) == 0) {
            InstructionPathLength = k;
            return;
        }
    }
}

// With N devices in BYPASS the first N bits out are the flushed zeros, so the first byte read
// is 0xFF shifted left by N. Two passes count up to 15 devices; beyond that, or when no one-bit
// ever comes back, the count stays -1.
void TScanChain::countDevices() {
    DeviceCount = -1;
    std::int32_t counted = 0;
    FBuffer[0] = 0xFF;
    for (int pass = 0; pass < 2; ++pass) {
        FJTAGInterface->SetTapState(TAP_STATE_SHIFT_DR);
        if (!FJTAGInterface->ShiftInData(FBuffer.data(), 1)) break;
        // Two bytes after a one-byte shift: the adapter accepts it; only the first counts.
        if (!FJTAGInterface->ShiftOutData(FBuffer.data() + 1, 2)) break;
        if (FBuffer[1] == 0) {
            counted += 8;
            continue;
        }
        DeviceCount = counted + std::countr_zero(FBuffer[1]);
        break;
    }
}

// After Test-Logic-Reset every device presents its IDCODE (or a one-bit bypass register); the
// 32-bit reads follow each other in Shift-DR, so nothing is captured again between them.
bool TScanChain::readIDCodes() {
    for (std::int32_t i = 0; i < DeviceCount; ++i) {
        if (!FJTAGInterface->SetTapState(TAP_STATE_SHIFT_DR)) return false;
        std::fill_n(FBuffer.begin(), maxShiftBytes, 0xFF);
        FJTAGInterface->ShiftInData(FBuffer.data(), 4);
        FJTAGInterface->ShiftOutData(FBuffer.data(), 4);
        const std::uint8_t b0 = FBuffer[0], b1 = FBuffer[1], b2 = FBuffer[2], b3 = FBuffer[3];
        const std::int32_t manufacturerID = ((b2 & 0x0F) << 7) + (b3 >> 1);
        const std::int32_t partNumber = ((b0 & 0x0F) << 12) + (b1 << 4) + (b2 >> 4);
        const std::int32_t version = b0 >> 4;
        auto device = std::make_unique<TJTAGDevice>(manufacturerID, partNumber, version, FDataDir);
        device->SetJTAGInterface(FJTAGInterface.get());
        device->FInstruction = idcodeInstruction;
        FDevices.push_back(std::move(device));
        FIDCodes.push_back(static_cast<std::uint32_t>(b0) << 24 | static_cast<std::uint32_t>(b1) << 16 |
                           static_cast<std::uint32_t>(b2) << 8 | b3);
    }
    linkChain();
    return true;
}

// Every device learns the whole chain, so that it loads its instructions with the others in
// BYPASS and finds its own cells among their bypass bits.
void TScanChain::linkChain() {
    std::vector<TJTAGDevice *> chain;
    for (const auto &device : FDevices) chain.push_back(device.get());
    // One device without a description (its register length unknown) takes what the measured path
    // leaves over, so that instructions can still be loaded into the others.
    TJTAGDevice *unknown = nullptr;
    int known = 0, unknowns = 0;
    for (auto *device : chain) {
        const int length = device->IRLength();
        if (length < 0) {
            unknown = device;
            ++unknowns;
        } else {
            known += length;
        }
    }
    if (unknowns == 1 && InstructionPathLength > known) unknown->SetIRLength(InstructionPathLength - known);
    for (size_t i = 0; i < FDevices.size(); ++i) FDevices[i]->SetChain(chain, static_cast<int>(i));
}

// Results are not examined; a device whose FInstruction already is IDCODE is left alone.
void TScanChain::Reset() {
    if (!FJTAGInterface) return;
    FJTAGInterface->SetTapState(TAP_STATE_RESET);
    FJTAGInterface->SetTapState(TAP_STATE_SHIFT_DR);
    // In a chain of several, Test-Logic-Reset has already given every device IDCODE; loading IDCODE
    // device by device would reload the others' old instructions on the way.
    if (FDevices.size() > 1)
        for (auto &device : FDevices) device->FInstruction = idcodeInstruction;
    for (auto &device : FDevices) device->SetInstruction(idcodeInstruction);
}

}  // namespace vantrel
