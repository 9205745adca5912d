// SPDX-License-Identifier: GPL-3.0-or-later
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

}  // namespace

void Adapter::powerUp() {
    Chain.powerUp();
    std::fill(FBuffer.begin(), FBuffer.end(), 0);
    FStored = 0;
    FPending = false;
}

void Adapter::clearFaults() {
    Faults.clear();
    Chain.tdoStuck = -1;
    Countdown.clear();
}

int Adapter::control(int requestType, int request, int value, unsigned char *bytes, int size) {
    if (!Plugged) return -ENODEV;
    if (size < 0 || (size > 0 && bytes == nullptr)) return -EINVAL;
    int result = -EPIPE;
    const bool toHost = (requestType & kDeviceToHost) != 0;
    if (const FaultRule *error = Faults.hit(FaultKind::Error, request, value)) {
        result = error->param;
    } else if ((requestType & kRequestTypeMask) != kVendorRequest) {  // NOLINT(bugprone-branch-clone)
        result = -EPIPE;  // the same stall as an unknown request, at another place in the order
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
                if (const FaultRule *shortRule = Faults.hit(FaultKind::Short, request, value))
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
                for (bool tms : tapPath(Chain.state(), value)) clockTms(tms);
                result = 0;
                break;
            case FUNC_GET_TAP_STATE:
                if (!toHost) break;
                if (size < 1) {
                    result = 0;
                    break;
                }
                bytes[0] = static_cast<unsigned char>(Chain.state());
                if (const FaultRule *readback = Faults.hit(FaultKind::Readback, request, value))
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
                if (!isShiftState(Chain.state())) break;  // the firmware only clocks data in Shift-DR/IR
                execChain();
                result = 0;
                break;
            default:
                break;  // FUNC_SHIFTBITS, FUNC_START_BOOTLOADER and unknown codes stall
        }
    }
    if (Countdown.step(&Chain)) {
        Plugged = false;
        ++Generation;
    }
    return result;
}

void Adapter::clockTms(bool tms) {
    // Leaving or staying in a shift state clocks the pending data bit; elsewhere TDI idles.
    const bool tdi = FPending ? FPendingBit != 0 : kIdleTdi != 0;
    if (isShiftState(Chain.state())) FPending = false;
    Chain.clock(tms, tdi);
}

// Clock k takes TDI from bit k mod 8 of byte n-1-k div 8 and records TDO at the same place.
// The last bit is set on TDI but clocked only with the next TMS the firmware sends, so that the
// clock leaving Shift-xR carries it: the register then holds exactly the 8n bits written.
void Adapter::execChain() {
    const int n = FStored;
    if (n <= 0) return;
    if (FPending) {
        Chain.clock(false, FPendingBit != 0);
        FPending = false;
    }
    const int bits = 8 * n;
    auto bitAt = [&](int k) -> std::uint8_t { return (FBuffer[static_cast<size_t>(n - 1 - k / 8)] >> (k % 8)) & 1U; };
    FScratchIn.resize(static_cast<size_t>(bits - 1));
    for (int k = 0; k < bits - 1; ++k) FScratchIn[static_cast<size_t>(k)] = bitAt(k);
    const std::uint8_t last = bitAt(bits - 1);
    Chain.shiftRun(FScratchIn, FScratchOut);
    FScratchOut.push_back(Chain.tdo(last != 0) ? 1 : 0);
    std::fill(FBuffer.begin(), FBuffer.begin() + n, 0);
    for (int k = 0; k < bits; ++k)
        if (FScratchOut[static_cast<size_t>(k)]) FBuffer[static_cast<size_t>(n - 1 - k / 8)] |= 1U << (k % 8);
    FPending = true;
    FPendingBit = last;
}

int Adapter::chainSize() const {
    return static_cast<int>(std::min<size_t>(Chain.selectedLength(), 0xFFFF));
}

}  // namespace vantrel::sim
