// SPDX-License-Identifier: GPL-3.0-or-later
// The one declaration of the libusb 0.1 records (used by the binding and the simulator) against
// the platform's own <usb.h>: every field must sit where the library puts it, with its size.
#include <gtest/gtest.h>
#include <usb.h>

#include <cstddef>

#include "link/libusb_records.h"

namespace {

using namespace vantrel;
// usb_device is also a function of the library's API; name the record explicitly.
using LibBus = struct ::usb_bus;
using LibDevice = struct ::usb_device;
using LibDescriptor = struct ::usb_device_descriptor;

// Same offset and same size as the library's field.
#define EXPECT_SAME_FIELD(ours, theirs, field)                           \
    EXPECT_EQ(offsetof(ours, field), offsetof(theirs, field)) << #field; \
    EXPECT_EQ(sizeof(ours::field), sizeof(theirs::field)) << #field

TEST(UsbRecords, BusFieldsSitWhereTheLibraryPutsThem) {
    EXPECT_SAME_FIELD(TUSBBus, LibBus, next);
    EXPECT_SAME_FIELD(TUSBBus, LibBus, prev);
    EXPECT_SAME_FIELD(TUSBBus, LibBus, dirname);
    EXPECT_SAME_FIELD(TUSBBus, LibBus, devices);
    EXPECT_SAME_FIELD(TUSBBus, LibBus, location);
    EXPECT_SAME_FIELD(TUSBBus, LibBus, root_dev);
    EXPECT_EQ(sizeof(TUSBBus), sizeof(LibBus));
}

TEST(UsbRecords, DeviceFieldsSitWhereTheLibraryPutsThem) {
    EXPECT_SAME_FIELD(TUSBDevice, LibDevice, next);
    EXPECT_SAME_FIELD(TUSBDevice, LibDevice, prev);
    EXPECT_SAME_FIELD(TUSBDevice, LibDevice, filename);
    EXPECT_SAME_FIELD(TUSBDevice, LibDevice, bus);
    EXPECT_SAME_FIELD(TUSBDevice, LibDevice, descriptor);
    EXPECT_SAME_FIELD(TUSBDevice, LibDevice, config);
    EXPECT_SAME_FIELD(TUSBDevice, LibDevice, dev);
    EXPECT_SAME_FIELD(TUSBDevice, LibDevice, devnum);
    EXPECT_SAME_FIELD(TUSBDevice, LibDevice, num_children);
    EXPECT_SAME_FIELD(TUSBDevice, LibDevice, children);
    EXPECT_EQ(sizeof(TUSBDevice), sizeof(LibDevice));
}

TEST(UsbRecords, DescriptorMatchesTheLibrary) {
    EXPECT_SAME_FIELD(TUSBDeviceDescriptor, LibDescriptor, bcdUSB);
    EXPECT_SAME_FIELD(TUSBDeviceDescriptor, LibDescriptor, bMaxPacketSize0);
    EXPECT_SAME_FIELD(TUSBDeviceDescriptor, LibDescriptor, idVendor);
    EXPECT_SAME_FIELD(TUSBDeviceDescriptor, LibDescriptor, idProduct);
    EXPECT_SAME_FIELD(TUSBDeviceDescriptor, LibDescriptor, bcdDevice);
    EXPECT_SAME_FIELD(TUSBDeviceDescriptor, LibDescriptor, bNumConfigurations);
    EXPECT_EQ(sizeof(TUSBDeviceDescriptor), sizeof(LibDescriptor));
}

}  // namespace
