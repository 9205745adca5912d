// SPDX-License-Identifier: GPL-3.0-or-later
// libusb-1.0 contexts, device lists, descriptors, bus positions, and opening and closing devices.
#include <algorithm>
#include <cstring>

#include "usb1_config.h"
#include "usb1_export.h"
#include "usb1_state.h"

using vantrel::sim::usb1::State;
using vantrel::sim::usb1::state;

namespace {

int fillDeviceDescriptor(const std::vector<std::uint8_t> &d, libusb_device_descriptor *out) {
    if (d.size() < LIBUSB_DT_DEVICE_SIZE) return LIBUSB_ERROR_IO;
    auto word = [&](size_t at) { return static_cast<std::uint16_t>(d[at] | d[at + 1] << 8); };
    out->bLength = d[0];
    out->bDescriptorType = d[1];
    out->bcdUSB = word(2);
    out->bDeviceClass = d[4];
    out->bDeviceSubClass = d[5];
    out->bDeviceProtocol = d[6];
    out->bMaxPacketSize0 = d[7];
    out->idVendor = word(8);
    out->idProduct = word(10);
    out->bcdDevice = word(12);
    out->iManufacturer = d[14];
    out->iProduct = d[15];
    out->iSerialNumber = d[16];
    out->bNumConfigurations = d[17];
    return LIBUSB_SUCCESS;
}

}  // namespace

USB1_API int LIBUSB_CALL libusb_init(libusb_context **ctx) {
    std::lock_guard<std::mutex> guard(state().lock);
    (void)state().world();
    if (ctx) *ctx = new libusb_context;
    return LIBUSB_SUCCESS;
}

USB1_API void LIBUSB_CALL libusb_exit(libusb_context *ctx) {
    delete ctx;  // the default context (null) is no object
}

USB1_API ssize_t LIBUSB_CALL libusb_get_device_list(libusb_context *, libusb_device ***list) {
    if (!list) return LIBUSB_ERROR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(state().lock);
    const auto devices = state().liveDevices();
    auto *array = new libusb_device *[devices.size() + 1];
    for (size_t i = 0; i < devices.size(); ++i) {
        array[i] = devices[i];
        ++devices[i]->refs;
    }
    array[devices.size()] = nullptr;
    *list = array;
    return static_cast<ssize_t>(devices.size());
}

USB1_API void LIBUSB_CALL libusb_free_device_list(libusb_device **list, int unref_devices) {
    if (!list) return;
    if (unref_devices) {
        std::lock_guard<std::mutex> guard(state().lock);
        for (libusb_device **d = list; *d; ++d) --(*d)->refs;
    }
    delete[] list;
}

USB1_API libusb_device *LIBUSB_CALL libusb_ref_device(libusb_device *dev) {
    std::lock_guard<std::mutex> guard(state().lock);
    if (dev) ++dev->refs;
    return dev;
}

// Records live as long as the process, so a last unref frees nothing.
USB1_API void LIBUSB_CALL libusb_unref_device(libusb_device *dev) {
    std::lock_guard<std::mutex> guard(state().lock);
    if (dev && dev->refs > 0) --dev->refs;
}

USB1_API int LIBUSB_CALL libusb_get_device_descriptor(libusb_device *dev, libusb_device_descriptor *desc) {
    if (!dev || !desc) return LIBUSB_ERROR_INVALID_PARAM;
    return fillDeviceDescriptor(dev->device, desc);
}

USB1_API int LIBUSB_CALL libusb_get_config_descriptor(libusb_device *dev, uint8_t config_index,
                                                      libusb_config_descriptor **config) {
    if (!dev || !config) return LIBUSB_ERROR_INVALID_PARAM;
    if (config_index != 0) return LIBUSB_ERROR_NOT_FOUND;
    *config = vantrel::sim::usb1::parseConfig(dev->config);
    return *config ? LIBUSB_SUCCESS : LIBUSB_ERROR_IO;
}

USB1_API int LIBUSB_CALL libusb_get_active_config_descriptor(libusb_device *dev, libusb_config_descriptor **config) {
    return libusb_get_config_descriptor(dev, 0, config);
}

USB1_API int LIBUSB_CALL libusb_get_config_descriptor_by_value(libusb_device *dev, uint8_t bConfigurationValue,
                                                               libusb_config_descriptor **config) {
    if (bConfigurationValue != 1) return LIBUSB_ERROR_NOT_FOUND;
    return libusb_get_config_descriptor(dev, 0, config);
}

USB1_API void LIBUSB_CALL libusb_free_config_descriptor(libusb_config_descriptor *config) {
    if (config) vantrel::sim::usb1::freeConfig(config);
}

