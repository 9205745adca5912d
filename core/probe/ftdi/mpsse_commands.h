// SPDX-License-Identifier: GPL-3.0-or-later
// The MPSSE command opcodes of FTDI's application note AN_108 that JTAG needs, and the limits of
// their length fields.
#pragma once

#include <cstdint>

namespace vantrel::mpsse {

// Data shifting, least significant bit first, TDI changed on the falling edge of TCK and TDO
// sampled on the rising edge (IEEE 1149.1 timing).
inline constexpr std::uint8_t writeBytes = 0x19;      // bytes out, nothing read
inline constexpr std::uint8_t writeBits = 0x1B;       // 1 to 8 bits out, nothing read
inline constexpr std::uint8_t readWriteBytes = 0x39;  // bytes out and in
inline constexpr std::uint8_t readWriteBits = 0x3B;   // 1 to 8 bits out and in
// TMS clocks: bits 0..6 of the data byte are TMS, bit 7 is held on TDI throughout.
inline constexpr std::uint8_t writeTms = 0x4B;
inline constexpr std::uint8_t readWriteTms = 0x6B;  // TDO sampled at each clock

// Pins: value then direction (1 = output) of the low (xDBUS) and high (xCBUS) GPIO bytes.
inline constexpr std::uint8_t setLowByte = 0x80;
inline constexpr std::uint8_t setHighByte = 0x82;

inline constexpr std::uint8_t loopbackOff = 0x85;
// Divisor low byte, high byte: TCK = base / ((1 + divisor) * 2).
inline constexpr std::uint8_t setClockDivisor = 0x86;
// The chip sends what it has read at once instead of waiting for its latency timer.
inline constexpr std::uint8_t sendImmediate = 0x87;

// The commands below exist on the 60 MHz chips (FT2232H, FT4232H, FT232H) only; an FT2232D
// answers each with the bad-command reply.
inline constexpr std::uint8_t divideBy5Off = 0x8A;  // 60 MHz base instead of 12 MHz
inline constexpr std::uint8_t threePhaseOff = 0x8D;
inline constexpr std::uint8_t clockBits = 0x8E;   // 1 to 8 clocks, no data
inline constexpr std::uint8_t clockBytes = 0x8F;  // 8 to 524288 clocks, no data
inline constexpr std::uint8_t adaptiveOff = 0x97;

// An opcode no chip knows: the chip answers badCommandReply followed by the opcode, which
// proves that the channel runs the MPSSE and that the reply stream is in step.
inline constexpr std::uint8_t syncOpcode = 0xAA;
inline constexpr std::uint8_t badCommandReply = 0xFA;

// Length fields hold the count minus one.
inline constexpr int maxTmsClocks = 7;
inline constexpr int maxBitsPerCommand = 8;
inline constexpr std::int64_t maxBytesPerCommand = 65536;
inline constexpr std::uint8_t tdiHoldBit = 0x80;  // bit 7 of a TMS command's data byte

}  // namespace vantrel::mpsse
