// SPDX-License-Identifier: GPL-3.0-or-later
// GPIO bytes and set-up commands from a layout.
#include "probe/ftdi/mpsse_setup.h"

#include "probe/ftdi/mpsse_commands.h"
#include "text/errors.h"

namespace vantrel {

namespace {

constexpr std::uint8_t jtagLowOutputs = 0x0B;  // TCK, TDI, TMS

GpioByte &byteOf(GpioState &pins, const GpioPin &pin) {
    return pin.high ? pins.high : pins.low;
}

void setLevel(GpioState &pins, const GpioLevel &level, bool on) {
    GpioByte &byte = byteOf(pins, level.pin);
    const bool high = on == level.activeHigh;
    byte.value = static_cast<std::uint8_t>(high ? byte.value | level.pin.mask() : byte.value & ~level.pin.mask());
}

void setOutput(GpioState &pins, const GpioPin &pin, bool output) {
    GpioByte &byte = byteOf(pins, pin);
    byte.direction = static_cast<std::uint8_t>(output ? byte.direction | pin.mask() : byte.direction & ~pin.mask());
}

// Open-drain: asserted, the pin drives the active level; released, it is an input.
void driveReset(GpioState &pins, const ResetSignal &signal, bool asserted) {
    if (signal.openDrain) {
        setLevel(pins, signal.line, true);
        setOutput(pins, signal.line.pin, asserted);
    } else {
        setLevel(pins, signal.line, asserted);
    }
    if (signal.enable) setLevel(pins, *signal.enable, asserted);
}

void applyLine(GpioState &pins, const std::optional<ResetSignal> &signal, bool asserted, const ProbeLayout &layout,
               const char *name) {
    if (signal) {
        driveReset(pins, *signal, asserted);
    } else if (asserted) {
        throw EModelError("The probe " + layout.name + " has no " + name + " line (layout " + layout.file + ").");
    }
}

}  // namespace

GpioState pinsInUse(const ProbeLayout &layout) {
    GpioState pins{layout.low, layout.high};
    pins.low.value = static_cast<std::uint8_t>((pins.low.value & ~jtagLowOutputs) | tmsPin.mask());
    return pins;
}

GpioState pinsWithBuffersOff(const ProbeLayout &layout) {
    GpioState pins = pinsInUse(layout);
    for (const GpioLevel &enable : layout.enables) setLevel(pins, enable, false);
    return pins;
}

GpioState withResetLines(GpioState pins, const ProbeLayout &layout, bool trst, bool srst) {
    applyLine(pins, layout.trst, trst, layout, "nTRST");
    applyLine(pins, layout.srst, srst, layout, "nSRST");
    return pins;
}

void appendPins(std::vector<std::uint8_t> &out, const GpioState &pins, FtdiChip chip, bool tms, bool tdi) {
    std::uint8_t low = static_cast<std::uint8_t>(pins.low.value & ~jtagLowOutputs);
    if (tms) low |= tmsPin.mask();
    if (tdi) low |= tdiPin.mask();
    out.insert(out.end(), {mpsse::setLowByte, low, pins.low.direction});
    if (chipInfo(chip).highByteMask != 0)
        out.insert(out.end(), {mpsse::setHighByte, pins.high.value, pins.high.direction});
}

void appendDivisor(std::vector<std::uint8_t> &out, std::uint16_t divisor) {
    out.insert(out.end(), {mpsse::setClockDivisor, static_cast<std::uint8_t>(divisor & 0xFF),
                           static_cast<std::uint8_t>(divisor >> 8)});
}

std::vector<std::uint8_t> setupCommands(const ProbeLayout &layout, std::uint16_t divisor) {
    std::vector<std::uint8_t> out{mpsse::loopbackOff};
    if (chipInfo(layout.chip).highSpeed)
        out.insert(out.end(), {mpsse::divideBy5Off, mpsse::adaptiveOff, mpsse::threePhaseOff});
    appendDivisor(out, divisor);
    appendPins(out, pinsWithBuffersOff(layout), layout.chip, true, false);
    if (!layout.enables.empty()) appendPins(out, pinsInUse(layout), layout.chip, true, false);
    return out;
}

std::vector<std::uint8_t> shutdownCommands(const ProbeLayout &layout) {
    std::vector<std::uint8_t> out;
    GpioState pins = pinsWithBuffersOff(layout);
    if (layout.led) setLevel(pins, *layout.led, false);
    appendPins(out, pins, layout.chip, true, false);
    return out;
}

}  // namespace vantrel
