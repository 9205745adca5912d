// SPDX-License-Identifier: GPL-3.0-or-later
// The abstract JTAG adapter the device model drives, and the TAP controller states it names.
#pragma once

#include <cstdint>

namespace vantrel {

// The 16 IEEE 1149.1 TAP states plus "unknown"; the ordinal is sent to the adapter.
enum TTapState : std::uint8_t {
    TAP_STATE_UNKNOWN = 0,
    TAP_STATE_RESET = 1,
    TAP_STATE_IDLE = 2,
    TAP_STATE_SELECT_DR_SCAN = 3,
    TAP_STATE_CAPTURE_DR = 4,
    TAP_STATE_SHIFT_DR = 5,
    TAP_STATE_EXIT1_DR = 6,
    TAP_STATE_PAUSE_DR = 7,
    TAP_STATE_EXIT2_DR = 8,
    TAP_STATE_UPDATE_DR = 9,
    TAP_STATE_SELECT_IR_SCAN = 10,
    TAP_STATE_CAPTURE_IR = 11,
    TAP_STATE_SHIFT_IR = 12,
    TAP_STATE_EXIT1_IR = 13,
    TAP_STATE_PAUSE_IR = 14,
    TAP_STATE_EXIT2_IR = 15,
    TAP_STATE_UPDATE_IR = 16,
};

// Hardware failures are reported as false results, never as exceptions.
class TJTAGInterface {
public:
    virtual ~TJTAGInterface() = default;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool SetTapState(TTapState newState) = 0;
    virtual bool ShiftInData(std::uint8_t *data, std::int32_t length) = 0;
    virtual std::int32_t GetChainSize() = 0;
    virtual bool ShiftOutData(std::uint8_t *data, std::int32_t length) = 0;
};

}  // namespace vantrel
