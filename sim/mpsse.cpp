// SPDX-License-Identifier: GPL-3.0-or-later
// The MPSSE command processor: decoding the opcodes of FTDI's AN_108 from the host's byte stream.
#include "mpsse.h"

namespace vantrel::sim {

namespace {

// Opcodes below 0x80 shift data; their bits say how (the edge bits 0x01 and 0x04 are read where
// the clock runs, in mpsse_pins.cpp).
constexpr std::uint8_t kBitMode = 0x02;   // 1 to 8 bits instead of 1 to 65536 bytes
constexpr std::uint8_t kLsbFirst = 0x08;  // else most significant bit first
constexpr std::uint8_t kWriteTdi = 0x10;
constexpr std::uint8_t kReadTdo = 0x20;
constexpr std::uint8_t kWriteTms = 0x40;
constexpr std::uint8_t kFirstOther = 0x80;

// The other commands.
constexpr std::uint8_t kSetLow = 0x80;
constexpr std::uint8_t kReadLow = 0x81;
constexpr std::uint8_t kSetHigh = 0x82;
constexpr std::uint8_t kReadHigh = 0x83;
constexpr std::uint8_t kLoopbackOn = 0x84;
constexpr std::uint8_t kLoopbackOff = 0x85;
constexpr std::uint8_t kSetDivisor = 0x86;
constexpr std::uint8_t kSendImmediate = 0x87;
constexpr std::uint8_t kWaitHigh = 0x88;
constexpr std::uint8_t kWaitLow = 0x89;
// H series only.
constexpr std::uint8_t kDivideBy5Off = 0x8A;
constexpr std::uint8_t kDivideBy5On = 0x8B;
constexpr std::uint8_t kThreePhaseOn = 0x8C;
constexpr std::uint8_t kThreePhaseOff = 0x8D;
constexpr std::uint8_t kClockBits = 0x8E;
constexpr std::uint8_t kClockBytes = 0x8F;
constexpr std::uint8_t kClockUntilHigh = 0x94;
constexpr std::uint8_t kClockUntilLow = 0x95;
constexpr std::uint8_t kAdaptiveOn = 0x96;
constexpr std::uint8_t kAdaptiveOff = 0x97;
constexpr std::uint8_t kClockBytesUntilHigh = 0x9C;
constexpr std::uint8_t kClockBytesUntilLow = 0x9D;
// FT232H only.
constexpr std::uint8_t kDriveZeroOnly = 0x9E;

constexpr std::uint8_t kBadCommand = 0xFA;

std::size_t length16(const std::uint8_t *cmd) {
    return (static_cast<std::size_t>(cmd[1]) | static_cast<std::size_t>(cmd[2]) << 8) + 1;
}

}  // namespace

void Mpsse::reset() {
    setLow(0, 0);
    highValue_ = highDir_ = 0;
    settings_ = MpsseSettings{};
    settings_.divideBy5 = chip_.highSpeed;
    inShift_ = 0;
    pending_.clear();
}

void Mpsse::write(const std::uint8_t *bytes, std::size_t n) {
    pending_.insert(pending_.end(), bytes, bytes + n);
    std::size_t at = 0;
    while (at < pending_.size()) {
        const std::size_t used = step(pending_.data() + at, pending_.size() - at);
        if (used == 0) break;
        at += used;
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

void Mpsse::badCommand(std::uint8_t opcode) {
    out_.push_back(kBadCommand);
    out_.push_back(opcode);
}

// Runs the command at cmd; returns the bytes it took, 0 while it waits for more.
std::size_t Mpsse::step(const std::uint8_t *cmd, std::size_t avail) {
    const std::uint8_t op = cmd[0];
    if (op < kFirstOther) return shiftCommand(cmd, avail);
    switch (op) {
        case kSetLow:
        case kSetHigh:
            if (avail < 3) return 0;
            if (op == kSetLow) {
                setLow(cmd[1], cmd[2]);
            } else {
                highValue_ = cmd[1];
                highDir_ = cmd[2];
            }
            return 3;
        case kReadLow:
            out_.push_back(lowPins());
            return 1;
        case kReadHigh:
            out_.push_back(highPins());
            return 1;
        case kLoopbackOn:
        case kLoopbackOff:
            settings_.loopback = op == kLoopbackOn;
            return 1;
        case kSetDivisor:
            if (avail < 3) return 0;
            settings_.divisor = static_cast<int>(length16(cmd) - 1);
            return 3;
        case kSendImmediate:
            return 1;  // the simulator hands every answer over at once anyway
        case kWaitHigh:
        case kWaitLow:
            // Nothing after the wait runs until GPIOL1 is at the level.
            return gpiol1() == (op == kWaitHigh) ? 1 : 0;
        default:
            return extendedCommand(cmd, avail);
    }
}

std::size_t Mpsse::extendedCommand(const std::uint8_t *cmd, std::size_t avail) {
    const std::uint8_t op = cmd[0];
    if (!chip_.highSpeed || (op == kDriveZeroOnly && chip_.chip != FtdiChip::FT232H)) {
        badCommand(op);
        return 1;
    }
    switch (op) {
        case kDivideBy5Off:
        case kDivideBy5On:
            settings_.divideBy5 = op == kDivideBy5On;
            return 1;
        case kThreePhaseOn:
        case kThreePhaseOff:
            settings_.threePhase = op == kThreePhaseOn;
            return 1;
        case kAdaptiveOn:
        case kAdaptiveOff:
            settings_.adaptive = op == kAdaptiveOn;
            return 1;
        case kDriveZeroOnly:
            if (avail < 3) return 0;
            settings_.driveZeroLow = cmd[1];
            settings_.driveZeroHigh = cmd[2];
            return 3;
        case kClockBits:
        case kClockBytes:
        case kClockUntilHigh:
        case kClockUntilLow:
        case kClockBytesUntilHigh:
        case kClockBytesUntilLow:
            return clockCommand(cmd, avail);
        default:
            badCommand(op);
            return 1;
    }
}

// Clocking without data: TDI and TMS keep their levels and TDO is not read.
std::size_t Mpsse::clockCommand(const std::uint8_t *cmd, std::size_t avail) {
    const std::uint8_t op = cmd[0];
    if (op == kClockUntilHigh || op == kClockUntilLow) {
        // Clocks until GPIOL1 reaches the level; with nothing on the board to move it, a level that
        // is not there already never comes, and the processor stays in this command.
        return gpiol1() == (op == kClockUntilHigh) ? 1 : 0;
    }
    if (op == kClockBits) {
        if (avail < 2) return 0;
        clockPeriods(static_cast<std::size_t>(cmd[1] & 7) + 1, nullptr, nullptr, 0, nullptr);
        return 2;
    }
    if (avail < 3) return 0;
    const int until = op == kClockBytesUntilHigh ? 1 : op == kClockBytesUntilLow ? 0 : -1;
    clockPeriods(8 * length16(cmd), nullptr, nullptr, 0, nullptr, until);
    return 3;
}

// Data shifting: bytes mode takes a 16-bit length and that many bytes to write, bit mode a 3-bit
// length and one byte. TMS commands send bits 0..n-1 of their byte on TMS and hold bit 7 on TDI.
std::size_t Mpsse::shiftCommand(const std::uint8_t *cmd, std::size_t avail) {
    const std::uint8_t op = cmd[0];
    const bool tms = (op & kWriteTms) != 0;
    const bool tdi = (op & kWriteTdi) != 0 && !tms;
    const bool read = (op & kReadTdo) != 0;
    const bool bits = (op & kBitMode) != 0 || tms;
    const bool lsb = (op & kLsbFirst) != 0 || tms;
    const std::size_t header = bits ? 2 : 3;
    if (avail < header) return 0;
    const std::size_t periods = bits ? static_cast<std::size_t>(cmd[1] & 7) + 1 : 8 * length16(cmd);
    const std::size_t dataBytes = !(tms || tdi) ? 0 : bits ? 1 : periods / 8;
    if (avail < header + dataBytes) return 0;
    const std::uint8_t *data = cmd + header;
    outBits_.clear();
    tmsBits_.clear();
    if (tms) {
        for (std::size_t k = 0; k < periods; ++k) tmsBits_.push_back((data[0] >> k) & 1U);
        setPin(kPinTdi, (data[0] & 0x80) != 0);  // before the first clock, for the whole command
    } else if (tdi) {
        for (std::size_t k = 0; k < periods; ++k) {
            const std::uint8_t byte = data[k / 8];
            const unsigned at = static_cast<unsigned>(k % 8);
            outBits_.push_back((byte >> (lsb ? at : 7 - at)) & 1U);
        }
    }
    samples_.clear();
    clockPeriods(periods, tdi ? &outBits_ : nullptr, tms ? &tmsBits_ : nullptr, op, read ? &samples_ : nullptr);
    if (read) readBits(samples_, lsb, bits);
    return header + dataBytes;
}

// Bits come into one 8-bit shift register: from the top when the least significant bit comes
// first, from the bottom otherwise. A byte goes to the host after every 8 bits, and once at the
// end of a bit-mode command, so n < 8 bits read LSB first sit in the top n bits of their byte.
void Mpsse::readBits(const std::vector<std::uint8_t> &samples, bool lsbFirst, bool bitMode) {
    for (std::size_t k = 0; k < samples.size(); ++k) {
        const auto bit = static_cast<std::uint8_t>(samples[k] & 1U);
        inShift_ = lsbFirst ? static_cast<std::uint8_t>((inShift_ >> 1) | (bit << 7))
                            : static_cast<std::uint8_t>((inShift_ << 1) | bit);
        if (!bitMode && k % 8 == 7) out_.push_back(inShift_);
    }
    if (bitMode) out_.push_back(inShift_);
}

}  // namespace vantrel::sim
