// SPDX-License-Identifier: GPL-3.0-or-later
// The package picture built from a pin map; the map itself is read by the model's parser.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/pin_map.h"

namespace vantrel {

class TDrawableICPin;
class TDrawableICPinout;
class TJTAGDevice;

// Builds the package picture of the device's pin map `name` as the scan-chain panel does: applies
// the map to the device's pins, adds one drawable pin per package pin (entries and list elements
// in order) and links each boundary-scan pin of that name to its drawable pin. A map that cannot be
// read raises the parser's error (ESourceError naming file, line, package and entry) before any
// pin is added. An unknown name leaves everything as it was.
void buildDrawablePinout(TJTAGDevice &device, const std::string &name, TDrawableICPinout &pinout);

// A drawable pin for one package pin of the map.
std::unique_ptr<TDrawableICPin> drawablePinOf(const PinMapElement &element);

}  // namespace vantrel
