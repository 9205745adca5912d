// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing a configuration descriptor into libusb-1.0's nested records (configuration, interfaces,
// alternate settings, endpoints); one allocation holds them all.
#include "usb1_config.h"

#include <map>
#include <memory>
#include <mutex>

namespace vantrel::sim::usb1 {

namespace {

constexpr std::uint8_t kConfigType = 2;
constexpr std::uint8_t kInterfaceType = 4;
constexpr std::uint8_t kEndpointType = 5;

struct ParsedConfig {
    libusb_config_descriptor config{};
    std::vector<libusb_interface> interfaces;
    std::vector<libusb_interface_descriptor> settings;
    std::vector<std::vector<libusb_endpoint_descriptor>> endpoints;  // per setting
};

std::mutex parsedLock;
std::map<const libusb_config_descriptor *, std::unique_ptr<ParsedConfig>> &parsed() {
    static std::map<const libusb_config_descriptor *, std::unique_ptr<ParsedConfig>> all;
    return all;
}

std::uint16_t word(const std::uint8_t *p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

libusb_config_descriptor *parseConfig(const std::vector<std::uint8_t> &bytes) {
    if (bytes.size() < LIBUSB_DT_CONFIG_SIZE || bytes[1] != kConfigType) return nullptr;
    auto p = std::make_unique<ParsedConfig>();
    libusb_config_descriptor &c = p->config;
    c.bLength = bytes[0];
    c.bDescriptorType = bytes[1];
    c.wTotalLength = word(&bytes[2]);
    c.bNumInterfaces = bytes[4];
    c.bConfigurationValue = bytes[5];
    c.iConfiguration = bytes[6];
    c.bmAttributes = bytes[7];
    c.MaxPower = bytes[8];
    for (size_t at = bytes[0]; at + 2 <= bytes.size() && bytes[at] >= 2; at += bytes[at]) {
        const std::uint8_t *d = &bytes[at];
        if (at + d[0] > bytes.size()) break;
        if (d[1] == kInterfaceType && d[0] >= LIBUSB_DT_INTERFACE_SIZE) {
            libusb_interface_descriptor s{};
            s.bLength = d[0];
            s.bDescriptorType = d[1];
            s.bInterfaceNumber = d[2];
            s.bAlternateSetting = d[3];
            s.bNumEndpoints = d[4];
            s.bInterfaceClass = d[5];
            s.bInterfaceSubClass = d[6];
            s.bInterfaceProtocol = d[7];
            s.iInterface = d[8];
            p->settings.push_back(s);
            p->endpoints.emplace_back();
        } else if (d[1] == kEndpointType && d[0] >= LIBUSB_DT_ENDPOINT_SIZE && !p->endpoints.empty()) {
            libusb_endpoint_descriptor e{};
            e.bLength = d[0];
            e.bDescriptorType = d[1];
            e.bEndpointAddress = d[2];
            e.bmAttributes = d[3];
            e.wMaxPacketSize = word(&d[4]);
            e.bInterval = d[6];
            p->endpoints.back().push_back(e);
        }
    }
    // Each interface of the simulated devices has one setting; the pointers go in once every
    // vector has its final size.
    for (size_t i = 0; i < p->settings.size(); ++i) {
        p->settings[i].endpoint = p->endpoints[i].data();
        p->settings[i].bNumEndpoints = static_cast<std::uint8_t>(p->endpoints[i].size());
    }
    p->interfaces.resize(p->settings.size());
    for (size_t i = 0; i < p->settings.size(); ++i) p->interfaces[i] = {&p->settings[i], 1};
    c.interface = p->interfaces.data();
    c.bNumInterfaces = static_cast<std::uint8_t>(p->interfaces.size());
    libusb_config_descriptor *result = &p->config;
    std::lock_guard<std::mutex> guard(parsedLock);
    parsed()[result] = std::move(p);
    return result;
}

void freeConfig(libusb_config_descriptor *config) {
    std::lock_guard<std::mutex> guard(parsedLock);
    parsed().erase(config);
}

}  // namespace vantrel::sim::usb1
