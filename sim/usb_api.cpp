// SPDX-License-Identifier: GPL-3.0-or-later
// The libusb 0.1 C API as the simulator exports it; calls the program never makes fail politely.
#include <cerrno>

#include "usb_records.h"
#include "vsim_export.h"
#include "world.h"

using vantrel::sim::usb_bus;
using vantrel::sim::usb_dev_handle;
using UsbDevice = vantrel::sim::usb_device;
using vantrel::sim::world;

namespace {
struct usb_version_info {
    struct {
        int major, minor, micro, nano;
    } library, driver;
};
const usb_version_info kVersion{{0, 1, 12, 0}, {-1, -1, -1, -1}};
}  // namespace

VSIM_EXPORT void usb_init(void) {
    (void)world();
}
VSIM_EXPORT void usb_set_debug(int /*level*/) {}
VSIM_EXPORT int usb_find_busses(void) {
    return world().findBusses();
}
VSIM_EXPORT int usb_find_devices(void) {
    return world().findDevices();
}
VSIM_EXPORT usb_bus *usb_get_busses(void) {
    return world().busses();
}
VSIM_EXPORT usb_dev_handle *usb_open(UsbDevice *dev) {
    return world().open(dev);
}
VSIM_EXPORT int usb_close(usb_dev_handle *dev) {
    return world().close(dev);
}
VSIM_EXPORT int usb_control_msg(usb_dev_handle *dev, int requesttype, int request, int value, int index, char *bytes,
                                int size, int /*timeout*/) {
    return world().control(dev, requesttype, request, value, index, bytes, size);
}

// The adapter speaks only vendor control requests: strings, descriptors, bulk and interrupt
// transfers and interface calls are refused as a device without them would refuse them.
VSIM_EXPORT int usb_get_string(usb_dev_handle *, int, int, char *, size_t) {
    return -EPIPE;
}
VSIM_EXPORT int usb_get_string_simple(usb_dev_handle *, int, char *, size_t) {
    return -EPIPE;
}
VSIM_EXPORT int usb_get_descriptor_by_endpoint(usb_dev_handle *, int, unsigned char, unsigned char, void *, int) {
    return -EPIPE;
}
VSIM_EXPORT int usb_get_descriptor(usb_dev_handle *, unsigned char, unsigned char, void *, int) {
    return -EPIPE;
}
VSIM_EXPORT int usb_bulk_write(usb_dev_handle *, int, const char *, int, int) {
    return -EPIPE;
}
VSIM_EXPORT int usb_bulk_read(usb_dev_handle *, int, char *, int, int) {
    return -EPIPE;
}
VSIM_EXPORT int usb_interrupt_write(usb_dev_handle *, int, const char *, int, int) {
    return -EPIPE;
}
VSIM_EXPORT int usb_interrupt_read(usb_dev_handle *, int, char *, int, int) {
    return -EPIPE;
}
VSIM_EXPORT int usb_set_configuration(usb_dev_handle *, int) {
    return -EINVAL;
}
VSIM_EXPORT int usb_claim_interface(usb_dev_handle *, int) {
    return -EINVAL;
}
VSIM_EXPORT int usb_release_interface(usb_dev_handle *, int) {
    return -EINVAL;
}
VSIM_EXPORT int usb_set_altinterface(usb_dev_handle *, int) {
    return -EINVAL;
}
VSIM_EXPORT int usb_resetep(usb_dev_handle *, unsigned int) {
    return -EINVAL;
}
VSIM_EXPORT int usb_clear_halt(usb_dev_handle *, unsigned int) {
    return -EINVAL;
}
VSIM_EXPORT int usb_reset(usb_dev_handle *) {
    return -EINVAL;
}
VSIM_EXPORT char *usb_strerror(void) {
    static char text[] = "simulated adapter: request refused";
    return text;
}
VSIM_EXPORT UsbDevice *usb_device(usb_dev_handle *dev) {
    return dev ? dev->device : nullptr;
}
VSIM_EXPORT const usb_version_info *usb_get_version(void) {
    return &kVersion;
}
