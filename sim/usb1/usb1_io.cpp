// SPDX-License-Identifier: GPL-3.0-or-later
// libusb-1.0 synchronous I/O and device setup: control and bulk transfers, string descriptors,
// configuration, interfaces and kernel drivers.
#include <algorithm>
#include <thread>

#include "usb1_export.h"
#include "usb1_state.h"

using vantrel::sim::UsbProbe;
using vantrel::sim::usb1::State;
using vantrel::sim::usb1::state;

namespace {

constexpr int kInterfaceCountOther = 1;

int interfaceCount(libusb_device_handle *handle) {
    if (UsbProbe *p = state().probeOf(handle->dev)) return p->interfaceCount();
    return state().live(handle->dev) ? kInterfaceCountOther : 0;
}

// Checks a handle under the lock: LIBUSB_SUCCESS, or why it cannot be used.
int usable(libusb_device_handle *handle) {
    if (!state().handles.count(handle)) return LIBUSB_ERROR_INVALID_PARAM;
    return state().live(handle->dev) ? LIBUSB_SUCCESS : LIBUSB_ERROR_NO_DEVICE;
}

// A bulk or interrupt transfer on an endpoint of that type. An IN transfer to a probe with nothing
// to send is answered after the probe's wait (an FTDI chip's status-only packet when its latency
// timer runs out, a CMSIS-DAP probe's timeout), or in a timeout when that comes first.
int transfer(libusb_device_handle *dev_handle, int type, unsigned char endpoint, unsigned char *data, int length,
             int *actual_length, unsigned int timeout) {
    if (actual_length) *actual_length = 0;
    if (length < 0 || (length > 0 && !data)) return LIBUSB_ERROR_INVALID_PARAM;
    std::unique_lock<std::mutex> guard(state().lock);
    if (const int r = usable(dev_handle); r != LIBUSB_SUCCESS) return r;
    UsbProbe *probe = state().probeOf(dev_handle->dev);
    if (!probe) return LIBUSB_ERROR_NOT_FOUND;  // the other devices have no such endpoints
    const int declared = State::endpointType(dev_handle->dev, endpoint);
    if (declared >= 0 && declared != type) return LIBUSB_ERROR_NOT_FOUND;
    const bool in = (endpoint & LIBUSB_ENDPOINT_IN) != 0;
    if (in && probe->waiting(endpoint) == 0) {
        const unsigned wait = static_cast<unsigned>(probe->idleWaitMs(endpoint));
        const bool timesOut = timeout != 0 && timeout < wait;
        guard.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(timesOut ? timeout : wait));
        guard.lock();
        if (timesOut) return LIBUSB_ERROR_TIMEOUT;
        probe = state().probeOf(dev_handle->dev);
        if (!probe) return LIBUSB_ERROR_NO_DEVICE;
    }
    const int r = in ? probe->transferIn(endpoint, data, length, nullptr) : probe->transferOut(endpoint, data, length);
    // An answer may be what an asynchronous IN transfer waits for.
    if (!in) state().wake.notify_all();
    if (r < 0) return r;
    if (actual_length) *actual_length = r;
    return LIBUSB_SUCCESS;
}

}  // namespace

USB1_API int LIBUSB_CALL libusb_control_transfer(libusb_device_handle *dev_handle, uint8_t request_type,
                                                 uint8_t bRequest, uint16_t wValue, uint16_t wIndex,
                                                 unsigned char *data, uint16_t wLength, unsigned int) {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().control(dev_handle, request_type, bRequest, wValue, wIndex, data, wLength);
}

USB1_API int LIBUSB_CALL libusb_bulk_transfer(libusb_device_handle *dev_handle, unsigned char endpoint,
                                              unsigned char *data, int length, int *actual_length,
                                              unsigned int timeout) {
    return transfer(dev_handle, LIBUSB_TRANSFER_TYPE_BULK, endpoint, data, length, actual_length, timeout);
}

USB1_API int LIBUSB_CALL libusb_interrupt_transfer(libusb_device_handle *dev_handle, unsigned char endpoint,
                                                   unsigned char *data, int length, int *actual_length,
                                                   unsigned int timeout) {
    return transfer(dev_handle, LIBUSB_TRANSFER_TYPE_INTERRUPT, endpoint, data, length, actual_length, timeout);
}