USB1_API uint8_t LIBUSB_CALL libusb_get_bus_number(libusb_device *dev) {
    return dev ? dev->bus : 0;
}

USB1_API uint8_t LIBUSB_CALL libusb_get_device_address(libusb_device *dev) {
    return dev ? dev->address : 0;
}

// Every simulated device hangs off its bus's root hub at the port numbered like its address.
USB1_API uint8_t LIBUSB_CALL libusb_get_port_number(libusb_device *dev) {
    return dev ? dev->address : 0;
}

USB1_API int LIBUSB_CALL libusb_get_port_numbers(libusb_device *dev, uint8_t *port_numbers, int port_numbers_len) {
    if (!dev || !port_numbers || port_numbers_len <= 0) return port_numbers_len <= 0 ? LIBUSB_ERROR_INVALID_PARAM : 0;
    port_numbers[0] = dev->address;
    return 1;
}

USB1_API int LIBUSB_CALL libusb_get_port_path(libusb_context *, libusb_device *dev, uint8_t *path,
                                              uint8_t path_length) {
    return libusb_get_port_numbers(dev, path, path_length);
}

USB1_API libusb_device *LIBUSB_CALL libusb_get_parent(libusb_device *) {
    return nullptr;
}

USB1_API int LIBUSB_CALL libusb_get_device_speed(libusb_device *dev) {
    std::lock_guard<std::mutex> guard(state().lock);
    const vantrel::sim::UsbProbe *p = state().probeOf(dev);
    if (!p) return dev && dev->other >= 0 ? LIBUSB_SPEED_FULL : LIBUSB_SPEED_UNKNOWN;
    return p->highSpeed() ? LIBUSB_SPEED_HIGH : LIBUSB_SPEED_FULL;
}

USB1_API int LIBUSB_CALL libusb_get_max_packet_size(libusb_device *dev, unsigned char endpoint) {
    libusb_config_descriptor *config = nullptr;
    if (libusb_get_config_descriptor(dev, 0, &config) != LIBUSB_SUCCESS) return LIBUSB_ERROR_OTHER;
    int size = LIBUSB_ERROR_NOT_FOUND;
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface_descriptor &s = config->interface[i].altsetting[0];
        for (int e = 0; e < s.bNumEndpoints; ++e)
            if (s.endpoint[e].bEndpointAddress == endpoint) size = s.endpoint[e].wMaxPacketSize;
    }
    libusb_free_config_descriptor(config);
    return size;
}

USB1_API int LIBUSB_CALL libusb_get_max_iso_packet_size(libusb_device *dev, unsigned char endpoint) {
    return libusb_get_max_packet_size(dev, endpoint);
}

USB1_API int LIBUSB_CALL libusb_open(libusb_device *dev, libusb_device_handle **dev_handle) {
    if (!dev || !dev_handle) return LIBUSB_ERROR_INVALID_PARAM;
    std::lock_guard<std::mutex> guard(state().lock);
    if (!state().live(dev)) return LIBUSB_ERROR_NO_DEVICE;
    auto *handle = new libusb_device_handle;
    handle->dev = dev;
    ++dev->refs;
    state().handles.insert(handle);
    *dev_handle = handle;
    return LIBUSB_SUCCESS;
}

USB1_API void LIBUSB_CALL libusb_close(libusb_device_handle *dev_handle) {
    std::lock_guard<std::mutex> guard(state().lock);
    if (!state().handles.erase(dev_handle)) return;
    --dev_handle->dev->refs;
    delete dev_handle;
}

USB1_API libusb_device *LIBUSB_CALL libusb_get_device(libusb_device_handle *dev_handle) {
    return dev_handle ? dev_handle->dev : nullptr;
}

USB1_API libusb_device_handle *LIBUSB_CALL libusb_open_device_with_vid_pid(libusb_context *ctx, uint16_t vendor_id,
                                                                           uint16_t product_id) {
    libusb_device **list = nullptr;
    if (libusb_get_device_list(ctx, &list) < 0) return nullptr;
    libusb_device_handle *handle = nullptr;
    for (libusb_device **d = list; *d && !handle; ++d) {
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(*d, &desc) == 0 && desc.idVendor == vendor_id &&
            desc.idProduct == product_id && libusb_open(*d, &handle) != 0)
            handle = nullptr;
    }
    libusb_free_device_list(list, 1);
    return handle;
}

USB1_API int LIBUSB_CALL libusb_wrap_sys_device(libusb_context *, intptr_t, libusb_device_handle **) {
    return LIBUSB_ERROR_NOT_SUPPORTED;
}
