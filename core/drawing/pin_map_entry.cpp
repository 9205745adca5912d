// SPDX-License-Identifier: GPL-3.0-or-later
// The package picture built from a device's pin map.
#include "drawing/pin_map_entry.h"

#include "drawing/drawable_ic_pinout.h"
#include "model/jtag_device.h"

namespace vantrel {

std::unique_ptr<TDrawableICPin> drawablePinOf(const PinMapElement &element) {
    auto pin = std::make_unique<TDrawableICPin>(element.Number, element.Label);
    pin->FDesignator = element.Designator;
    return pin;
}

void buildDrawablePinout(TJTAGDevice &device, const std::string &name, TDrawableICPinout &pinout) {
    if (!device.FBSDLFile || !device.FPins) return;
    const auto entries = devicePinMap(device, name);
    if (!entries) return;
    device.FPins->SetPinout(name);
    for (const PinMapEntry &entry : *entries)
        for (const PinMapElement &element : entry.Elements) {
            TDrawableICPin *drawable = pinout.Add(drawablePinOf(element));
            if (TJTAGPin *pin = device.FPins->GetPin(element.PortName)) pin->FDrawable = drawable;
        }
}

}  // namespace vantrel
