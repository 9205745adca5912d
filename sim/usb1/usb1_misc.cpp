// SPDX-License-Identifier: GPL-3.0-or-later
// libusb-1.0's error texts, version, options and logging, and the calls no simulated device
// supports (hot-plug, streams, device memory, BOS descriptors), which fail politely.
#include <cstdarg>

#include "usb1_export.h"
#include "usb1_state.h"

namespace {

struct ErrorText {
    int code;
    const char *name;
    const char *text;
};

constexpr ErrorText kErrors[] = {
    {LIBUSB_SUCCESS, "LIBUSB_SUCCESS / LIBUSB_TRANSFER_COMPLETED", "Success"},
    {LIBUSB_ERROR_IO, "LIBUSB_ERROR_IO", "Input/Output Error"},
    {LIBUSB_ERROR_INVALID_PARAM, "LIBUSB_ERROR_INVALID_PARAM", "Invalid parameter"},
    {LIBUSB_ERROR_ACCESS, "LIBUSB_ERROR_ACCESS", "Access denied (insufficient permissions)"},
    {LIBUSB_ERROR_NO_DEVICE, "LIBUSB_ERROR_NO_DEVICE", "No such device (it may have been disconnected)"},
    {LIBUSB_ERROR_NOT_FOUND, "LIBUSB_ERROR_NOT_FOUND", "Entity not found"},
    {LIBUSB_ERROR_BUSY, "LIBUSB_ERROR_BUSY", "Resource busy"},
    {LIBUSB_ERROR_TIMEOUT, "LIBUSB_ERROR_TIMEOUT", "Operation timed out"},
    {LIBUSB_ERROR_OVERFLOW, "LIBUSB_ERROR_OVERFLOW", "Overflow"},
    {LIBUSB_ERROR_PIPE, "LIBUSB_ERROR_PIPE", "Pipe error"},
    {LIBUSB_ERROR_INTERRUPTED, "LIBUSB_ERROR_INTERRUPTED", "System call interrupted (perhaps due to signal)"},
    {LIBUSB_ERROR_NO_MEM, "LIBUSB_ERROR_NO_MEM", "Insufficient memory"},
    {LIBUSB_ERROR_NOT_SUPPORTED, "LIBUSB_ERROR_NOT_SUPPORTED",
     "Operation not supported or unimplemented on this platform"},
    {LIBUSB_ERROR_OTHER, "LIBUSB_ERROR_OTHER", "Other error"},
    // Transfer status codes share the name lookup.
    {LIBUSB_TRANSFER_ERROR, "LIBUSB_TRANSFER_ERROR", nullptr},
    {LIBUSB_TRANSFER_TIMED_OUT, "LIBUSB_TRANSFER_TIMED_OUT", nullptr},
    {LIBUSB_TRANSFER_CANCELLED, "LIBUSB_TRANSFER_CANCELLED", nullptr},
    {LIBUSB_TRANSFER_STALL, "LIBUSB_TRANSFER_STALL", nullptr},
    {LIBUSB_TRANSFER_NO_DEVICE, "LIBUSB_TRANSFER_NO_DEVICE", nullptr},
    {LIBUSB_TRANSFER_OVERFLOW, "LIBUSB_TRANSFER_OVERFLOW", nullptr},
};

// The release whose interface the stand-in offers (Debian 12's libusb-1.0-0).
const libusb_version kVersion{1, 0, 26, 0, "", "simulated devices"};

}  // namespace

USB1_API const char *LIBUSB_CALL libusb_error_name(int errcode) {
    for (const auto &e : kErrors)
        if (e.code == errcode) return e.name;
    return "**UNKNOWN**";
}

USB1_API const char *LIBUSB_CALL libusb_strerror(int errcode) {
    for (const auto &e : kErrors)
        if (e.code == errcode && e.text) return e.text;
    return "Unknown error";
}

USB1_API int LIBUSB_CALL libusb_setlocale(const char *) {
    return LIBUSB_SUCCESS;
}

