// SPDX-License-Identifier: GPL-3.0-or-later
// One pin figure of the package picture: label, package number, hit area and sampled state.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

// Ordinal-equal to TJTAGPinState, so a pin copies its state into its figure by ordinal.
enum TDrawableICPinState : std::uint8_t { ISUNKNOWN = 0, ISTRISTATE = 1, ISON = 2, ISOFF = 3 };

struct TRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TRect &) const = default;
};

class TDrawableICPin {
public:
    TDrawableICPin(std::int32_t aNumber, std::string aName) : FName(std::move(aName)), FNumber(aNumber) {}

    std::string FName;
    std::int32_t FNumber = 0;  // the package pin number where the designator is a number, else 0
    std::string FDesignator;   // the pin map's designator as text: "12", "A1", "AC17", "BARE158"
    TRect FRect;
    TDrawableICPinState FState = ISUNKNOWN;
};

}  // namespace vantrel
