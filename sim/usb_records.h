// SPDX-License-Identifier: GPL-3.0-or-later
// The simulator's names for the libusb 0.1 records. The records themselves are declared once, in
// link/libusb_records.h, for the program and for this library alike: the program walks exactly
// the memory the simulator fills, on every platform (512-byte path buffers on Windows).
#pragma once

#include "link/libusb_records.h"

namespace vantrel::sim {

using usb_device_descriptor = vantrel::TUSBDeviceDescriptor;
using usb_device = vantrel::TUSBDevice;
using usb_bus = vantrel::TUSBBus;

// The open-device record belongs to the library alone: callers only pass the pointer back.
struct usb_dev_handle {
    int fd;
    usb_bus *bus;
    usb_device *device;
    int config;
    int claimedInterface;  // not "interface": the Windows headers define that name as a macro
    int altsetting;
    void *impl_info;
};

}  // namespace vantrel::sim
