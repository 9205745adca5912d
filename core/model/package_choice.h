// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing a device's package by the name a user writes.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

class TJTAGDevice;

// The packages (pin maps) the device's file offers, in the file's order.
std::vector<std::string> packagesOf(const TJTAGDevice &device);

// The package of that name as the file writes it (compared without regard to case); for an empty
// name the file's default package. Empty when the file offers no such package.
std::string packageNamed(const TJTAGDevice &device, const std::string &wanted);

// "A, B, C", or "none": the packages for a message.
std::string packageListText(const TJTAGDevice &device);

}  // namespace vantrel
