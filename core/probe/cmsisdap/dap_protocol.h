// SPDX-License-Identifier: GPL-3.0-or-later
// The CMSIS-DAP commands the probe backend sends, and the bits of their fields.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel::dap {

inline constexpr std::uint8_t info = 0x00;
inline constexpr std::uint8_t hostStatus = 0x01;
inline constexpr std::uint8_t connect = 0x02;
inline constexpr std::uint8_t disconnect = 0x03;
inline constexpr std::uint8_t swjPins = 0x10;
inline constexpr std::uint8_t swjClock = 0x11;
inline constexpr std::uint8_t swjSequence = 0x12;
inline constexpr std::uint8_t jtagSequence = 0x14;
inline constexpr std::uint8_t jtagConfigure = 0x15;
inline constexpr std::uint8_t invalid = 0xFF;  // the whole answer to a command the probe does not know

inline constexpr std::uint8_t ok = 0x00;
inline constexpr std::uint8_t error = 0xFF;

// DAP_Info's IDs.
inline constexpr std::uint8_t infoCapabilities = 0xF0;
inline constexpr std::uint8_t infoPacketCount = 0xFE;
inline constexpr std::uint8_t infoPacketSize = 0xFF;
inline constexpr std::uint8_t capabilityJtag = 0x02;

inline constexpr std::uint8_t portJtag = 2;
inline constexpr std::uint8_t connectLed = 0;

// DAP_SWJ_Pins' bits.
inline constexpr std::uint8_t pinTrst = 0x20;  // nTRST
inline constexpr std::uint8_t pinSrst = 0x80;  // nRESET

// DAP_JTAG_Sequence: per sequence an info byte (clocks 1..64, 64 written as 0; TMS; capture TDO)
// and the TDI bits, least significant first.
inline constexpr int maxSequenceClocks = 64;
inline constexpr std::uint8_t sequenceTms = 0x40;
inline constexpr std::uint8_t sequenceCapture = 0x80;
inline constexpr int maxSequences = 255;

// "DAP_JTAG_Sequence", or the ID in hex for one the backend does not send.
std::string commandName(std::uint8_t command);

}  // namespace vantrel::dap
