// SPDX-License-Identifier: GPL-3.0-or-later
// Configuration descriptors as libusb-1.0 hands them out: parsed from the bytes a device sends.
#pragma once

#include <libusb-1.0/libusb.h>

#include <cstdint>
#include <vector>

namespace vantrel::sim::usb1 {

// Null when the bytes are not a configuration descriptor.
libusb_config_descriptor *parseConfig(const std::vector<std::uint8_t> &bytes);
void freeConfig(libusb_config_descriptor *config);

}  // namespace vantrel::sim::usb1
