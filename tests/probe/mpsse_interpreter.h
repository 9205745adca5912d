// SPDX-License-Identifier: GPL-3.0-or-later
// A small MPSSE command interpreter written from FTDI's AN_108, driving one TAP controller with a
// data register, so that tests judge command streams by the clocks they make and not by bytes.
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "chain/tap_path.h"

namespace vantrel::test {

class MpsseInterpreter {
public:
    // One TCK cycle as the pins had it at the rising edge.
    struct Clock {
        bool tms;
        bool tdi;
        bool tdo;
        TTapState before;  // the controller's state during the cycle
    };

    // `highSpeed`: the chip knows the 60 MHz-only opcodes; an FT2232D answers them as bad commands.
    explicit MpsseInterpreter(bool highSpeed, std::vector<bool> dataRegister = {})
        : highSpeed_(highSpeed), register_(dataRegister.begin(), dataRegister.end()) {}

    TTapState state = TAP_STATE_RESET;
    std::uint8_t low = 0, lowDirection = 0, high = 0, highDirection = 0;
    std::uint16_t divisor = 0;
    std::vector<Clock> clocks;
    std::vector<std::uint8_t> reply;
    std::vector<std::uint8_t> rejected;                            // opcodes answered as bad commands
    int updates = 0;                                               // Update-DR entered
    std::vector<std::pair<std::uint8_t, std::uint8_t>> lowWrites;  // value and direction, in order

    std::vector<bool> dataRegister() const { return {register_.begin(), register_.end()}; }

    void run(std::span<const std::uint8_t> bytes) {
        std::size_t at = 0;
        auto next = [&]() -> std::uint8_t {
            if (at >= bytes.size()) throw std::runtime_error("command cut short");
            return bytes[at++];
        };
        while (at < bytes.size()) {
            const std::uint8_t op = next();
            switch (op) {
                case 0x19:
                case 0x39: {  // bytes out on -ve edge (and in on +ve), LSB first
                    const int n = length16(next);
                    for (int i = 0; i < n; ++i) {
                        const std::uint8_t out = next();
                        std::uint8_t in = 0;
                        for (int b = 0; b < 8; ++b)
                            if (clock(tmsPin(), ((out >> b) & 1) != 0)) in |= static_cast<std::uint8_t>(1u << b);
                        if (op == 0x39) reply.push_back(in);
                    }
                    break;
                }
                case 0x1B:
                case 0x3B: {  // bits: read bits enter at bit 7 and move down
                    const int n = next() + 1;
                    const std::uint8_t out = next();
                    std::uint8_t in = 0;
                    for (int b = 0; b < n; ++b) in = shiftIn(in, clock(tmsPin(), ((out >> b) & 1) != 0));
                    if (op == 0x3B) reply.push_back(in);
                    break;
                }
                case 0x4B:
                case 0x6B: {  // TMS bits 0..6, TDI from bit 7 held throughout
                    const int n = next() + 1;
                    const std::uint8_t data = next();
                    if (n > 7) throw std::runtime_error("TMS command longer than 7 clocks");
                    setTdi((data & 0x80) != 0);
                    std::uint8_t in = 0;
                    for (int b = 0; b < n; ++b) {
                        setTms(((data >> b) & 1) != 0);
                        in = shiftIn(in, clock(tmsPin(), tdiPin()));
                    }
                    if (op == 0x6B) reply.push_back(in);
                    break;
                }
                case 0x80:
                    low = next();
                    lowDirection = next();
                    lowWrites.emplace_back(low, lowDirection);
                    break;
                case 0x82:
                    high = next();
                    highDirection = next();
                    break;
                case 0x85:
                case 0x87:
                    break;
                case 0x86:
                    divisor = static_cast<std::uint16_t>(length16(next) - 1);
                    break;
                default:
                    if (!highSpeed_ || !highSpeedOnly(op, next)) {
                        rejected.push_back(op);
                        reply.push_back(0xFA);
                        reply.push_back(op);
                    }
            }
        }
    }

private:
    bool highSpeed_;
    std::deque<bool> register_;

    template <class Next>
    static int length16(Next &next) {
        const int lo = next();
        const int hi = next();
        return (lo | (hi << 8)) + 1;
    }
    static std::uint8_t shiftIn(std::uint8_t in, bool bit) {
        return static_cast<std::uint8_t>((in >> 1) | (bit ? 0x80 : 0));
    }
    bool tmsPin() const { return (low & 0x08) != 0; }
    bool tdiPin() const { return (low & 0x02) != 0; }
    void setTms(bool v) { low = static_cast<std::uint8_t>(v ? low | 0x08 : low & ~0x08); }
    void setTdi(bool v) { low = static_cast<std::uint8_t>(v ? low | 0x02 : low & ~0x02); }

    template <class Next>
    bool highSpeedOnly(std::uint8_t op, Next &next) {
        switch (op) {
            case 0x8A:
            case 0x8D:
            case 0x97:
                return true;
            case 0x8E: {
                const int n = next() + 1;
                for (int i = 0; i < n; ++i) clock(tmsPin(), tdiPin());
                return true;
            }
            case 0x8F: {
                const int n = length16(next) * 8;
                for (int i = 0; i < n; ++i) clock(tmsPin(), tdiPin());
                return true;
            }
            default:
                return false;
        }
    }

    // One cycle: TDO is what the register shows before the edge; in a shift state the register
    // moves one place towards TDO and takes TDI at the far end.
    bool clock(bool tms, bool tdi) {
        setTdi(tdi);
        bool tdo = false;
        if (isShiftState(state) && !register_.empty()) {
            tdo = register_.front();
            register_.pop_front();
            register_.push_back(tdi);
        }
        clocks.push_back({tms, tdi, tdo, state});
        state = tapNext(state, tms);
        if (state == TAP_STATE_UPDATE_DR) ++updates;
        return tdo;
    }
};

}  // namespace vantrel::test
