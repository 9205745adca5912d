// SPDX-License-Identifier: GPL-3.0-or-later
// One simulated adapter: the JTAG firmware's request protocol over a chain of simulated chips.
#pragma once

#include <cstdint>
#include <vector>

#include "board.h"
#include "faults.h"
#include "jtag_chain.h"

namespace vantrel::sim {

// Request codes of the adapter firmware. Kept apart from the program's own copy in
// link/vantrel_jtag_interface.h on purpose: the simulator plays the firmware, written from the
// firmware's table, so a wrong code on the program's side fails the tests instead of being
// mirrored by the stand-in it talks to.
enum FuncCode : int {
    FUNC_READ_CHAIN = 1,
    FUNC_WRITE_CHAIN = 2,
    FUNC_TAP_STATE = 3,
    FUNC_GET_TAP_STATE = 4,
    FUNC_OPEN = 5,
    FUNC_CLOSE = 6,
    FUNC_SHIFTBITS = 7,
    FUNC_CHAINSIZE = 8,
    FUNC_EXECCHAIN = 9,
    FUNC_START_BOOTLOADER = 30,
    FUNC_TYPE = 254
};

// The firmware's shift buffer: written, shifted in place, read back.
constexpr int kAdapterBufferSize = 8192;
// TDI level the firmware holds while it only walks the TAP graph.
constexpr std::uint8_t kIdleTdi = 1;

class Adapter {
public:
    Adapter(Board &board, int firmwareType) : FirmwareType(firmwareType), Chain(board) {}

    // One control transfer; returns bytes transferred or a negative errno.
    int control(int requestType, int request, int value, unsigned char *bytes, int size);

    void powerUp();  // chain in Test-Logic-Reset, buffer cleared, no pending bit
    // Walks one TCK with the given TMS through every chip of the chain.
    void clockTms(bool tms);
    int tapState() const { return Chain.state(); }
    void addFault(const FaultRule &rule) { Faults.add(rule); }
    void clearFaults();

    int FirmwareType;
    JtagChain Chain;
    int Bus = 1;
    int DevNum = 0;
    bool Plugged = true;
    unsigned Generation = 0;  // changes on every plug and unplug
    FaultList Faults;
    CountdownFaults Countdown;

private:
    void execChain();
    int chainSize() const;

    std::vector<std::uint8_t> FBuffer = std::vector<std::uint8_t>(kAdapterBufferSize, 0);
    int FStored = 0;
    bool FPending = false;  // the last bit of a shift waits to be clocked with the next TMS
    std::uint8_t FPendingBit = 0;
    std::vector<std::uint8_t> FScratchIn, FScratchOut;
};

}  // namespace vantrel::sim
