// One simulated adapter: the JTAG firmware's request protocol over a chain of simulated chips.
#pragma once

#include <cstdint>
#include <vector>

#include "board.h"
#include "sim_chip.h"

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

enum class FaultKind { Error, Short, Readback };

struct FaultRule {
    FaultKind kind;
    int request;  // -1: any
    int value;    // -1: any
    int skip;
    int count;  // -1: unlimited
    int param;  // error code, missing bytes or reported state
};

class Adapter {
public:
    Adapter(Board &board, int firmwareType) : FirmwareType(firmwareType), FBoard(board) {}

    // One control transfer; returns bytes transferred or a negative errno.
    int control(int requestType, int request, int value, unsigned char *bytes, int size);

    void powerUp();  // chain in Test-Logic-Reset, buffer cleared, no pending bit
    // Walks one TCK with the given TMS through every chip of the chain.
    void clockTms(bool tms);
    int tapState() const { return FState; }
    void addFault(const FaultRule &rule) { FRules.push_back(rule); }
    void clearFaults();

    std::vector<SimChip *> Chain;  // index 0 nearest TDO; not owned
    int FirmwareType;
    int Bus = 1;
    int DevNum = 0;
    bool Plugged = true;
    unsigned Generation = 0;  // changes on every plug and unplug
    int TdoStuck = -1;
    int UnplugAfter = -1;    // requests still answered before the adapter unplugs itself
    int TdoStuckAfter = -1;  // requests still answered before TDO sticks at TdoStuckLevel
    int TdoStuckLevel = 1;

private:
    const FaultRule *hit(FaultKind kind, int request, int value);
    void enterState(int state);
    // Clocks bits (TDI at clock k in bits[k]) through the chain in a shift state; returns TDO per clock.
    void shiftBits(const std::vector<std::uint8_t> &tdi, std::vector<std::uint8_t> &tdo);
    void execChain();
    int chainSize() const;

    Board &FBoard;
    int FState = 1;
    std::vector<std::uint8_t> FBuffer = std::vector<std::uint8_t>(kAdapterBufferSize, 0);
    int FStored = 0;
    bool FPending = false;  // the last bit of a shift waits to be clocked with the next TMS
    std::uint8_t FPendingBit = 0;
    std::vector<FaultRule> FRules;
    std::vector<std::uint8_t> FScratchIn, FScratchOut, FConcat;
};

}  // namespace vantrel::sim
