// The quad scheme: pins spread evenly over four sides, counter-clockwise from pin 1 top left.
#include "drawing/quad_layout.h"

#include <algorithm>

namespace vantrel {

namespace {

struct SideWalk {
    QuadSide side;
    int first, last;  // pin numbers in drawing order (first may be above last)
};

}  // namespace

void drawQuad(Canvas &canvas, const TRect &ARect, const TDrawableICPinout &pinout, const QuadStyle &style) {
    const int n = pinout.Count();
    const int q = n / 4;
    // With fewer than four pins no side holds a pin; the picture stays the cleared rectangle.
    if (q == 0) return;
    const int L = ARect.Left, T = ARect.Top, W = ARect.Right - ARect.Left, H = ARect.Bottom - ARect.Top;
    const int MiddleX = W / 2, MiddleY = H / 2;

    canvas.SetFontHeight(MiddleY / q);
    int FontWidth = 0;
    for (int i = 0; i < n; ++i) FontWidth = std::max(FontWidth, canvas.TextWidth(style.SizingLabel(*pinout.Get(i))));
    const int X = (H <= W ? H : W) - (2 * FontWidth + 4);
    const int ICWidth = style.BodySize(X), ICHeight = ICWidth;
    // A rectangle too small for the labels leaves no body; nothing more is drawn.
    if (ICWidth <= 0) return;

    QuadFrame f;
    f.BodyLeft = L + MiddleX - ICWidth / 2;
    f.BodyRight = L + MiddleX + ICWidth / 2;
    f.BodyTop = T + MiddleY - ICHeight / 2;
    f.BodyBottom = T + MiddleY + ICHeight / 2;
    canvas.SetPenColor(clBlack);
    canvas.Rectangle(f.BodyLeft, f.BodyTop, f.BodyRight, f.BodyBottom);
    const int inset = ICWidth / 10, diameter = 2 * (ICWidth / 30);
    canvas.Arc(f.BodyLeft + inset, f.BodyTop + inset, f.BodyLeft + diameter + inset, f.BodyTop + diameter + inset, 0,
               5760);

    const double PH = f.PH = ICHeight / (n / 2.0 + 2);
    const int labelHeight = roundEven(1.5 * PH);
    // Real halves of the body: an odd body offsets the first slot by half a pixel.
    const double firstY = MiddleY - ICHeight / 2.0 + T + 1.5 * PH;
    const double firstX = MiddleX - ICWidth / 2.0 + L + 1.5 * PH;
    const SideWalk sides[] = {{QuadSide::Left, 1, q},
                              {QuadSide::Bottom, q + 1, 2 * q},
                              {QuadSide::Right, 3 * q, 2 * q + 1},
                              {QuadSide::Top, 4 * q, 3 * q + 1}};
    for (const SideWalk &walk : sides) {
        // Rotated labels restore the font; the height is set again per side all the same.
        canvas.SetFontHeight(labelHeight);
        const bool vertical = walk.side == QuadSide::Left || walk.side == QuadSide::Right;
        double AX = walk.side == QuadSide::Left    ? f.BodyLeft
                    : walk.side == QuadSide::Right ? style.SideStart(walk.side, f)
                                                   : firstX;
        double AY = vertical ? firstY : style.SideStart(walk.side, f);
        const int step = walk.first <= walk.last ? 1 : -1;
        for (int number = walk.first;; number += step) {
            canvas.SetBrushColor(clWindow);
            if (TDrawableICPin *pin = pinout.GetPins(number)) {
                style.Labels(canvas, walk.side, *pin, AX, AY, PH);
                canvas.SetBrushColor(stateColor(pin->FState));
                pin->FRect = style.HitRect(walk.side, AX, AY, PH);
            }
            style.Shapes(canvas, walk.side, AX, AY, PH);
            (vertical ? AY : AX) += 2 * PH;
            if (number == walk.last) break;
        }
    }
}

}  // namespace vantrel
