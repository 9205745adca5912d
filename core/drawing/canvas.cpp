// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas helpers shared by every layout: font height, even rounding and rotated text.
#include "drawing/canvas.h"

#include <cmath>
#include <limits>

namespace vantrel {

int roundEven(double value) {
    // Out-of-range values (a degenerate layout) saturate instead of overflowing.
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (!(value >= lo)) return std::numeric_limits<int>::min();
    if (value >= hi) return std::numeric_limits<int>::max();
    return static_cast<int>(std::nearbyint(value));  // default mode: to nearest, ties to even
}

void DrawRotatedText(Canvas &canvas, int x, int y, const std::string &text, double angle) {
    const CanvasFont saved = canvas.Font();
    CanvasFont rotated = saved;
    rotated.Escapement = rotated.Orientation = roundEven(10.0 * angle);
    canvas.SetFont(rotated);
    canvas.TextOut(x, y, text);
    canvas.SetFont(saved);
}

}  // namespace vantrel
