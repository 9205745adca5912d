// The adapter firmware: vendor requests, TMS walks and shifting the chain bit by bit.
#include "adapter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "tap_graph.h"

namespace vantrel::sim {

namespace {

constexpr int kRequestTypeMask = 0x60;
constexpr int kVendorRequest = 0x40;
constexpr int kDeviceToHost = 0x80;
constexpr int kFirmwareJtag = 10;

bool isShiftState(int state) {
    return state == kTapShiftDr || state == kTapShiftIr;
}

}  // namespace

void Adapter::powerUp() {
    FState = kTapReset;
    for (SimChip *chip : Chain) chip->testLogicReset();
    std::fill(FBuffer.begin(), FBuffer.end(), 0);
    FStored = 0;
    FPending = false;
    FBoard.markDirty();
}

void Adapter::clearFaults() {
    FRules.clear();
    TdoStuck = -1;
    UnplugAfter = -1;
    TdoStuckAfter = -1;
}

const FaultRule *Adapter::hit(FaultKind kind, int request, int value) {
    for (FaultRule &rule : FRules) {
        if (rule.kind != kind || (rule.request >= 0 && rule.request != request) ||
            (rule.value >= 0 && rule.value != value) || rule.count == 0)
            continue;
        if (rule.skip > 0) {
            --rule.skip;
            continue;
        }
        if (rule.count > 0) --rule.count;
        return &rule;
    }
    return nullptr;
}

int Adapter::control(int requestType, int request, int value, unsigned char *bytes, int size) {
    if (!Plugged) return -ENODEV;
    if (size < 0 || (size > 0 && bytes == nullptr)) return -EINVAL;
    int result = -EPIPE;
    const bool toHost = (requestType & kDeviceToHost) != 0;
    if (const FaultRule *error = hit(FaultKind::Error, request, value)) {
        result = error->param;
    } else if ((requestType & kRequestTypeMask) != kVendorRequest) {
        result = -EPIPE;
    } else if (request == FUNC_TYPE) {
        if (toHost) result = size < 1 ? 0 : (bytes[0] = static_cast<unsigned char>(FirmwareType), 1);
    } else if (FirmwareType != kFirmwareJtag) {
        result = -EPIPE;  // another firmware knows none of the JTAG requests
    } else {
        switch (request) {
            case FUNC_READ_CHAIN:
            case FUNC_WRITE_CHAIN: {
                if (toHost != (request == FUNC_READ_CHAIN)) break;
                int n = std::min(size, kAdapterBufferSize);
                if (const FaultRule *shortRule = hit(FaultKind::Short, request, value))
                    n = std::max(0, n - shortRule->param);
                if (request == FUNC_READ_CHAIN) {
                    std::memcpy(bytes, FBuffer.data(), static_cast<size_t>(n));
                } else {
                    std::memcpy(FBuffer.data(), bytes, static_cast<size_t>(n));
                    FStored = n;
                }
                result = n;
                break;
            }
            case FUNC_TAP_STATE:
                if (!isTapState(value)) break;
                for (bool tms : tapPath(FState, value)) clockTms(tms);
                result = 0;
                break;
            case FUNC_GET_TAP_STATE:
                if (!toHost) break;
                if (size < 1) {
                    result = 0;
                    break;
                }
                bytes[0] = static_cast<unsigned char>(FState);
                if (const FaultRule *readback = hit(FaultKind::Readback, request, value))
                    bytes[0] = static_cast<unsigned char>(readback->param);
                result = 1;
                break;
            case FUNC_OPEN:
            case FUNC_CLOSE:
                result = 0;
                break;
            case FUNC_CHAINSIZE: {
                if (!toHost) break;
                const int bits = chainSize();
                const int n = std::min(size, 2);
                if (n > 0) bytes[0] = static_cast<unsigned char>(bits & 0xFF);
                if (n > 1) bytes[1] = static_cast<unsigned char>(bits >> 8);
                result = n;
                break;
            }
            case FUNC_EXECCHAIN:
                if (!isShiftState(FState)) break;  // the firmware only clocks data in Shift-DR/IR
                execChain();
                result = 0;
                break;
            default:
                break;  // FUNC_SHIFTBITS, FUNC_START_BOOTLOADER and unknown codes stall
        }
    }
    if (TdoStuckAfter > 0 && --TdoStuckAfter == 0) {
        TdoStuck = TdoStuckLevel;
        TdoStuckAfter = -1;
    }
    if (UnplugAfter > 0 && --UnplugAfter == 0) {
        Plugged = false;
        ++Generation;
        UnplugAfter = -1;
    }
    return result;
}

void Adapter::clockTms(bool tms) {
    if (isShiftState(FState)) {
        // Leaving or staying in a shift state clocks one more data bit.
        FScratchIn.assign(1, FPending ? FPendingBit : kIdleTdi);
        FPending = false;
        std::vector<std::uint8_t> out;
        shiftBits(FScratchIn, out);
    }
    enterState(tapNext(FState, tms));
}

void Adapter::enterState(int state) {
    FState = state;
    switch (state) {
        case kTapReset:
            for (SimChip *chip : Chain) chip->testLogicReset();
            FBoard.markDirty();
            break;
        case kTapCaptureDr: {
            FBoard.tick();
            const auto &levels = FBoard.levels();
            for (SimChip *chip : Chain) chip->captureDr(levels);
            break;
        }
        case kTapCaptureIr:
            for (SimChip *chip : Chain) chip->captureIr();
            break;
        case kTapUpdateDr:
            for (SimChip *chip : Chain) chip->updateDr();
            FBoard.markDirty();
            break;
        case kTapUpdateIr:
            for (SimChip *chip : Chain) chip->updateIr();
            FBoard.markDirty();
            break;
        default:
            break;
    }
}

// Each chip's register and the incoming stream form one sequence: the first bits leave at TDO,
// the last ones stay in the register.
void Adapter::shiftBits(const std::vector<std::uint8_t> &tdi, std::vector<std::uint8_t> &tdo) {
    const bool ir = FState == kTapShiftIr;
    tdo = tdi;
    for (auto it = Chain.rbegin(); it != Chain.rend(); ++it) {
        std::vector<std::uint8_t> &reg = (*it)->shiftRegister(ir);
        const size_t n = tdo.size();
        FConcat.assign(reg.begin(), reg.end());
        FConcat.insert(FConcat.end(), tdo.begin(), tdo.end());
        std::copy(FConcat.begin(), FConcat.begin() + static_cast<std::ptrdiff_t>(n), tdo.begin());
        std::copy(FConcat.begin() + static_cast<std::ptrdiff_t>(n), FConcat.end(), reg.begin());
    }
    if (TdoStuck >= 0) std::fill(tdo.begin(), tdo.end(), static_cast<std::uint8_t>(TdoStuck));
}

// Clock k takes TDI from bit k mod 8 of byte n-1-k div 8 and records TDO at the same place.
// The last bit is set on TDI but clocked only with the next TMS the firmware sends, so that the
// clock leaving Shift-xR carries it: the register then holds exactly the 8n bits written.
void Adapter::execChain() {
    const int n = FStored;
    if (n <= 0) return;
    const bool ir = FState == kTapShiftIr;
    if (FPending) {
        FScratchIn.assign(1, FPendingBit);
        FPending = false;
        shiftBits(FScratchIn, FScratchOut);
    }
    const int bits = 8 * n;
    auto bitAt = [&](int k) -> std::uint8_t { return (FBuffer[static_cast<size_t>(n - 1 - k / 8)] >> (k % 8)) & 1U; };
    FScratchIn.resize(static_cast<size_t>(bits - 1));
    for (int k = 0; k < bits - 1; ++k) FScratchIn[static_cast<size_t>(k)] = bitAt(k);
    const std::uint8_t last = bitAt(bits - 1);
    shiftBits(FScratchIn, FScratchOut);
    std::uint8_t lastTdo = Chain.empty() ? last : Chain.front()->shiftRegister(ir)[0];
    if (TdoStuck >= 0) lastTdo = static_cast<std::uint8_t>(TdoStuck);
    FScratchOut.push_back(lastTdo);
    std::fill(FBuffer.begin(), FBuffer.begin() + n, 0);
    for (int k = 0; k < bits; ++k)
        if (FScratchOut[static_cast<size_t>(k)]) FBuffer[static_cast<size_t>(n - 1 - k / 8)] |= 1U << (k % 8);
    FPending = true;
    FPendingBit = last;
}

int Adapter::chainSize() const {
    const bool ir = isIrColumn(FState);
    size_t bits = 0;
    for (const SimChip *chip : Chain) bits += chip->selectedLength(ir);
    return static_cast<int>(std::min<size_t>(bits, 0xFFFF));
}

}  // namespace vantrel::sim
