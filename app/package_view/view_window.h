// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom and pan of a view along one axis, shared by the package picture (both axes) and the
// waveform (time): the view's `length` pixels show the content coordinates [Start, Start + Span).
#pragma once

#include <algorithm>

namespace vantrel {

struct ViewWindow {
    double Start = 0.0;
    double Span = 1.0;

    // The content coordinate at `pixel` of a view `length` pixels long.
    double At(double pixel, double length) const { return Start + pixel * Span / length; }
    // The pixel at which content coordinate `c` lies.
    double PixelOf(double c, double length) const { return (c - Start) * length / Span; }

    // Multiplies the span by `factor` (< 1 zooms in), bounded to [minSpan, maxSpan], keeping the
    // content coordinate under `pixel` where it is.
    void ZoomAround(double pixel, double length, double factor, double minSpan, double maxSpan) {
        const double anchor = At(pixel, length);
        Span = std::clamp(Span * factor, minSpan, maxSpan);
        Start = anchor - pixel * Span / length;
    }
    // Shows content `pixels` further on (negative: back).
    void PanBy(double pixels, double length) { Start += pixels * Span / length; }
    // Moves the window inside [lo, hi]; one wider than that starts at lo.
    void KeepWithin(double lo, double hi) {
        if (Start + Span > hi) Start = hi - Span;
        if (Start < lo) Start = lo;
    }

    bool operator==(const ViewWindow &) const = default;
};

}  // namespace vantrel
