// SPDX-License-Identifier: GPL-3.0-or-later
// One package of a device as every front end shows it: the entries of its pin map with their
// boundary-scan pins and their figures in the package picture, built by one walk over the map.
#pragma once

#include <string>
#include <vector>

#include "drawing/drawable_ic_pinout.h"

namespace vantrel {

class TJTAGDevice;
class TJTAGPin;

// A line of the pin map as a tree shows it: its text, the boundary-scan pin of its port (none for a
// power pin or a list's own line) and its figure (none for a list's own line).
struct PackagePin {
    std::string text;  // "PB5 [12]" for a scalar entry, "VCC<1> [10]" for a list element
    TJTAGPin *pin = nullptr;
    TDrawableICPin *figure = nullptr;
};

// One entry of the map: its own line and, for a list ("VCC : (10, 30)"), one line per element.
struct PackageEntry {
    PackagePin port;
    std::vector<PackagePin> elements;
    bool isList() const { return !elements.empty(); }
};

// The device's pins take the package's pin names and link to its figures for as long as the model
// lives; the model lets go of them when it goes, so it must not outlive the device.
class PackageModel {
public:
    // The pin map `name` of the device. A map that cannot be read raises the parser's error (file,
    // line, package and entry) before any pin is touched; an unknown name gives an empty model.
    PackageModel(TJTAGDevice &device, const std::string &name);
    // An empty model of no device.
    PackageModel() : pinout_("") {}
    ~PackageModel();
    PackageModel(const PackageModel &) = delete;
    PackageModel &operator=(const PackageModel &) = delete;

    TJTAGDevice *device() const { return device_; }
    const std::string &name() const { return pinout_.FName; }
    const std::vector<PackageEntry> &entries() const { return entries_; }
    TDrawableICPinout &pinout() { return pinout_; }
    const TDrawableICPinout &pinout() const { return pinout_; }
    // The lines with both a pin and a figure, in map order: what a picture of levels walks.
    const std::vector<PackagePin> &figuredPins() const { return figured_; }
    // The boundary-scan pin a figure stands for, or none.
    TJTAGPin *pinOf(const TDrawableICPin *figure) const;

private:
    TJTAGDevice *device_ = nullptr;
    TDrawableICPinout pinout_;
    std::vector<PackageEntry> entries_;
    std::vector<PackagePin> figured_;
};

}  // namespace vantrel
