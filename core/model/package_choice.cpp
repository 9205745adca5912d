// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/package_choice.h"

#include <algorithm>

#include "model/jtag_device.h"
#include "model/pin_map.h"
#include "text/text_utils.h"

namespace vantrel {

std::vector<std::string> packagesOf(const TJTAGDevice &device) {
    return device.FBSDLDevice ? pinMapNames(*device.FBSDLDevice) : std::vector<std::string>{};
}

std::string packageNamed(const TJTAGDevice &device, const std::string &wanted) {
    const std::string name = wanted.empty() ? trimmedCopy(device.FDefaultPinout) : wanted;
    const auto packages = packagesOf(device);
    const auto found =
        std::find_if(packages.begin(), packages.end(), [&](const std::string &p) { return equalsNoCase(p, name); });
    return found == packages.end() ? std::string() : *found;
}

std::string packageListText(const TJTAGDevice &device) {
    std::string list;
    for (const auto &p : packagesOf(device)) list += (list.empty() ? "" : ", ") + p;
    return list.empty() ? "none" : list;
}

}  // namespace vantrel
