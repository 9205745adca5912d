// The quad scheme shared by the TQFP and MLF layouts: sizing, body, pin-1 mark, sides and slots.
#pragma once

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
    virtual void Labels(Canvas &canvas, QuadSide side, const TDrawableICPin &pin, double AX, double AY,
                        double PH) const = 0;
    virtual TRect HitRect(QuadSide side, double AX, double AY, double PH) const = 0;
    virtual void Shapes(Canvas &canvas, QuadSide side, double AX, double AY, double PH) const = 0;
};

void drawQuad(Canvas &canvas, const TRect &ARect, const TDrawableICPinout &pinout, const QuadStyle &style);

// A rectangle of real coordinates, each rounded on its own.
inline TRect roundedRect(double left, double top, double right, double bottom) {
    return {roundEven(left), roundEven(top), roundEven(right), roundEven(bottom)};
}

inline void drawRect(Canvas &canvas, const TRect &r) {
    canvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
}

}  // namespace vantrel
