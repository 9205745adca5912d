// SPDX-License-Identifier: GPL-3.0-or-later
// TJTAGInterface for the Vantrel adapter: every operation is one or two USB vendor control requests.
#pragma once

#include <cstdint>

#include "link/libusb_records.h"
#include "model/jtag_interface.h"

namespace vantrel {

// The adapter firmware's requests.
inline constexpr int FUNC_READ_CHAIN = 1;
inline constexpr int FUNC_WRITE_CHAIN = 2;
inline constexpr int FUNC_TAP_STATE = 3;
inline constexpr int FUNC_GET_TAP_STATE = 4;
inline constexpr int FUNC_OPEN = 5;
inline constexpr int FUNC_CLOSE = 6;
inline constexpr int FUNC_SHIFTBITS = 7;
inline constexpr int FUNC_CHAINSIZE = 8;
inline constexpr int FUNC_EXECCHAIN = 9;
inline constexpr int FUNC_START_BOOTLOADER = 30;
inline constexpr int FUNC_TYPE = 254;

// Vendor request type, device to host and host to device.
inline constexpr int usbRequestIn = 0xC0;
inline constexpr int usbRequestOut = 0x40;
inline constexpr int usbRequestTimeout = 5000;  // milliseconds

class TVantrelJTAGInterface : public TJTAGInterface {
public:
    // The adapter stays closed until Open.
    explicit TVantrelJTAGInterface(PUSBDevice devHandle) : FDev(devHandle) {}
    ~TVantrelJTAGInterface() override;
    TVantrelJTAGInterface(const TVantrelJTAGInterface &) = delete;
    TVantrelJTAGInterface &operator=(const TVantrelJTAGInterface &) = delete;

    void Open() override;
    void Close() override;
    bool SetTapState(TTapState newState) override;
    bool ShiftInData(std::uint8_t *data, std::int32_t length) override;
    // -1 while closed or when the adapter does not deliver both bytes.
    std::int32_t GetChainSize() override;
    bool ShiftOutData(std::uint8_t *data, std::int32_t length) override;

    PUSBDevice Device() const { return FDev; }
    bool IsOpen() const { return FDeviceHandle != nullptr; }
    TTapState TapState() const { return FTapState; }

private:
    int request(int requestType, int code, int value, void *data, int size);

    PUSBDevHandle FDeviceHandle = nullptr;
    PUSBDevice FDev;  // not owned: the library's record of the adapter
    TTapState FTapState = TAP_STATE_UNKNOWN;
};

}  // namespace vantrel