USB1_API const libusb_version *LIBUSB_CALL libusb_get_version(void) {
    return &kVersion;
}

USB1_API int LIBUSB_CALL libusb_has_capability(uint32_t capability) {
    return capability == LIBUSB_CAP_HAS_CAPABILITY ? 1 : 0;
}

USB1_API void LIBUSB_CALL libusb_set_debug(libusb_context *, int) {}

USB1_API void LIBUSB_CALL libusb_set_log_cb(libusb_context *, libusb_log_cb, int) {}

USB1_API int LIBUSB_CALL libusb_set_option(libusb_context *, enum libusb_option option, ...) {
    switch (option) {
        case LIBUSB_OPTION_LOG_LEVEL:
        case LIBUSB_OPTION_NO_DEVICE_DISCOVERY:
            return LIBUSB_SUCCESS;
        default:
            return LIBUSB_ERROR_NOT_SUPPORTED;  // the Windows back-end choice among them
    }
}

USB1_API int LIBUSB_CALL libusb_hotplug_register_callback(libusb_context *, int, int, int, int, int,
                                                          libusb_hotplug_callback_fn, void *,
                                                          libusb_hotplug_callback_handle *) {
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

USB1_API void LIBUSB_CALL libusb_hotplug_deregister_callback(libusb_context *, libusb_hotplug_callback_handle) {}

USB1_API void *LIBUSB_CALL libusb_hotplug_get_user_data(libusb_context *, libusb_hotplug_callback_handle) {
    return nullptr;
}

USB1_API int LIBUSB_CALL libusb_alloc_streams(libusb_device_handle *, uint32_t, unsigned char *, int) {
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

USB1_API int LIBUSB_CALL libusb_free_streams(libusb_device_handle *, unsigned char *, int) {
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

USB1_API unsigned char *LIBUSB_CALL libusb_dev_mem_alloc(libusb_device_handle *, size_t) {
    return nullptr;
}

USB1_API int LIBUSB_CALL libusb_dev_mem_free(libusb_device_handle *, unsigned char *, size_t) {
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

USB1_API int LIBUSB_CALL libusb_get_bos_descriptor(libusb_device_handle *, libusb_bos_descriptor **) {
    return LIBUSB_ERROR_NOT_SUPPORTED;  // USB 2.0 devices without a BOS descriptor
}

USB1_API void LIBUSB_CALL libusb_free_bos_descriptor(libusb_bos_descriptor *) {}

USB1_API int LIBUSB_CALL libusb_get_usb_2_0_extension_descriptor(libusb_context *,
                                                                 libusb_bos_dev_capability_descriptor *,
                                                                 libusb_usb_2_0_extension_descriptor **) {
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

USB1_API void LIBUSB_CALL libusb_free_usb_2_0_extension_descriptor(libusb_usb_2_0_extension_descriptor *) {}

USB1_API int LIBUSB_CALL libusb_get_ss_usb_device_capability_descriptor(libusb_context *,
                                                                        libusb_bos_dev_capability_descriptor *,
                                                                        libusb_ss_usb_device_capability_descriptor **) {
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

USB1_API void LIBUSB_CALL
libusb_free_ss_usb_device_capability_descriptor(libusb_ss_usb_device_capability_descriptor *) {}

USB1_API int LIBUSB_CALL libusb_get_container_id_descriptor(libusb_context *, libusb_bos_dev_capability_descriptor *,
                                                            libusb_container_id_descriptor **) {
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

USB1_API void LIBUSB_CALL libusb_free_container_id_descriptor(libusb_container_id_descriptor *) {}

USB1_API int LIBUSB_CALL libusb_get_ss_endpoint_companion_descriptor(libusb_context *,
                                                                     const libusb_endpoint_descriptor *,
                                                                     libusb_ss_endpoint_companion_descriptor **) {
    return LIBUSB_ERROR_NOT_SUPPORTED;
}

USB1_API void LIBUSB_CALL libusb_free_ss_endpoint_companion_descriptor(libusb_ss_endpoint_companion_descriptor *) {}
