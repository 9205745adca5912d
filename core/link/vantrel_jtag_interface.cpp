// SPDX-License-Identifier: GPL-3.0-or-later
// The adapter request protocol over the libusb binding; failures come back as false, never raised.
#include "link/vantrel_jtag_interface.h"

#include "link/libusb_binding.h"

namespace vantrel {

TVantrelJTAGInterface::~TVantrelJTAGInterface() {
    Close();
}

int TVantrelJTAGInterface::request(int requestType, int code, int value, void *data, int size) {
    return usb_control_msg(FDeviceHandle, requestType, code, value, 0, static_cast<char *>(data), size,
                           usbRequestTimeout);
}

// A failed usb_open leaves the object closed, so a later Open tries again.
void TVantrelJTAGInterface::Open() {
    if (FDeviceHandle || !FDev) return;
    FDeviceHandle = usb_open(FDev);
    if (FDeviceHandle) request(usbRequestIn, FUNC_OPEN, 0, nullptr, 0);
}

void TVantrelJTAGInterface::Close() {
    if (!FDeviceHandle) return;
    request(usbRequestIn, FUNC_CLOSE, 0, nullptr, 0);
    usb_close(FDeviceHandle);
    FDeviceHandle = nullptr;
}

// The move request's own result is not examined: the state read back decides.
bool TVantrelJTAGInterface::SetTapState(TTapState newState) {
    if (!FDeviceHandle) return false;
    request(usbRequestIn, FUNC_TAP_STATE, newState, nullptr, 0);
    std::uint8_t reached = 0;
    if (request(usbRequestIn, FUNC_GET_TAP_STATE, 0, &reached, 1) != 1) {
        FTapState = TAP_STATE_UNKNOWN;
        return false;
    }
    FTapState = static_cast<TTapState>(reached);
    return FTapState == newState;
}

// The chain is clocked only when the adapter took every byte.
bool TVantrelJTAGInterface::ShiftInData(std::uint8_t *data, std::int32_t length) {
    if (!FDeviceHandle || length < 0) return false;
    if (request(usbRequestOut, FUNC_WRITE_CHAIN, 0, data, length) != length) return false;
    return request(usbRequestOut, FUNC_EXECCHAIN, 0, nullptr, 0) == 0;
}

std::int32_t TVantrelJTAGInterface::GetChainSize() {
    if (!FDeviceHandle) return -1;
    std::uint8_t size[2] = {0, 0};
    if (request(usbRequestIn, FUNC_CHAINSIZE, 0, size, 2) != 2) return -1;
    return size[0] | size[1] << 8;
}

bool TVantrelJTAGInterface::ShiftOutData(std::uint8_t *data, std::int32_t length) {
    if (!FDeviceHandle || length < 0) return false;
    return request(usbRequestIn, FUNC_READ_CHAIN, 0, data, length) == length;
}

}  // namespace vantrel
