// SPDX-License-Identifier: GPL-3.0-or-later
// The chips behind one TAP port and the port's pins: every simulated probe clocks its chain here.
#pragma once

#include <cstdint>
#include <vector>

#include "board.h"
#include "sim_chip.h"
#include "tap_graph.h"

namespace vantrel::sim {

// IEEE 1149.1 timing: on a rising TCK edge the controllers sample TMS and TDI (a register in
// Shift-xR takes TDI and passes its bit 0 on), on a falling edge TDO changes. A probe that
// samples TDO at an edge sees the level from before that edge.
class JtagChain {
public:
    explicit JtagChain(Board &board) : board_(board) {}

    std::vector<SimChip *> chips;  // index 0 nearest TDO; not owned
    int tdoStuck = -1;             // fault: TDO held at 0 or 1

    // Power-up and plugging in: every controller in Test-Logic-Reset, TDO released.
    void powerUp();
    int state() const { return state_; }
    void risingEdge(bool tms, bool tdi);
    void fallingEdge();
    // The TDO pin: the stuck level, else the driven bit, else high (released, pulled up). A chain
    // without chips is a wire from TDI.
    bool tdo(bool tdi) const;
    // One TCK period: TDO as sampled before the rising edge, then both edges.
    bool clock(bool tms, bool tdi);
    // tdi.size() periods with TMS low, tdo[k] sampled before rising edge k: the same as that many
    // clock() calls, but a run in Shift-xR moves each register once instead of once per bit.
    void shiftRun(const std::vector<std::uint8_t> &tdi, std::vector<std::uint8_t> &tdo);
    // Bits of the path the present state selects (instruction registers in the IR column).
    std::size_t selectedLength() const;
    // Rising edges so far.
    long long clocks() const { return clocks_; }

private:
    void enterState(int state);
    void shiftRegisters(std::vector<std::uint8_t> &bits);

    Board &board_;
    int state_ = kTapReset;
    bool tdoDriven_ = false;
    std::uint8_t tdoBit_ = 1;
    long long clocks_ = 0;
    std::vector<std::uint8_t> bit_, concat_;
};

bool isShiftState(int state);

}  // namespace vantrel::sim
