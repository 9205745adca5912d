// SPDX-License-Identifier: GPL-3.0-or-later
// The dual-row scheme shared by the DIP layout and the recognised dual-row packages.
#pragma once

#include <functional>

#include "drawing/drawable_ic_pinout.h"

namespace vantrel {

struct DualSlots {
    int n = 0;          // pin count: the left column holds 1 .. n div 2, the right n down to n div 2 + 1
    bool Notch = true;  // through-hole: the notch at the top; surface-mount: a pin-1 dot
    std::function<TDrawableICPin *(int number)> Pin;
};

// Returns the body.
TRect drawDual(Canvas &canvas, const TRect &ARect, const TDrawableICPinout &pinout, const DualSlots &slots);

}  // namespace vantrel
