// SPDX-License-Identifier: GPL-3.0-or-later
// Scan operations to MPSSE commands. TDI changes on the falling edge and TDO is sampled on the
// rising one, least significant bit first; the last bit of a scan that leaves the shift state
// goes out with the first TMS 1 of the walk, in one TMS command, as IEEE 1149.1 clocks it.
#include "probe/ftdi/mpsse_encoder.h"

#include <algorithm>
#include <cstring>

#include "probe/ftdi/mpsse_commands.h"
#include "text/errors.h"

namespace vantrel {

namespace {

bool bitOf(const std::uint8_t *bytes, std::int64_t k) {
    return bytes && ((bytes[k / 8] >> (k % 8)) & 1u) != 0;
}

void putBit(std::uint8_t *bytes, std::int64_t k, bool level) {
    const auto mask = static_cast<std::uint8_t>(1u << (k % 8));
    bytes[k / 8] = static_cast<std::uint8_t>(level ? bytes[k / 8] | mask : bytes[k / 8] & ~mask);
}

// The length field of a command: count - 1, low byte first for the 16-bit ones.
std::uint8_t lengthLow(std::int64_t count) {
    return static_cast<std::uint8_t>((count - 1) & 0xFF);
}
std::uint8_t lengthHigh(std::int64_t count) {
    return static_cast<std::uint8_t>(((count - 1) >> 8) & 0xFF);
}

// The chip's buffer holds the replies of a round; a quarter stays free for the packets in flight.
std::int64_t defaultBudget(FtdiChip chip) {
    const std::int64_t buffer = chipInfo(chip).replyBufferBytes;
    return buffer - buffer / 4;
}

}  // namespace

MpsseEncoder::MpsseEncoder(const ProbeLayout &layout)
    : layout_(&layout), clockOnly_(chipInfo(layout.chip).highSpeed), replyBudget_(defaultBudget(layout.chip)) {
    resetPins();
}

void MpsseEncoder::resetPins() {
    pins_ = pinsInUse(*layout_);
    tms_ = true;
    tdi_ = false;
}

void MpsseEncoder::setReplyBudget(std::int64_t bytes) {
    replyBudget_ = std::max<std::int64_t>(bytes, 1);
}

std::span<const std::uint8_t> MpsseEncoder::commands(const Round &round) const {
    return {out_.data() + round.begin, round.end - round.begin};
}

void MpsseEncoder::encode(std::span<const ScanOp> ops) {
    out_.clear();
    reads_.clear();
    rounds_.clear();
    op_ = 0;
    startRound();
    for (; op_ < ops.size(); ++op_) {
        const ScanOp &op = ops[op_];
        rounds_.back().lastOp = op_;
        switch (op.kind) {
            case ScanOpKind::Move:
            case ScanOpKind::Tms:
                tmsClocks(op.tms.bits, op.tms.count, tdi_, nullptr, 0);
                break;
            case ScanOpKind::Shift:
                shift(op);
                break;
            case ScanOpKind::Idle:
                idle(op);
                break;
            case ScanOpKind::ResetLines:
                resetLines(op);
                break;
        }
    }
    finishRound();
    if (rounds_.back().begin == rounds_.back().end) rounds_.pop_back();
}

void MpsseEncoder::startRound() {
    Round round;
    round.begin = round.end = out_.size();
    round.firstRead = round.endRead = reads_.size();
    round.firstOp = round.lastOp = op_;
    rounds_.push_back(round);
}

// A round with replies ends with send-immediate, so the chip does not hold the last of them back
// until its latency timer runs out.
void MpsseEncoder::finishRound() {
    Round &round = rounds_.back();
    if (round.replyBytes > 0) out_.push_back(mpsse::sendImmediate);
    round.end = out_.size();
    round.endRead = reads_.size();
}

void MpsseEncoder::reserveReply(std::int64_t n) {
    if (rounds_.back().replyBytes > 0 && rounds_.back().replyBytes + n > replyBudget_) {
        finishRound();
        startRound();
    }
    rounds_.back().replyBytes += n;
}

// TMS clocks, seven to a command, TDI held at `tdi`. With `tdo`, the first clock's TDO is stored
// there as bit `tdoBit`.
void MpsseEncoder::tmsClocks(std::uint32_t bits, int count, bool tdi, std::uint8_t *tdo, std::int64_t tdoBit) {
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, mpsse::maxTmsClocks);
        const bool read = tdo && done == 0;
        if (read) {
            reserveReply(1);
            reads_.push_back({tdo, tdoBit, 1, static_cast<std::uint8_t>(8 - n), false});
        }
        const auto levels = static_cast<std::uint8_t>((bits >> done) & 0x7F);
        out_.insert(out_.end(), {read ? mpsse::readWriteTms : mpsse::writeTms, lengthLow(n),
                                 static_cast<std::uint8_t>(levels | (tdi ? mpsse::tdiHoldBit : 0))});
        tms_ = ((bits >> (done + n - 1)) & 1u) != 0;
        rounds_.back().clocks += n;
        done += n;
    }
    tdi_ = tdi;
}

void MpsseEncoder::shift(const ScanOp &op) {
    const bool exits = op.to != op.from;
    if (op.bits <= 0) {
        // No bit to carry the first TMS 1: the walk out clocks one of its own.
        if (exits) tmsClocks(1u | (op.tms.bits << 1), 1 + op.tms.count, tdi_, nullptr, 0);
        return;
    }
    if (op.tdo) op.tdo[(op.bits - 1) / 8] = 0;  // the bits past the scan read as zeros
    const std::int64_t dataBits = exits ? op.bits - 1 : op.bits;
    shiftBytes(op, dataBits / 8);
    if (dataBits % 8 != 0) shiftBits(op, dataBits / 8 * 8, static_cast<int>(dataBits % 8));
    if (exits) tmsClocks(1u | (op.tms.bits << 1), 1 + op.tms.count, bitOf(op.tdi, op.bits - 1), op.tdo, op.bits - 1);
}

