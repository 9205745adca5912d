// SPDX-License-Identifier: GPL-3.0-or-later
// One FTDI channel's MPSSE: the command processor of FTDI's AN_108, wired to a JTAG chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "ftdi_chip.h"
#include "jtag_chain.h"

namespace vantrel::sim {

// JTAG wiring of the low byte (ADBUS): TCK, TDI, TDO, TMS; GPIOL1 is what the wait commands watch.
constexpr std::uint8_t kPinTck = 0x01;
constexpr std::uint8_t kPinTdi = 0x02;
constexpr std::uint8_t kPinTdo = 0x04;
constexpr std::uint8_t kPinTms = 0x08;
constexpr std::uint8_t kPinGpiol1 = 0x20;

struct MpsseSettings {
    int divisor = 0;
    bool divideBy5 = true;  // H series power up with the 12 MHz compatible clock
    bool threePhase = false;
    bool adaptive = false;
    bool loopback = false;
    std::uint8_t driveZeroLow = 0, driveZeroHigh = 0;  // FT232H open-drain pins
};

class Mpsse {
public:
    // chain: what TCK, TDI, TMS and TDO are wired to; null for a channel with nothing on its pins.
    Mpsse(const FtdiChipInfo &chip, JtagChain *chain) : chip_(chip), chain_(chain) {}

    // Mode reset: every pin an input, the clock settings of power-up, no command waiting.
    void reset();
    // Bytes from the host: complete commands run at once, a partial one waits for its rest, and
    // a wait on GPIOL1 that is not met holds back everything after it.
    void write(const std::uint8_t *bytes, std::size_t n);
    void purgeCommands() { pending_.clear(); }
    // Bytes for the host, oldest first.
    std::deque<std::uint8_t> &output() { return out_; }
    const std::deque<std::uint8_t> &output() const { return out_; }

    std::uint8_t lowPins() const;
    std::uint8_t highPins() const;
    const MpsseSettings &settings() const { return settings_; }
    std::size_t waitingBytes() const { return pending_.size(); }
    // TCK periods driven onto the pin.
    long long clocks() const { return clocks_; }

private:
    std::size_t step(const std::uint8_t *cmd, std::size_t avail);
    std::size_t shiftCommand(const std::uint8_t *cmd, std::size_t avail);
    std::size_t clockCommand(const std::uint8_t *cmd, std::size_t avail);
    std::size_t extendedCommand(const std::uint8_t *cmd, std::size_t avail);
    void badCommand(std::uint8_t opcode);

    // The pins as the target and the engine see them (an input pin floats high).
    bool pinLevel(std::uint8_t pin) const;
    bool tdoLevel() const;
    bool gpiol1() const { return pinLevel(kPinGpiol1); }
    void setPin(std::uint8_t pin, bool level);
    // The low byte from 0x80: a change of TCK is an edge the chain sees.
    void setLow(std::uint8_t value, std::uint8_t direction);
    // TCK as the chain sees it: low while the engine does not drive it (pulled down on the board).
    bool tckLevel() const { return (lowDir_ & lowValue_ & kPinTck) != 0; }
    // Clocks `periods` TCK periods. outBits (one per period) go to TDI, tmsBits to TMS (null:
    // the pin keeps its level); with samples non-null, TDO is read once per period.
    // until >= 0: stop before a period once GPIOL1 is at that level.
    void clockPeriods(std::size_t periods, const std::vector<std::uint8_t> *outBits,
                      const std::vector<std::uint8_t> *tmsBits, std::uint8_t opcode, std::vector<std::uint8_t> *samples,
                      int until = -1);
    bool fastShift(std::size_t periods, const std::vector<std::uint8_t> *outBits,
                   const std::vector<std::uint8_t> *tmsBits, std::vector<std::uint8_t> *samples);
    void readBits(const std::vector<std::uint8_t> &samples, bool lsbFirst, bool bitMode);

    const FtdiChipInfo &chip_;
    JtagChain *chain_;
    MpsseSettings settings_;
    std::uint8_t lowValue_ = 0, lowDir_ = 0, highValue_ = 0, highDir_ = 0;
    std::uint8_t inShift_ = 0;  // the input shift register keeps older bits across commands
    std::vector<std::uint8_t> pending_;
    std::deque<std::uint8_t> out_;
    long long clocks_ = 0;
    std::vector<std::uint8_t> outBits_, tmsBits_, samples_, runTdo_;
};

}  // namespace vantrel::sim
