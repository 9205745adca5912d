// The simulator's bus and device records against the platform's own libusb 0.1 header.
#include <gtest/gtest.h>
#include <usb.h>

#include <cstddef>

#include "usb_records.h"

namespace {

namespace sim = vantrel::sim;
using TheirBus = ::usb_bus;
using TheirDevice = struct usb_device;  // "struct": usb_device also names a function
using TheirDescriptor = ::usb_device_descriptor;

#define EXPECT_SAME_FIELD(ours, theirs, field)                                \
    EXPECT_EQ(offsetof(sim::ours, field), offsetof(theirs, field)) << #field; \
    EXPECT_EQ(sizeof(sim::ours::field), sizeof(theirs::field)) << #field

TEST(UsbRecordLayout, BusMatchesUsbH) {
    EXPECT_EQ(sizeof(sim::usb_bus), sizeof(struct usb_bus));
    EXPECT_SAME_FIELD(usb_bus, TheirBus, next);
    EXPECT_SAME_FIELD(usb_bus, TheirBus, prev);
    EXPECT_SAME_FIELD(usb_bus, TheirBus, dirname);
    EXPECT_SAME_FIELD(usb_bus, TheirBus, devices);
    EXPECT_SAME_FIELD(usb_bus, TheirBus, location);
    EXPECT_SAME_FIELD(usb_bus, TheirBus, root_dev);
}

TEST(UsbRecordLayout, DeviceMatchesUsbH) {
    EXPECT_EQ(sizeof(sim::usb_device), sizeof(struct usb_device));
    EXPECT_SAME_FIELD(usb_device, TheirDevice, next);
    EXPECT_SAME_FIELD(usb_device, TheirDevice, prev);
    EXPECT_SAME_FIELD(usb_device, TheirDevice, filename);
    EXPECT_SAME_FIELD(usb_device, TheirDevice, bus);
    EXPECT_SAME_FIELD(usb_device, TheirDevice, descriptor);
    EXPECT_SAME_FIELD(usb_device, TheirDevice, config);
    EXPECT_SAME_FIELD(usb_device, TheirDevice, dev);
    EXPECT_SAME_FIELD(usb_device, TheirDevice, devnum);
    EXPECT_SAME_FIELD(usb_device, TheirDevice, num_children);
    EXPECT_SAME_FIELD(usb_device, TheirDevice, children);
}

TEST(UsbRecordLayout, DescriptorMatchesUsbH) {
    EXPECT_EQ(sizeof(sim::usb_device_descriptor), sizeof(struct usb_device_descriptor));
    EXPECT_SAME_FIELD(usb_device_descriptor, TheirDescriptor, bcdUSB);
    EXPECT_SAME_FIELD(usb_device_descriptor, TheirDescriptor, idVendor);
    EXPECT_SAME_FIELD(usb_device_descriptor, TheirDescriptor, idProduct);
    EXPECT_SAME_FIELD(usb_device_descriptor, TheirDescriptor, bcdDevice);
    EXPECT_SAME_FIELD(usb_device_descriptor, TheirDescriptor, bNumConfigurations);
}

}  // namespace
