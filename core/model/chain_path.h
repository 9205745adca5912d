// SPDX-License-Identifier: GPL-3.0-or-later
// What a device needs from the chain it sits in. The chain (a layer above) implements it: it knows
// every device's place, so it alone builds the whole instruction path and the whole data path.
#pragma once

#include <string>

namespace vantrel {

class TJTAGDevice;

// One finding of comparing a chip with its BSDL file ("IR-Länge", "IR-Capture", ...). A note
// (the IDCODE version) is worth telling but is no error.
struct TDeviceCheck {
    std::string check;
    bool ok = true;
    std::string expected;
    std::string measured;
    bool note = false;
    // The check's language-neutral name: one of the checkId constants below.
    std::string id;
};

// The checks' language-neutral names, for scripts and for front ends that word them.
namespace checkId {
constexpr const char *irLength = "ir_length";
constexpr const char *irCapture = "ir_capture";
constexpr const char *boundaryLength = "boundary_length";
constexpr const char *idcodeVersion = "idcode_version";
}  // namespace checkId

class TChainPath {
public:
    virtual ~TChainPath() = default;
    // Loads instruction `name` into `device`, every other device of the chain keeping what it
    // holds. Throws EAdapterError when the adapter fails.
    virtual void LoadInstruction(TJTAGDevice &device, const std::string &name) = 0;
    // One pass through the whole data path, every device's boundary register in its place.
    // Throws EAdapterError when the adapter fails; the cells then stay as they were.
    virtual void ShiftDataPath() = 0;
};

}  // namespace vantrel
