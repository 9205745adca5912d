// SPDX-License-Identifier: GPL-3.0-or-later
// The package model: one walk over the pin map links entries, pins and figures.
#include "drawing/package_model.h"

#include "model/jtag_device.h"
#include "model/pin_map.h"

namespace vantrel {
namespace {

std::unique_ptr<TDrawableICPin> figureOf(const PinMapElement &element) {
    auto figure = std::make_unique<TDrawableICPin>(element.Number, element.Label);
    figure->FDesignator = element.Designator;
    return figure;
}

}  // namespace

PackageModel::PackageModel(TJTAGDevice &device, const std::string &name) : pinout_(name) {
    if (!device.FBSDLFile || !device.FPins) return;
    const auto map = devicePinMap(device, name);
    if (!map) return;
    device_ = &device;
    TJTAGPins &pins = *device.FPins;
    pins.SetPinout(name);
    auto line = [&](const std::string &text, const std::string &port, const PinMapElement *element) {
        PackagePin shown{text, pins.GetPin(port), nullptr};
        if (element) {
            shown.figure = pinout_.Add(figureOf(*element));
            if (shown.pin) shown.pin->FDrawable = shown.figure;
        }
        return shown;
    };
    entries_.reserve(map->size());
    for (const PinMapEntry &entry : *map) {
        PackageEntry &added = entries_.emplace_back();
        if (!entry.IsList) {
            added.port = line(entry.NodeText(), entry.Elements.front().PortName, &entry.Elements.front());
            continue;
        }
        added.port = line(entry.NodeText(), entry.Port, nullptr);
        added.elements.reserve(entry.Elements.size());
        for (const PinMapElement &element : entry.Elements)
            added.elements.push_back(line(element.Label + " [" + element.Designator + "]", element.PortName, &element));
    }
    for (const PackageEntry &entry : entries_) {
        if (entry.port.pin && entry.port.figure) figured_.push_back(entry.port);
        for (const PackagePin &element : entry.elements)
            if (element.pin && element.figure) figured_.push_back(element);
    }
}

PackageModel::~PackageModel() {
    if (device_ && device_->FPins) pinout_.unlinkFrom(*device_->FPins);
}

TJTAGPin *PackageModel::pinOf(const TDrawableICPin *figure) const {
    if (!figure) return nullptr;
    for (const PackagePin &line : figured_)
        if (line.figure == figure) return line.pin;
    return nullptr;
}

}  // namespace vantrel
