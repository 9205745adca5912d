// The libusb 0.1 records as Linux <usb.h> lays them out; declared here so the library needs no libusb headers.
#pragma once

#include <climits>
#include <cstdint>

namespace vantrel::sim {

// Linux libusb 0.1 sizes its path buffers with PATH_MAX.
constexpr int kUsbPathMax = PATH_MAX;

struct usb_device_descriptor {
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
} __attribute__((packed));

struct usb_config_descriptor;
struct usb_bus;

struct usb_device {
    usb_device *next, *prev;
    char filename[kUsbPathMax + 1];
    usb_bus *bus;
    usb_device_descriptor descriptor;
    usb_config_descriptor *config;
    void *dev;
    std::uint8_t devnum;
    unsigned char num_children;
    usb_device **children;
};

struct usb_bus {
    usb_bus *next, *prev;
    char dirname[kUsbPathMax + 1];
    usb_device *devices;
    std::uint32_t location;
    usb_device *root_dev;
};

// Opaque to callers; the fields mirror the library's own handle for familiarity only.
struct usb_dev_handle {
    int fd;
    usb_bus *bus;
    usb_device *device;
    int config;
    int interface;
    int altsetting;
    void *impl_info;
};

}  // namespace vantrel::sim
