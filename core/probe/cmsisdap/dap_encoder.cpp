// SPDX-License-Identifier: GPL-3.0-or-later
// Packing the scan layer's operations into DAP_JTAG_Sequence commands.
#include "probe/cmsisdap/dap_encoder.h"

#include <algorithm>

#include "probe/cmsisdap/dap_protocol.h"

namespace vantrel {

namespace {

constexpr int minPacketSize = 64;
constexpr std::size_t headerBytes = 2;  // command and sequence count; the answer: command and status
constexpr std::size_t pinsAnswerBytes = 2;

// n bits of `from` starting at bit `first` into whole bytes at `to`, least significant first, the
// bits above n in the last byte zero: a byte at a time, as the bits seldom start on a byte.
void takeBits(const std::uint8_t *from, std::int64_t first, int n, std::uint8_t *to) {
    const std::uint8_t *at = from + first / 8;
    const int shift = static_cast<int>(first % 8);
    const int bytes = (n + 7) / 8;
    for (int b = 0; b < bytes; ++b) {
        unsigned v = static_cast<unsigned>(at[b]) >> shift;
        // The next byte only when it holds bits of the n.
        if (shift && b * 8 + 8 - shift < n) v |= static_cast<unsigned>(at[b + 1]) << (8 - shift);
        to[b] = static_cast<std::uint8_t>(v);
    }
    if (n % 8) to[bytes - 1] &= static_cast<std::uint8_t>((1u << (n % 8)) - 1);
}

// n bits from whole bytes at `from` (of which `available` came; the rest read as 0) into `to` from
// bit `first` on, the bits around them left as they are.
void putBits(const std::uint8_t *from, std::size_t available, int n, std::uint8_t *to, std::int64_t first) {
    const int bytes = (n + 7) / 8;
    for (int b = 0; b < bytes; ++b) {
        const int m = std::min(8, n - b * 8);
        const unsigned mask = (1u << m) - 1;
        const unsigned v = (static_cast<std::size_t>(b) < available ? from[b] : 0u) & mask;
        const std::int64_t bit = first + static_cast<std::int64_t>(b) * 8;
        std::uint8_t *d = to + bit / 8;
        const int shift = static_cast<int>(bit % 8);
        d[0] = static_cast<std::uint8_t>((d[0] & ~(mask << shift)) | (v << shift));
        if (shift + m > 8) d[1] = static_cast<std::uint8_t>((d[1] & ~(mask >> (8 - shift))) | (v >> (8 - shift)));
    }
}

}  // namespace

DapEncoder::DapEncoder(int packetSize) : packetSize_(std::max(packetSize, minPacketSize)) {}

void DapEncoder::setPacketSize(int packetSize) {
    packetSize_ = std::max(packetSize, minPacketSize);
}

std::size_t DapEncoder::commandRoom() const {
    return static_cast<std::size_t>(packetSize_) - current().bytes.size();
}

std::size_t DapEncoder::answerRoom() const {
    return static_cast<std::size_t>(packetSize_) - current().answerBytes;
}

DapPacket &DapEncoder::newPacket() {
    if (used_ == packets_.size()) packets_.emplace_back();
    DapPacket &packet = packets_[used_++];
    packet.bytes.clear();
    packet.bytes.reserve(static_cast<std::size_t>(packetSize_));
    packet.captures.clear();
    packet.firstOp = packet.lastOp = op_;
    return packet;
}

void DapEncoder::startSequencePacket() {
    DapPacket &packet = newPacket();
    packet.bytes.push_back(dap::jtagSequence);
    packet.bytes.push_back(0);
    packet.answerBytes = headerBytes;
    open_ = true;
}

void DapEncoder::sequence(int clocks, bool tms, const std::uint8_t *tdi, std::int64_t from, bool capture) {
    DapPacket &packet = current();
    const int bytes = (clocks + 7) / 8;
    packet.bytes.push_back(static_cast<std::uint8_t>((clocks == dap::maxSequenceClocks ? 0 : clocks) |
                                                     (tms ? dap::sequenceTms : 0) |
                                                     (capture ? dap::sequenceCapture : 0)));
    const std::size_t at = packet.bytes.size();
    packet.bytes.resize(at + static_cast<std::size_t>(bytes));  // zeros where there is no TDI
    if (tdi) takeBits(tdi, from, clocks, packet.bytes.data() + at);
    ++packet.bytes[1];
    packet.lastOp = op_;
    if (capture) {
        packet.answerBytes += static_cast<std::size_t>(bytes);
        packet.captures.push_back({op_, from, clocks});
    }
}

// Each sequence takes as many clocks as the packet still has room for (whole bytes of TDI, and of
// TDO when captured); a full packet, or one with 255 sequences, is closed and the next begun.
void DapEncoder::run(std::int64_t clocks, bool tms, const std::uint8_t *tdi, std::int64_t from, bool capture) {
    while (clocks > 0) {
        if (!open_ || current().bytes[1] == dap::maxSequences || commandRoom() < 2 || (capture && answerRoom() < 1))
            startSequencePacket();
        std::size_t bytes = std::min<std::size_t>(commandRoom() - 1, dap::maxSequenceClocks / 8);
        if (capture) bytes = std::min(bytes, answerRoom());
        const int n = static_cast<int>(std::min<std::int64_t>(clocks, static_cast<std::int64_t>(bytes) * 8));
        sequence(n, tms, tdi, from, capture);
        clocks -= n;
        from += n;
    }
}

void DapEncoder::walk(const TmsSequence &tms) {
    for (int k = 0; k < tms.count;) {
        const bool level = tms.level(k);
        int same = 1;
        while (k + same < tms.count && tms.level(k + same) == level) ++same;
        run(same, level, nullptr, 0, false);
        k += same;
    }
}

void DapEncoder::resetLines(bool trst, bool srst) {
    DapPacket &packet = newPacket();
    const std::uint8_t levels = (trst ? 0 : dap::pinTrst) | (srst ? 0 : dap::pinSrst);
    packet.bytes.assign({dap::swjPins, levels, dap::pinTrst | dap::pinSrst, 0, 0, 0, 0});
    packet.answerBytes = pinsAnswerBytes;
    open_ = false;
}

void DapEncoder::encode(std::span<const ScanOp> ops) {
    used_ = 0;
    open_ = false;
    for (op_ = 0; op_ < ops.size(); ++op_) {
        const ScanOp &op = ops[op_];
        switch (op.kind) {
            case ScanOpKind::Move:
            case ScanOpKind::Tms:
                walk(op.tms);
                break;
            case ScanOpKind::Shift: {
                if (op.bits <= 0) break;
                const bool leaves = op.to != op.from;
                const bool capture = op.tdo != nullptr;
                // The last bit leaves the shift state with TMS 1: a sequence of its own.
                run(leaves ? op.bits - 1 : op.bits, false, op.tdi, 0, capture);
                if (leaves) {
                    run(1, true, op.tdi, op.bits - 1, capture);
                    walk(op.tms);
                }
                break;
            }
            case ScanOpKind::Idle:
                run(op.clocks, op.from == TAP_STATE_RESET, nullptr, 0, false);
                break;
            case ScanOpKind::ResetLines:
                resetLines(op.trst, op.srst);
                break;
        }
    }
}

void DapEncoder::decode(const DapPacket &packet, std::span<const std::uint8_t> answer, std::span<const ScanOp> ops) {
    std::size_t at = headerBytes;
    for (const DapPacket::Capture &c : packet.captures) {
        const std::size_t available = at < answer.size() ? answer.size() - at : 0;
        putBits(answer.data() + std::min(at, answer.size()), available, c.bits, ops[c.op].tdo, c.firstBit);
        at += static_cast<std::size_t>((c.bits + 7) / 8);
    }
}

}  // namespace vantrel
