// SPDX-License-Identifier: GPL-3.0-or-later
// Laying out device, configuration, interface, endpoint and string descriptors byte by byte.
#include "usb_descriptors.h"

#include <algorithm>

namespace vantrel::sim {

namespace {

constexpr std::uint8_t kDeviceLength = 18;
constexpr std::uint8_t kConfigLength = 9;
constexpr std::uint8_t kInterfaceLength = 9;
constexpr std::uint8_t kEndpointLength = 7;

void put16(std::vector<std::uint8_t> &bytes, int value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put8(std::vector<std::uint8_t> &bytes, int value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

}  // namespace

std::vector<std::uint8_t> deviceDescriptor(const DeviceFields &f) {
    std::vector<std::uint8_t> d;
    put8(d, kDeviceLength);
    put8(d, kDescriptorDevice);
    put16(d, f.bcdUsb);
    put8(d, f.deviceClass);
    put8(d, 0);  // subclass
    put8(d, 0);  // protocol
    put8(d, f.maxPacket0);
    put16(d, f.vendor);
    put16(d, f.product);
    put16(d, f.bcdDevice);
    put8(d, f.manufacturer);
    put8(d, f.productString);
    put8(d, f.serial);
    put8(d, 1);  // one configuration
    return d;
}

std::vector<std::uint8_t> configDescriptor(const std::vector<InterfaceFields> &interfaces, int attributes,
                                           int maxPowerMa) {
    std::vector<std::uint8_t> d;
    put8(d, kConfigLength);
    put8(d, kDescriptorConfig);
    put16(d, 0);  // total length, below
    put8(d, static_cast<int>(interfaces.size()));
    put8(d, 1);  // bConfigurationValue
    put8(d, 0);  // no string
    put8(d, attributes);
    put8(d, maxPowerMa / 2);
    for (const auto &i : interfaces) {
        put8(d, kInterfaceLength);
        put8(d, kDescriptorInterface);
        put8(d, i.number);
        put8(d, 0);  // alternate setting
        put8(d, static_cast<int>(i.endpoints.size()));
        put8(d, i.interfaceClass);
        put8(d, i.subClass);
        put8(d, i.protocol);
        put8(d, i.string);
        for (const auto &e : i.endpoints) {
            put8(d, kEndpointLength);
            put8(d, kDescriptorEndpoint);
            put8(d, e.address);
            put8(d, e.attributes);
            put16(d, e.maxPacket);
            put8(d, e.interval);
        }
    }
    d[2] = static_cast<std::uint8_t>(d.size() & 0xFF);
    d[3] = static_cast<std::uint8_t>(d.size() >> 8);
    return d;
}

std::vector<std::uint8_t> stringDescriptor(const std::string &text) {
    std::vector<std::uint8_t> d;
    const size_t chars = std::min<size_t>(text.size(), 126);  // bLength is one byte
    put8(d, static_cast<int>(2 + 2 * chars));
    put8(d, kDescriptorString);
    for (size_t i = 0; i < chars; ++i) put16(d, static_cast<unsigned char>(text[i]));
    return d;
}

std::vector<std::uint8_t> languageDescriptor() {
    std::vector<std::uint8_t> d{4, kDescriptorString};
    put16(d, kLanguageEnglishUs);
    return d;
}

}  // namespace vantrel::sim