// Language 0's first ID, then the string in that language, each character outside ASCII as '?'.
USB1_API int LIBUSB_CALL libusb_get_string_descriptor_ascii(libusb_device_handle *dev_handle, uint8_t desc_index,
                                                            unsigned char *data, int length) {
    if (desc_index == 0 || !data || length <= 0) return LIBUSB_ERROR_INVALID_PARAM;
    constexpr int kGetDescriptor = 0x06;
    constexpr int kStringType = LIBUSB_DT_STRING << 8;
    unsigned char buffer[255];
    std::lock_guard<std::mutex> guard(state().lock);
    int r = state().control(dev_handle, LIBUSB_ENDPOINT_IN, kGetDescriptor, kStringType, 0, buffer, sizeof buffer);
    if (r < 0) return r;
    if (r < 4) return LIBUSB_ERROR_IO;
    const int language = buffer[2] | buffer[3] << 8;
    r = state().control(dev_handle, LIBUSB_ENDPOINT_IN, kGetDescriptor, kStringType | desc_index, language, buffer,
                        sizeof buffer);
    if (r < 0) return r;
    if (r < 2 || buffer[1] != LIBUSB_DT_STRING || buffer[0] > r) return LIBUSB_ERROR_IO;
    int n = 0;
    for (int at = 2; at + 1 < buffer[0] && n < length - 1; at += 2)
        data[n++] = (buffer[at] & 0x80) || buffer[at + 1] ? '?' : buffer[at];
    data[n] = 0;
    return n;
}

USB1_API int LIBUSB_CALL libusb_get_configuration(libusb_device_handle *dev_handle, int *config) {
    std::lock_guard<std::mutex> guard(state().lock);
    const int r = usable(dev_handle);
    if (r == LIBUSB_SUCCESS && config) *config = 1;
    return r;
}

USB1_API int LIBUSB_CALL libusb_set_configuration(libusb_device_handle *dev_handle, int configuration) {
    std::lock_guard<std::mutex> guard(state().lock);
    const int r = usable(dev_handle);
    if (r != LIBUSB_SUCCESS) return r;
    return configuration == 1 || configuration == -1 || configuration == 0 ? LIBUSB_SUCCESS : LIBUSB_ERROR_NOT_FOUND;
}

USB1_API int LIBUSB_CALL libusb_claim_interface(libusb_device_handle *dev_handle, int interface_number) {
    std::lock_guard<std::mutex> guard(state().lock);
    const int r = usable(dev_handle);
    if (r != LIBUSB_SUCCESS) return r;
    if (interface_number < 0 || interface_number >= interfaceCount(dev_handle)) return LIBUSB_ERROR_NOT_FOUND;
    dev_handle->claimed.insert(interface_number);
    return LIBUSB_SUCCESS;
}

USB1_API int LIBUSB_CALL libusb_release_interface(libusb_device_handle *dev_handle, int interface_number) {
    std::lock_guard<std::mutex> guard(state().lock);
    const int r = usable(dev_handle);
    if (r != LIBUSB_SUCCESS) return r;
    return dev_handle->claimed.erase(interface_number) ? LIBUSB_SUCCESS : LIBUSB_ERROR_NOT_FOUND;
}

USB1_API int LIBUSB_CALL libusb_set_interface_alt_setting(libusb_device_handle *dev_handle, int interface_number,
                                                          int alternate_setting) {
    std::lock_guard<std::mutex> guard(state().lock);
    const int r = usable(dev_handle);
    if (r != LIBUSB_SUCCESS) return r;
    if (!dev_handle->claimed.count(interface_number)) return LIBUSB_ERROR_NOT_FOUND;
    return alternate_setting == 0 ? LIBUSB_SUCCESS : LIBUSB_ERROR_NOT_FOUND;
}

USB1_API int LIBUSB_CALL libusb_clear_halt(libusb_device_handle *dev_handle, unsigned char) {
    std::lock_guard<std::mutex> guard(state().lock);
    return usable(dev_handle);
}

// A bus reset puts the chip's channels back to their reset state; the board behind keeps power.
USB1_API int LIBUSB_CALL libusb_reset_device(libusb_device_handle *dev_handle) {
    std::lock_guard<std::mutex> guard(state().lock);
    const int r = usable(dev_handle);
    if (r != LIBUSB_SUCCESS) return r;
    if (UsbProbe *p = state().probeOf(dev_handle->dev)) p->busReset();
    return LIBUSB_SUCCESS;
}

// No kernel driver holds a simulated device; detaching one succeeds all the same.
USB1_API int LIBUSB_CALL libusb_kernel_driver_active(libusb_device_handle *dev_handle, int) {
    std::lock_guard<std::mutex> guard(state().lock);
    const int r = usable(dev_handle);
    return r != LIBUSB_SUCCESS ? r : 0;
}

USB1_API int LIBUSB_CALL libusb_detach_kernel_driver(libusb_device_handle *dev_handle, int) {
    std::lock_guard<std::mutex> guard(state().lock);
    return usable(dev_handle);
}

USB1_API int LIBUSB_CALL libusb_attach_kernel_driver(libusb_device_handle *dev_handle, int) {
    std::lock_guard<std::mutex> guard(state().lock);
    return usable(dev_handle);
}

USB1_API int LIBUSB_CALL libusb_set_auto_detach_kernel_driver(libusb_device_handle *, int) {
    return LIBUSB_SUCCESS;
}
