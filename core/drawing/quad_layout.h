// SPDX-License-Identifier: GPL-3.0-or-later
// The quad scheme shared by the TQFP, MLF and the recognised quad layouts: sizing, body, pin-1
// mark, sides and slots.
#pragma once

#include <functional>
#include <string>

#include "drawing/drawable_ic_pinout.h"

namespace vantrel {

enum class QuadSide { Left, Bottom, Right, Top };

// The body and the pin unit of one quad drawing.
struct QuadFrame {
    int BodyLeft = 0, BodyTop = 0, BodyRight = 0, BodyBottom = 0;
    double PH = 0;  // the pin unit: lead or pad width; the pitch is 2 * PH
};

// What a quad layout adds to the scheme: its label text for sizing, its body size, the
// layout-specific start of a side, and how one pin's labels, hit area and shapes are drawn.
class QuadStyle {
public:
    virtual ~QuadStyle() = default;
    virtual std::string SizingLabel(const TDrawableICPin &pin) const = 0;
    virtual int BodySize(int X) const = 0;
    // AX of the right side, AY of the bottom and top sides.
    virtual double SideStart(QuadSide side, const QuadFrame &f) const = 0;
    // How far beyond the body outline the labels outside the body begin.
    virtual double LabelGap(double PH) const = 0;
    // The cell of the number label drawn inside the body, empty for a layout without one.
    virtual TRect NumberBox(Canvas &, QuadSide, const TDrawableICPin &, double, double, double) const { return {}; }
    // withNumber false leaves out the number inside the body (it would run into a corner's other number).
    virtual void Labels(Canvas &canvas, QuadSide side, const TDrawableICPin &pin, double AX, double AY, double PH,
                        bool withNumber) const = 0;
    virtual TRect HitRect(QuadSide side, double AX, double AY, double PH) const = 0;
    virtual void Shapes(Canvas &canvas, QuadSide side, double AX, double AY, double PH) const = 0;
};

// Which pin stands in which slot. Positions run counter-clockwise from the top of the left side
// (0 .. 4q - 1); the pin numbered k stands at position (k - 1 + FirstPosition) mod 4q.
struct QuadSlots {
    int n = 0;              // the pin count the sizing uses
    int q = 0;              // slots per side
    int FirstPosition = 0;  // 0: pin 1 top left; PLCC: the middle of the top side
    std::function<TDrawableICPin *(int number)> Pin;
};

// Returns the body (empty when nothing could be drawn).
TRect drawQuad(Canvas &canvas, const TRect &ARect, const TDrawableICPinout &pinout, const QuadSlots &slots,
               const QuadStyle &style);

// The leaded (gull-wing, numbers inside the body) and leadless (pads, "name (number)") styles.
const QuadStyle &leadedQuadStyle();
const QuadStyle &leadlessQuadStyle();

// A rectangle of real coordinates, each rounded on its own.
inline TRect roundedRect(double left, double top, double right, double bottom) {
    return {roundEven(left), roundEven(top), roundEven(right), roundEven(bottom)};
}

inline void drawRect(Canvas &canvas, const TRect &r) {
    canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

inline bool overlaps(const TRect &a, const TRect &b) {
    return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

}  // namespace vantrel
