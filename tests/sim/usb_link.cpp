// SPDX-License-Identifier: GPL-3.0-or-later
// Test helper: the program's view of the simulator, through usb_* calls only.
#include "usb_link.h"

#include <gtest/gtest.h>

namespace vantrel::sim::test {

constexpr int kToHost = 0xC0;
constexpr int kToDevice = 0x40;
constexpr int kTimeout = 5000;

std::vector<usb_device *> scanDevices(int vendor, int product) {
    usb_init();
    usb_find_busses();
    usb_find_devices();
    std::vector<usb_device *> found;
    for (usb_bus *bus = usb_get_busses(); bus; bus = bus->next)
        for (usb_device *dev = bus->devices; dev; dev = dev->next)
            if (dev->descriptor.idVendor == vendor && dev->descriptor.idProduct == product) found.push_back(dev);
    return found;
}

void loadScenario(const std::string &text) {
    ASSERT_EQ(vsim_load_scenario_text(text.c_str(), VANTREL_SOURCE_DATA_DIR), 0) << vsim_last_error();
}

UsbLink::UsbLink(int nth) {
    const auto devices = scanDevices();
    if (nth < static_cast<int>(devices.size())) FHandle = usb_open(devices[static_cast<size_t>(nth)]);
    if (FHandle) request(kToHost, kOpen, 0, nullptr, 0);
}

UsbLink::~UsbLink() {
    if (!FHandle) return;
    request(kToHost, kClose, 0, nullptr, 0);
    usb_close(FHandle);
}

int UsbLink::request(int type, int code, int value, std::uint8_t *data, int size) {
    return usb_control_msg(FHandle, type, code, value, 0, reinterpret_cast<char *>(data), size, kTimeout);
}

int UsbLink::tap(int state) {
    request(kToHost, kTap, state, nullptr, 0);
    std::uint8_t got = 0;
    const int r = request(kToHost, kGetTap, 0, &got, 1);
    return r == 1 ? got : r;
}

int UsbLink::shift(const std::vector<std::uint8_t> &bytes) {
    std::vector<std::uint8_t> copy = bytes;
    const int n = static_cast<int>(copy.size());
    const int written = request(kToDevice, kWrite, 0, copy.data(), n);
    if (written != n) return written < 0 ? written : -1000 - written;
    return request(kToDevice, kExec, 0, nullptr, 0);
}

std::vector<std::uint8_t> UsbLink::read(int n, int *result) {
    std::vector<std::uint8_t> bytes(static_cast<size_t>(n), 0xA5);
    const int r = request(kToHost, kRead, 0, bytes.data(), n);
    if (result) *result = r;
    return bytes;
}

}  // namespace vantrel::sim::test
