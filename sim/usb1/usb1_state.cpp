// SPDX-License-Identifier: GPL-3.0-or-later
// Device records for the libusb-1.0 stand-in: which world device each stands for, and whether it
// is still there.
#include "usb1_state.h"

#include <algorithm>

#include "usb_descriptors.h"

namespace vantrel::sim::usb1 {

namespace {

constexpr int kStandardType = 0x00;
constexpr int kTypeMask = 0x60;
constexpr int kDeviceToHost = 0x80;
constexpr int kGetDescriptor = 0x06;
constexpr int kVendorClass = 0xFF;
constexpr int kOtherBcdDevice = 0x0100;
constexpr int kSelfPowered = 0xC0;

std::vector<std::uint8_t> otherDeviceDescriptor(const OtherDevice &o) {
    DeviceFields f;
    f.maxPacket0 = 8;
    f.vendor = o.vendor;
    f.product = o.product;
    f.bcdDevice = kOtherBcdDevice;
    return deviceDescriptor(f);
}

// Another device answers its descriptors and stalls the rest: nothing of it is simulated.
int otherControl(const libusb_device &dev, int requestType, int request, int value, std::uint8_t *data, int size) {
    if ((requestType & kTypeMask) != kStandardType || request != kGetDescriptor || !(requestType & kDeviceToHost))
        return LIBUSB_ERROR_PIPE;
    const int type = value >> 8;
    const std::vector<std::uint8_t> *bytes = type == kDescriptorDevice   ? &dev.device
                                             : type == kDescriptorConfig ? &dev.config
                                                                         : nullptr;
    if (!bytes) return LIBUSB_ERROR_PIPE;
    const int n = std::min(size, static_cast<int>(bytes->size()));
    std::copy_n(bytes->begin(), n, data);
    return n;
}

}  // namespace

State &state() {
    static State instance;
    return instance;
}

World &State::world() {
    return sim::world();
}

UsbProbe *State::probeOf(const libusb_device *dev) {
    if (!dev || dev->epoch != epoch_ || dev->probe < 0) return nullptr;
    auto &probes = world().usbProbes;
    if (dev->probe >= static_cast<int>(probes.size())) return nullptr;
    UsbProbe *p = probes[static_cast<size_t>(dev->probe)];
    return p->plugged && p->generation == dev->generation ? p : nullptr;
}

bool State::live(const libusb_device *dev) {
    if (!dev || dev->epoch != epoch_) return false;
    return dev->other >= 0 || probeOf(dev) != nullptr;
}

libusb_device *State::recordOfProbe(int probe) {
    const UsbProbe &p = *world().usbProbes[static_cast<size_t>(probe)];
    for (const auto &r : records_)
        if (r->epoch == epoch_ && r->probe == probe && r->generation == p.generation) return r.get();
    auto record = std::make_unique<libusb_device>();
    record->probe = probe;
    record->generation = p.generation;
    record->epoch = epoch_;
    record->bus = static_cast<std::uint8_t>(p.bus);
    record->address = static_cast<std::uint8_t>(p.devNum);
    record->device = p.deviceDescriptor();
    record->config = p.configDescriptor();
    records_.push_back(std::move(record));
    return records_.back().get();
}

libusb_device *State::recordOfOther(int other) {
    for (const auto &r : records_)
        if (r->epoch == epoch_ && r->other == other) return r.get();
    const OtherDevice &o = world().others[static_cast<size_t>(other)];
    auto record = std::make_unique<libusb_device>();
    record->other = other;
    record->epoch = epoch_;
    record->bus = static_cast<std::uint8_t>(o.bus);
    record->address = static_cast<std::uint8_t>(o.devnum);
    record->device = otherDeviceDescriptor(o);
    record->config = configDescriptor({{0, kVendorClass, 0, 0, 0, {}}}, kSelfPowered, 0);
    records_.push_back(std::move(record));
    return records_.back().get();
}

// The FTDI and CMSIS-DAP probes that are plugged in and the other devices, in bus and address
// order; the libusb 0.1 side's adapters are not on this bus.
std::vector<libusb_device *> State::liveDevices() {
    std::vector<libusb_device *> list;
    World &w = world();
    for (size_t i = 0; i < w.usbProbes.size(); ++i)
        if (w.usbProbes[i]->plugged) list.push_back(recordOfProbe(static_cast<int>(i)));
    for (size_t i = 0; i < w.others.size(); ++i) list.push_back(recordOfOther(static_cast<int>(i)));
    std::sort(list.begin(), list.end(), [](const libusb_device *a, const libusb_device *b) {
        return a->bus != b->bus ? a->bus < b->bus : a->address < b->address;
    });
    return list;
}

int State::control(libusb_device_handle *handle, int requestType, int request, int value, int index, std::uint8_t *data,
                   int size) {
    if (!handles.count(handle)) return LIBUSB_ERROR_INVALID_PARAM;
    if (UsbProbe *p = probeOf(handle->dev)) return p->control(requestType, request, value, index, data, size);
    if (live(handle->dev)) return otherControl(*handle->dev, requestType, request, value, data, size);
    return LIBUSB_ERROR_NO_DEVICE;
}

int State::endpointType(const libusb_device *dev, int endpoint) {
    const std::vector<std::uint8_t> &c = dev->config;
    for (size_t at = 0; at + 2 <= c.size() && c[at] >= 2; at += c[at])
        if (c[at + 1] == kDescriptorEndpoint && at + 4 <= c.size() && c[at + 2] == endpoint) return c[at + 3] & 0x03;
    return -1;
}

libusb_transfer_status statusOf(int result) {
    if (result >= 0) return LIBUSB_TRANSFER_COMPLETED;
    switch (result) {
        case LIBUSB_ERROR_NO_DEVICE:
            return LIBUSB_TRANSFER_NO_DEVICE;
        case LIBUSB_ERROR_PIPE:
            return LIBUSB_TRANSFER_STALL;
        case LIBUSB_ERROR_TIMEOUT:
            return LIBUSB_TRANSFER_TIMED_OUT;
        case LIBUSB_ERROR_OVERFLOW:
            return LIBUSB_TRANSFER_OVERFLOW;
        default:
            return LIBUSB_TRANSFER_ERROR;
    }
}

// The model hands libusb's codes on as they are.
static_assert(kUsbErrorIo == LIBUSB_ERROR_IO && kUsbErrorInvalidParam == LIBUSB_ERROR_INVALID_PARAM &&
              kUsbErrorNoDevice == LIBUSB_ERROR_NO_DEVICE && kUsbErrorNotFound == LIBUSB_ERROR_NOT_FOUND &&
              kUsbErrorTimeout == LIBUSB_ERROR_TIMEOUT && kUsbErrorOverflow == LIBUSB_ERROR_OVERFLOW &&
              kUsbErrorPipe == LIBUSB_ERROR_PIPE && kUsbErrorNotSupported == LIBUSB_ERROR_NOT_SUPPORTED);

}  // namespace vantrel::sim::usb1
