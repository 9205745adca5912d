// SPDX-License-Identifier: GPL-3.0-or-later
// A probe layout: what a layout file says about one FTDI probe (how to recognise it, its chip and
// channel, its GPIO set-up, reset lines, buffer enables and LED), and the reading of such a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "probe/ftdi/ftdi_chip.h"

namespace vantrel {

// One GPIO pin of an MPSSE channel: bit 0..7 of the low (xDBUS) or the high (xCBUS) byte.
struct GpioPin {
    bool high = false;
    int bit = 0;
    std::uint8_t mask() const { return static_cast<std::uint8_t>(1u << bit); }
    bool operator==(const GpioPin &) const = default;
};

// A pin with the level that means "on" (asserted, enabled, lit).
struct GpioLevel {
    GpioPin pin;
    bool activeHigh = false;
    bool operator==(const GpioLevel &) const = default;
};

// nTRST or nSRST. Push-pull: the pin drives both levels. Open-drain: the pin drives the active
// level when asserted and is an input when released (the target's pull-up releases the line).
// A separate enable pin, when the probe has one, switches the line's driver on while asserted.
struct ResetSignal {
    GpioLevel line;
    bool openDrain = false;
    std::optional<GpioLevel> enable;
};

struct GpioByte {
    std::uint8_t value = 0;
    std::uint8_t direction = 0;  // 1 = output
};

struct ProbeLayout {
    std::string name;         // unique, the name users and settings refer to
    std::string description;  // shown to the user
    std::string file;         // where it was read, for messages
    int nameLine = 0;         // the line of its name there
    // Recognition. A generic layout is offered for any chip of its kind no other layout claims;
    // a layout with autoSelect off (IDs shared with bare chips) is only offered, never chosen.
    std::optional<std::uint16_t> vid;
    std::optional<std::uint16_t> pid;
    std::string product;  // the USB product string; empty: any
    bool generic = false;
    bool autoSelect = true;
    FtdiChip chip = FtdiChip::FT2232H;
    std::vector<int> channels;  // channel indexes (0 = A) with this layout's wiring
    // The pins while the probe is in use: buffers enabled, reset lines released.
    GpioByte low;
    GpioByte high;
    std::optional<ResetSignal> trst;
    std::optional<ResetSignal> srst;
    std::vector<GpioLevel> enables;  // output buffers, switched on only after everything else is set
    std::optional<GpioLevel> led;
    std::uint32_t maxTck = 0;  // 0: the chip's highest

    std::uint32_t highestTck() const;
};

// The JTAG pins of every MPSSE channel: bits 0..3 of the low byte.
inline constexpr GpioPin tckPin{false, 0};
inline constexpr GpioPin tdiPin{false, 1};
inline constexpr GpioPin tdoPin{false, 2};
inline constexpr GpioPin tmsPin{false, 3};

// Reads a layout file's text. Throws ESourceError naming the file and the line of the first
// fault: a line that is not "key = value", an unknown or repeated key, a value of the wrong form,
// a missing key, or GPIO bits the chip cannot have or that clash with the JTAG pins.
ProbeLayout parseProbeLayout(std::string_view text, const std::string &file);

}  // namespace vantrel
