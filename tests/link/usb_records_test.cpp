// Our declarations of the libusb 0.1 records against the platform's own <usb.h>: every field the
// program reads must sit where the library puts it.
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

TEST(UsbRecords, BusFieldsSitWhereTheLibraryPutsThem) {
    EXPECT_EQ(offsetof(TUSBBus, next), offsetof(LibBus, next));
    EXPECT_EQ(offsetof(TUSBBus, prev), offsetof(LibBus, prev));
    EXPECT_EQ(offsetof(TUSBBus, dirname), offsetof(LibBus, dirname));
    EXPECT_EQ(sizeof(TUSBBus::dirname), sizeof(LibBus::dirname));
    EXPECT_EQ(offsetof(TUSBBus, devices), offsetof(LibBus, devices));
    EXPECT_EQ(offsetof(TUSBBus, location), offsetof(LibBus, location));
    EXPECT_EQ(offsetof(TUSBBus, root_dev), offsetof(LibBus, root_dev));
    EXPECT_EQ(sizeof(TUSBBus), sizeof(LibBus));
}

TEST(UsbRecords, DeviceFieldsSitWhereTheLibraryPutsThem) {
    EXPECT_EQ(offsetof(TUSBDevice, next), offsetof(LibDevice, next));
    EXPECT_EQ(offsetof(TUSBDevice, prev), offsetof(LibDevice, prev));
    EXPECT_EQ(offsetof(TUSBDevice, filename), offsetof(LibDevice, filename));
    EXPECT_EQ(sizeof(TUSBDevice::filename), sizeof(LibDevice::filename));
    EXPECT_EQ(offsetof(TUSBDevice, bus), offsetof(LibDevice, bus));
    EXPECT_EQ(offsetof(TUSBDevice, descriptor), offsetof(LibDevice, descriptor));
    EXPECT_EQ(offsetof(TUSBDevice, config), offsetof(LibDevice, config));
    EXPECT_EQ(offsetof(TUSBDevice, dev), offsetof(LibDevice, dev));
    EXPECT_EQ(offsetof(TUSBDevice, devnum), offsetof(LibDevice, devnum));
    EXPECT_EQ(offsetof(TUSBDevice, num_children), offsetof(LibDevice, num_children));
    EXPECT_EQ(offsetof(TUSBDevice, children), offsetof(LibDevice, children));
    EXPECT_EQ(sizeof(TUSBDevice), sizeof(LibDevice));
}

TEST(UsbRecords, DescriptorMatchesTheLibrary) {
    EXPECT_EQ(offsetof(TUSBDeviceDescriptor, bcdUSB), offsetof(LibDescriptor, bcdUSB));
    EXPECT_EQ(offsetof(TUSBDeviceDescriptor, bMaxPacketSize0), offsetof(LibDescriptor, bMaxPacketSize0));
    EXPECT_EQ(offsetof(TUSBDeviceDescriptor, idVendor), offsetof(LibDescriptor, idVendor));
    EXPECT_EQ(offsetof(TUSBDeviceDescriptor, idProduct), offsetof(LibDescriptor, idProduct));
    EXPECT_EQ(offsetof(TUSBDeviceDescriptor, bcdDevice), offsetof(LibDescriptor, bcdDevice));
    EXPECT_EQ(offsetof(TUSBDeviceDescriptor, bNumConfigurations), offsetof(LibDescriptor, bNumConfigurations));
    EXPECT_EQ(sizeof(TUSBDeviceDescriptor::idVendor), sizeof(LibDescriptor::idVendor));
    EXPECT_EQ(sizeof(TUSBDeviceDescriptor), sizeof(LibDescriptor));
}

}  // namespace
