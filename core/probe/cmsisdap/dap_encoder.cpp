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

bool bitOf(const std::uint8_t *bytes, std::int64_t k) {
    return bytes && ((bytes[k / 8] >> (k % 8)) & 1) != 0;
}

}  // namespace

DapEncoder::DapEncoder(int packetSize) : packetSize_(std::max(packetSize, minPacketSize)) {}

void DapEncoder::setPacketSize(int packetSize) {
    packetSize_ = std::max(packetSize, minPacketSize);
}

std::size_t DapEncoder::commandRoom() const {
    return static_cast<std::size_t>(packetSize_) - packets_.back().bytes.size();
}

std::size_t DapEncoder::answerRoom() const {
    return static_cast<std::size_t>(packetSize_) - packets_.back().answerBytes;
}

void DapEncoder::startSequencePacket() {
    DapPacket packet;
    packet.bytes = {dap::jtagSequence, 0};
    packet.answerBytes = headerBytes;
    packet.firstOp = packet.lastOp = op_;
    packets_.push_back(std::move(packet));
    open_ = true;
}

void DapEncoder::sequence(int clocks, bool tms, const std::uint8_t *tdi, std::int64_t from, bool capture) {
    DapPacket &packet = packets_.back();
    const int bytes = (clocks + 7) / 8;
    packet.bytes.push_back(static_cast<std::uint8_t>((clocks == dap::maxSequenceClocks ? 0 : clocks) |
                                                     (tms ? dap::sequenceTms : 0) |
                                                     (capture ? dap::sequenceCapture : 0)));
    for (int b = 0; b < bytes; ++b) {
        std::uint8_t byte = 0;
        for (int k = 0; k < 8 && b * 8 + k < clocks; ++k)
            if (bitOf(tdi, from + static_cast<std::int64_t>(b) * 8 + k)) byte |= static_cast<std::uint8_t>(1u << k);
        packet.bytes.push_back(byte);
    }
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
        if (!open_ || packets_.back().bytes[1] == dap::maxSequences || commandRoom() < 2 ||
            (capture && answerRoom() < 1))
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
    DapPacket packet;
    const std::uint8_t levels = (trst ? 0 : dap::pinTrst) | (srst ? 0 : dap::pinSrst);
    packet.bytes = {dap::swjPins, levels, dap::pinTrst | dap::pinSrst, 0, 0, 0, 0};
    packet.answerBytes = pinsAnswerBytes;
    packet.firstOp = packet.lastOp = op_;
    packets_.push_back(std::move(packet));
    open_ = false;
}

void DapEncoder::encode(std::span<const ScanOp> ops) {
    packets_.clear();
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
        std::uint8_t *tdo = ops[c.op].tdo;
        for (int k = 0; k < c.bits; ++k) {
            const bool bit = at + static_cast<std::size_t>(k / 8) < answer.size() &&
                             ((answer[at + static_cast<std::size_t>(k / 8)] >> (k % 8)) & 1) != 0;
            const std::int64_t i = c.firstBit + k;
            const auto mask = static_cast<std::uint8_t>(1u << (i % 8));
            if (bit)
                tdo[i / 8] |= mask;
            else
                tdo[i / 8] &= static_cast<std::uint8_t>(~mask);
        }
        at += static_cast<std::size_t>((c.bits + 7) / 8);
    }
}

}  // namespace vantrel
