// SPDX-License-Identifier: GPL-3.0-or-later
// The GPIO pins of an MPSSE channel as a layout sets them, the reset lines on those pins, and the
// command bytes that set a channel up after the sync and leave it safe at the end.
#pragma once

#include <cstdint>
#include <vector>

#include "probe/ftdi/probe_layout.h"

namespace vantrel {

struct GpioState {
    GpioByte low;
    GpioByte high;
    bool operator==(const GpioState &other) const {
        return low.value == other.low.value && low.direction == other.low.direction && high.value == other.high.value &&
               high.direction == other.high.direction;
    }
};

// The pins in use: the layout's bytes, with TCK low, TDI low and TMS high.
GpioState pinsInUse(const ProbeLayout &layout);
// The same with every buffer enable off: what the pins are before the channel is ready, and after.
GpioState pinsWithBuffersOff(const ProbeLayout &layout);
// The pins with nTRST and nSRST asserted (true) or released, as the layout wires them. Throws
// EModelError when asked to assert a line the layout does not have.
GpioState withResetLines(GpioState pins, const ProbeLayout &layout, bool trst, bool srst);

// Appends the set-pins commands: the low byte, and the high byte when the chip has one. TMS and
// TDI are given as the TAP walk left them, so that writing the pins never clocks a surprise.
void appendPins(std::vector<std::uint8_t> &out, const GpioState &pins, FtdiChip chip, bool tms, bool tdi);

// After the sync: loopback off, on the 60 MHz chips divide-by-5, adaptive clocking and
// three-phase clocking off, the clock divisor, the pins with the buffers off, and only then the
// buffers on.
std::vector<std::uint8_t> setupCommands(const ProbeLayout &layout, std::uint16_t divisor);
// Before the channel is let go: buffers off, reset lines released, the LED off.
std::vector<std::uint8_t> shutdownCommands(const ProbeLayout &layout);
// The clock divisor command alone.
void appendDivisor(std::vector<std::uint8_t> &out, std::uint16_t divisor);

}  // namespace vantrel