// Whole bytes out (and in): as many to a command as the command and the round's replies allow.
void MpsseEncoder::shiftBytes(const ScanOp &op, std::int64_t bytes) {
    for (std::int64_t offset = 0; offset < bytes;) {
        std::int64_t n = std::min(bytes - offset, mpsse::maxBytesPerCommand);
        if (op.tdo) {
            n = std::min(n, replyRoom());
            reserveReply(n);
            reads_.push_back({op.tdo, offset * 8, static_cast<std::int32_t>(n * 8), 0, true});
        }
        out_.insert(out_.end(), {op.tdo ? mpsse::readWriteBytes : mpsse::writeBytes, lengthLow(n), lengthHigh(n)});
        if (op.tdi)
            out_.insert(out_.end(), op.tdi + offset, op.tdi + offset + n);
        else
            out_.resize(out_.size() + static_cast<std::size_t>(n), 0);
        rounds_.back().clocks += 8 * n;
        offset += n;
    }
    if (bytes > 0) tdi_ = bitOf(op.tdi, 8 * bytes - 1);
}

// One to seven bits out (and in), the scan's bits from `firstBit` on.
void MpsseEncoder::shiftBits(const ScanOp &op, std::int64_t firstBit, int bits) {
    std::uint8_t levels = 0;
    for (int b = 0; b < bits; ++b)
        if (bitOf(op.tdi, firstBit + b)) levels |= static_cast<std::uint8_t>(1u << b);
    if (op.tdo) {
        reserveReply(1);
        reads_.push_back({op.tdo, firstBit, bits, static_cast<std::uint8_t>(8 - bits), false});
    }
    out_.insert(out_.end(), {op.tdo ? mpsse::readWriteBits : mpsse::writeBits, lengthLow(bits), levels});
    rounds_.back().clocks += bits;
    tdi_ = bitOf(op.tdi, firstBit + bits - 1);
}

// Clocks with TMS held: a TMS command sets the level when the pin is not at it yet, then the rest
// are clocked without touching TMS.
void MpsseEncoder::idle(const ScanOp &op) {
    std::int64_t clocks = op.clocks;
    if (clocks <= 0) return;
    const bool hold = op.from == TAP_STATE_RESET;
    if (tms_ != hold) {
        const int first = static_cast<int>(std::min<std::int64_t>(clocks, mpsse::maxTmsClocks));
        tmsClocks(hold ? 0x7Fu : 0u, first, tdi_, nullptr, 0);
        clocks -= first;
    }
    clockOnly(clocks);
}

// The 60 MHz chips clock without data; the FT2232D shifts zeros out instead.
void MpsseEncoder::clockOnly(std::int64_t clocks) {
    if (clocks <= 0) return;
    if (!clockOnly_) {
        shiftBytes(ScanOp{}, clocks / 8);
        if (clocks % 8 != 0) out_.insert(out_.end(), {mpsse::writeBits, lengthLow(clocks % 8), 0});
        rounds_.back().clocks += clocks % 8;
        tdi_ = false;
        return;
    }
    for (std::int64_t bytes = clocks / 8; bytes > 0;) {
        const std::int64_t n = std::min(bytes, mpsse::maxBytesPerCommand);
        out_.insert(out_.end(), {mpsse::clockBytes, lengthLow(n), lengthHigh(n)});
        bytes -= n;
    }
    if (clocks % 8 != 0) out_.insert(out_.end(), {mpsse::clockBits, lengthLow(clocks % 8)});
    rounds_.back().clocks += clocks;
}

void MpsseEncoder::resetLines(const ScanOp &op) {
    pins_ = withResetLines(pins_, *layout_, op.trst, op.srst);
    appendPins(out_, pins_, layout_->chip, tms_, tdi_);
}

std::int64_t MpsseEncoder::replyRoom() {
    if (rounds_.back().replyBytes >= replyBudget_) {
        finishRound();
        startRound();
    }
    return replyBudget_ - rounds_.back().replyBytes;
}

void MpsseEncoder::decode(const Round &round, std::span<const std::uint8_t> reply) const {
    if (static_cast<std::int64_t>(reply.size()) < round.replyBytes) {
        ErrorInfo info;
        info.kind = ErrorKind::AdapterNoAnswer;
        info.transfer = Transfer::Read;
        info.bytes = round.replyBytes;
        info.got = static_cast<std::int64_t>(reply.size());
        info.step = RequestStep::MpsseCommands;
        throw EAdapterError(info);
    }
    std::size_t at = 0;
    for (std::size_t i = round.firstRead; i < round.endRead; ++i) {
        const ReadPiece &piece = reads_[i];
        if (piece.wholeBytes) {
            const auto n = static_cast<std::size_t>(piece.bits / 8);
            std::memcpy(piece.tdo + piece.firstBit / 8, reply.data() + at, n);
            at += n;
            continue;
        }
        const unsigned byte = static_cast<unsigned>(reply[at++]) >> piece.shift;
        for (int b = 0; b < piece.bits; ++b) putBit(piece.tdo, piece.firstBit + b, ((byte >> b) & 1u) != 0);
    }
}

}  // namespace vantrel
