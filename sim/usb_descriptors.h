// SPDX-License-Identifier: GPL-3.0-or-later
// Standard USB descriptors as bytes on the wire (USB 2.0, chapter 9), for the simulated devices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::sim {

constexpr int kDescriptorDevice = 1;
constexpr int kDescriptorConfig = 2;
constexpr int kDescriptorString = 3;
constexpr int kDescriptorInterface = 4;
constexpr int kDescriptorEndpoint = 5;
constexpr int kLanguageEnglishUs = 0x0409;

struct DeviceFields {
    int bcdUsb = 0x0200;
    int deviceClass = 0;
    int maxPacket0 = 64;
    int vendor = 0, product = 0, bcdDevice = 0;
    int manufacturer = 0, productString = 0, serial = 0;  // string indexes, 0 for none
};

struct EndpointFields {
    int address;     // bit 7 set: IN
    int attributes;  // 2: bulk, 3: interrupt
    int maxPacket;
    int interval;
};

struct InterfaceFields {
    int number;
    int interfaceClass, subClass, protocol;
    int string;  // index, 0 for none
    std::vector<EndpointFields> endpoints;
};

std::vector<std::uint8_t> deviceDescriptor(const DeviceFields &fields);
// One configuration (value 1) with its interfaces and their endpoints, wTotalLength filled in.
std::vector<std::uint8_t> configDescriptor(const std::vector<InterfaceFields> &interfaces, int attributes,
                                           int maxPowerMa);
// A string as UTF-16LE (the simulator's strings are ASCII); index 0 lists the one language.
std::vector<std::uint8_t> stringDescriptor(const std::string &text);
std::vector<std::uint8_t> languageDescriptor();

}  // namespace vantrel::sim
