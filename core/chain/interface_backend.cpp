// SPDX-License-Identifier: GPL-3.0-or-later
// Named TAP walks and whole-byte shifts: each operation becomes the adapter's own requests, in
// the order and with the bytes the adapter has always been sent.
#include "chain/interface_backend.h"

#include <algorithm>
#include <string>

#include "chain/chain_error.h"
#include "text/errors.h"

namespace vantrel {

namespace {

[[noreturn]] void failTapState(TTapState state) {
    throw EAdapterError(tapStateFailedInfo(std::string(tapStateName(state))));
}

// A shift or read of `bytes` that failed, for `what`.
[[noreturn]] void failTransfer(Transfer transfer, std::int32_t bytes, const RequestPurpose &what) {
    ErrorInfo info;
    info.kind = ErrorKind::AdapterNoAnswer;
    info.transfer = transfer;
    info.bytes = bytes;
    setPurpose(info, what);
    throw EAdapterError(info);
}

bool bitOf(const std::uint8_t *bytes, std::int64_t k) {
    return bytes && ((bytes[k / 8] >> (k % 8)) & 1u) != 0;
}

}  // namespace

ProbeCapabilities JtagInterfaceBackend::capabilities() const {
    ProbeCapabilities caps;
    caps.clocksBits = false;
    return caps;
}

void JtagInterfaceBackend::execute(std::span<const ScanOp> ops) {
    for (const ScanOp &op : ops) {
        switch (op.kind) {
            case ScanOpKind::Move:
                if (!intf_->SetTapState(op.to)) failTapState(op.to);
                break;
            case ScanOpKind::Shift:
                shift(op);
                break;
            case ScanOpKind::ResetLines:
                if (op.trst || op.srst) throw EModelError("This adapter has no reset lines (nTRST, nSRST).");
                break;
            case ScanOpKind::Idle:
            case ScanOpKind::Tms:
                throw EModelError(
                    "This adapter walks the TAP controller to named states only; it cannot clock it "
                    "freely.");
        }
    }
}

// The adapter clocks bit k of a shift (k = 0 first) from, and records TDO bit k into, bit k mod 8 of
// byte n-1-k div 8, and takes whole bytes only. The bits missing to a whole byte are clocked first:
// they leave the chain again behind the scan's own bits, so the registers end holding what a scan
// of exactly `bits` clocks leaves, and the first `bits` clocks' TDO is the register's content. The
// last bit is clocked on the way out of the shift state, by the adapter's next walk.
void JtagInterfaceBackend::shift(const ScanOp &op) {
    const std::int64_t total = (std::max<std::int64_t>(op.bits, 0) + 7) / 8 * 8;
    const std::int64_t padding = total - std::max<std::int64_t>(op.bits, 0);
    if (op.tdo) std::fill_n(op.tdo, total / 8, 0);
    // An empty register is still asked for, as the adapter has always been.
    if (total == 0) shiftChunk(0, 0, op, 0);
    for (std::int64_t clock = 0; clock < total; clock += std::int64_t{8} * maxShiftBytes) {
        const auto bytes = static_cast<std::int32_t>(std::min<std::int64_t>(maxShiftBytes, (total - clock) / 8));
        shiftChunk(clock, bytes, op, padding);
    }
    if (op.to != op.from && !intf_->SetTapState(op.to)) failTapState(op.to);
}

// The padding is zeros, as the adapter has always been sent them.
void JtagInterfaceBackend::shiftChunk(std::int64_t firstClock, std::int32_t bytes, const ScanOp &op,
                                      std::int64_t padding) {
    buffer_.assign(static_cast<std::size_t>(bytes) + 1, 0);
    auto byteOf = [&](std::int64_t k) -> std::uint8_t & {
        return buffer_[static_cast<std::size_t>(bytes - 1 - k / 8)];
    };
    for (std::int64_t k = 0; k < std::int64_t{8} * bytes; ++k) {
        const std::int64_t clock = firstClock + k;
        if (clock >= padding && bitOf(op.tdi, clock - padding)) byteOf(k) |= static_cast<std::uint8_t>(1u << (k % 8));
    }
    if (!intf_->ShiftInData(buffer_.data(), bytes)) failTransfer(Transfer::Shift, bytes, op.what);
    if (!op.tdo) return;
    if (!intf_->ShiftOutData(buffer_.data(), bytes)) failTransfer(Transfer::Read, bytes, op.what);
    for (std::int64_t k = 0; k < std::int64_t{8} * bytes; ++k) {
        const std::int64_t clock = firstClock + k;
        if (clock < op.bits && ((byteOf(k) >> (k % 8)) & 1u) != 0)
            op.tdo[clock / 8] |= static_cast<std::uint8_t>(1u << (clock % 8));
    }
}

}  // namespace vantrel
