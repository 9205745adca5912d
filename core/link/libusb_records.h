// SPDX-License-Identifier: GPL-3.0-or-later
// The libusb 0.1 records the program walks, declared with the platform library's own layout.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>

namespace vantrel {

// Path buffers: the Windows library uses 512 bytes, the Linux one PATH_MAX + 1.
#ifdef _WIN32
inline constexpr std::size_t usbPathBufferSize = 512;
#else
inline constexpr std::size_t usbPathBufferSize = PATH_MAX + 1;
#endif

struct TUSBBus;
struct TUSBDevice;
// The open-device record belongs to the library; the program only passes the handle on.
struct TUSBDevHandle;

using PUSBBus = TUSBBus *;
using PUSBDevice = TUSBDevice *;
using PUSBDevHandle = TUSBDevHandle *;

#pragma pack(push, 1)
struct TUSBDeviceDescriptor {
    std::uint8_t bLength;
    std::uint8_t bDescriptorType;
    std::uint16_t bcdUSB;
    std::uint8_t bDeviceClass;
    std::uint8_t bDeviceSubClass;
    std::uint8_t bDeviceProtocol;
    std::uint8_t bMaxPacketSize0;
    std::uint16_t idVendor;
    std::uint16_t idProduct;
    std::uint16_t bcdDevice;
    std::uint8_t iManufacturer;
    std::uint8_t iProduct;
    std::uint8_t iSerialNumber;
    std::uint8_t bNumConfigurations;
};
#pragma pack(pop)

struct TUSBDevice {
    PUSBDevice next;
    PUSBDevice prev;
    char filename[usbPathBufferSize];
    PUSBBus bus;
    TUSBDeviceDescriptor descriptor;
    void *config;  // configuration descriptors: never read
    void *dev;
    std::uint8_t devnum;
    std::uint8_t num_children;
    PUSBDevice *children;
};

struct TUSBBus {
    PUSBBus next;
    PUSBBus prev;
    char dirname[usbPathBufferSize];
    PUSBDevice devices;
    std::uint32_t location;
    PUSBDevice root_dev;
};

}  // namespace vantrel
