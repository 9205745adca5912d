// SPDX-License-Identifier: GPL-3.0-or-later
// Test helper: drives the simulator through the libusb 0.1 API the way the program does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "usb_records.h"
#include "vantrel_usbsim.h"

extern "C" {
void usb_init(void);
int usb_find_busses(void);
int usb_find_devices(void);
vantrel::sim::usb_bus *usb_get_busses(void);
vantrel::sim::usb_dev_handle *usb_open(vantrel::sim::usb_device *dev);
int usb_close(vantrel::sim::usb_dev_handle *dev);
int usb_control_msg(vantrel::sim::usb_dev_handle *dev, int requesttype, int request, int value, int index, char *bytes,
                    int size, int timeout);
int usb_bulk_read(vantrel::sim::usb_dev_handle *dev, int ep, char *bytes, int size, int timeout);
}

namespace vantrel::sim::test {

enum : int {
    kRead = 1,
    kWrite = 2,
    kTap = 3,
    kGetTap = 4,
    kOpen = 5,
    kClose = 6,
    kChainSize = 8,
    kExec = 9,
    kType = 254
};
enum : int { kReset = 1, kIdle = 2, kShiftDr = 5, kUpdateDr = 9, kShiftIr = 12, kUpdateIr = 16 };

// Device records with the given IDs, in bus and device order, after a fresh scan.
std::vector<usb_device *> scanDevices(int vendor = VSIM_ADAPTER_VENDOR, int product = VSIM_ADAPTER_PRODUCT);

// Loads scenario text and fails the test (with the simulator's message) when it does not load.
void loadScenario(const std::string &text);

class UsbLink {
public:
    explicit UsbLink(int nth = 0);
    ~UsbLink();
    UsbLink(const UsbLink &) = delete;
    UsbLink &operator=(const UsbLink &) = delete;

    bool isOpen() const { return FHandle != nullptr; }
    int request(int type, int code, int value, std::uint8_t *data, int size);
    // FUNC_TAP_STATE then FUNC_GET_TAP_STATE: the state read back, or the failed result.
    int tap(int state);
    // FUNC_WRITE_CHAIN then FUNC_EXECCHAIN; returns the EXECCHAIN result or the short write's.
    int shift(const std::vector<std::uint8_t> &bytes);
    std::vector<std::uint8_t> read(int n, int *result = nullptr);
    // Loads the same instruction into every instruction register (byte order as the program sends).
    void loadIr(const std::vector<std::uint8_t> &bytes) {
        tap(kShiftIr);
        shift(bytes);
        tap(kShiftDr);
    }

private:
    usb_dev_handle *FHandle = nullptr;
};

}  // namespace vantrel::sim::test
