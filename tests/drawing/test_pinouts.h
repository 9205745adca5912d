// SPDX-License-Identifier: GPL-3.0-or-later
// Small pin-outs for the layout tests.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "drawing/drawable_ic_pinout.h"

namespace vantrel::test {

// Pins 1..n in order, pin i named name(i).
inline std::unique_ptr<TDrawableICPinout> makePinout(
    const std::string &pinoutName, int n,
    const std::function<std::string(int)> &name = [](int i) { return std::string("P").append(std::to_string(i)); }) {
    auto pinout = std::make_unique<TDrawableICPinout>(pinoutName);
    for (int i = 1; i <= n; ++i) pinout->Add(std::make_unique<TDrawableICPin>(i, name(i)));
    return pinout;
}

}  // namespace vantrel::test
