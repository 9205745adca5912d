// SPDX-License-Identifier: GPL-3.0-or-later
// The quad scheme: pins spread evenly over four sides, counter-clockwise from pin 1.
#include "drawing/quad_layout.h"

#include <algorithm>

namespace vantrel {

namespace {

constexpr QuadSide kSides[] = {QuadSide::Left, QuadSide::Bottom, QuadSide::Right, QuadSide::Top};

int widestLabel(Canvas &canvas, const TDrawableICPinout &pinout, const QuadStyle &style) {
    int width = 0;
    for (int i = 0; i < pinout.Count(); ++i)
        width = std::max(width, canvas.TextWidth(style.SizingLabel(*pinout.Get(i))));
    return width;
}

// The counter-clockwise position of the k-th slot of a side in drawing order (left and right
// sides from top to bottom, bottom and top sides from left to right).
int position(QuadSide side, int k, int q) {
    switch (side) {
        case QuadSide::Left:
            return k;
        case QuadSide::Bottom:
            return q + k;
        case QuadSide::Right:
            return 3 * q - 1 - k;
        case QuadSide::Top:
            break;
    }
    return 4 * q - 1 - k;
}

}  // namespace

TRect drawQuad(Canvas &canvas, const TRect &ARect, const TDrawableICPinout &pinout, const QuadSlots &slots,
               const QuadStyle &style) {
    const int n = slots.n;
    const int q = slots.q;
    // With fewer than four pins no side holds a pin; the picture stays the cleared rectangle.
    if (q <= 0 || n <= 0) return {};
    const int L = ARect.Left, T = ARect.Top, W = ARect.Right - ARect.Left, H = ARect.Bottom - ARect.Top;
    const int MiddleX = W / 2, MiddleY = H / 2;

    int sizing = MiddleY / q;
    canvas.SetFontHeight(sizing);
    int FontWidth = widestLabel(canvas, pinout, style);
    int X = (H <= W ? H : W) - (2 * FontWidth + 4);
    // Few pins make the sizing font large; where its labels would leave the body less than half
    // the box, the sizing font shrinks until they do not (the labels are fitted again below).
    while (X < std::min(W, H) / 2 && sizing > 1) {
        sizing = std::min(sizing - 1, sizing * 7 / 8);
        canvas.SetFontHeight(sizing);
        FontWidth = widestLabel(canvas, pinout, style);
        X = (H <= W ? H : W) - (2 * FontWidth + 4);
    }
    const int ICWidth = style.BodySize(X), ICHeight = ICWidth;
    // A rectangle too small for the labels leaves no body; nothing more is drawn.
    if (ICWidth <= 0) return {};

    QuadFrame f;
    f.BodyLeft = L + MiddleX - ICWidth / 2;
    f.BodyRight = L + MiddleX + ICWidth / 2;
    f.BodyTop = T + MiddleY - ICHeight / 2;
    f.BodyBottom = T + MiddleY + ICHeight / 2;
    canvas.SetPenColor(clBlack);
    canvas.Rectangle(f.BodyLeft, f.BodyTop, f.BodyRight, f.BodyBottom);
    const int inset = ICWidth / 10, diameter = 2 * (ICWidth / 30);
    // The pin-1 mark: in the top left corner, or where pin 1 stands in the middle of the top side.
    const int markLeft = slots.FirstPosition == 0 ? f.BodyLeft + inset : L + MiddleX - diameter / 2;
    canvas.Arc(markLeft, f.BodyTop + inset, markLeft + diameter, f.BodyTop + diameter + inset, 0, 5760);

    const double PH = f.PH = ICHeight / (n / 2.0 + 2);
    // The label font: 1.5 pin units, smaller where the widest label would not fit between the
    // leads and the edge of the box; below the readable size no label is drawn at all.
    int labelHeight = roundEven(1.5 * PH);
    const double room =
        std::min({f.BodyLeft - L, f.BodyTop - T, L + W - f.BodyRight, T + H - f.BodyBottom}) - style.LabelGap(PH);
    for (; labelHeight >= kMinLabelHeight; --labelHeight) {
        canvas.SetFontHeight(labelHeight);
        if (widestLabel(canvas, pinout, style) <= room) break;
    }
    const bool labels = labelHeight >= kMinLabelHeight;
    // Real halves of the body: an odd body offsets the first slot by half a pixel.
    const double firstY = MiddleY - ICHeight / 2.0 + T + 1.5 * PH;
    const double firstX = MiddleX - ICWidth / 2.0 + L + 1.5 * PH;
    auto start = [&](QuadSide side, int k, double &AX, double &AY) {
        const bool vertical = side == QuadSide::Left || side == QuadSide::Right;
        AX = side == QuadSide::Left ? f.BodyLeft : side == QuadSide::Right ? style.SideStart(side, f) : firstX;
        AY = vertical ? firstY : style.SideStart(side, f);
        // Advanced slot by slot, as the pitch is added up: the same rounding as a walk along the side.
        double &along = vertical ? AY : AX;
        for (int i = 0; i < k; ++i) along += 2 * PH;
    };
    auto pinAt = [&](QuadSide side, int k) {
        const int p = position(side, k, q);
        return slots.Pin((p - slots.FirstPosition % (4 * q) + 4 * q) % (4 * q) + 1);
    };

    // At each corner the number inside the body of the last pin of a side (counter-clockwise)
    // would run into the first number of the next side; it is left out (the tool tip has it).
    bool dropNumber[4] = {false, false, false, false};
    if (labels) {
        canvas.SetFontHeight(labelHeight);
        const struct {
            QuadSide loser;
            int k;
            QuadSide winner;
            int kw;
        } corners[] = {{QuadSide::Left, q - 1, QuadSide::Bottom, 0},
                       {QuadSide::Bottom, q - 1, QuadSide::Right, q - 1},
                       {QuadSide::Right, 0, QuadSide::Top, q - 1},
                       {QuadSide::Top, 0, QuadSide::Left, 0}};
        for (const auto &c : corners) {
            const TDrawableICPin *loser = pinAt(c.loser, c.k), *winner = pinAt(c.winner, c.kw);
            if (!loser || !winner) continue;
            double lx, ly, wx, wy;
            start(c.loser, c.k, lx, ly);
            start(c.winner, c.kw, wx, wy);
            const TRect a = style.NumberBox(canvas, c.loser, *loser, lx, ly, PH);
            const TRect b = style.NumberBox(canvas, c.winner, *winner, wx, wy, PH);
            if (a != TRect{} && b != TRect{} && overlaps(a, b)) dropNumber[static_cast<int>(c.loser)] = true;
        }
    }
    const int loserSlot[4] = {q - 1, q - 1, 0, 0};  // by side: the slot whose number may go

    for (const QuadSide side : kSides) {
        // Rotated labels restore the font; the height is set again per side all the same.
        canvas.SetFontHeight(labelHeight);
        // The walk along the side adds the pitch slot by slot.
        double AX, AY;
        start(side, 0, AX, AY);
        const bool vertical = side == QuadSide::Left || side == QuadSide::Right;
        for (int k = 0; k < q; ++k, (vertical ? AY : AX) += 2 * PH) {
            canvas.SetBrushColor(clWindow);
            if (TDrawableICPin *pin = pinAt(side, k)) {
                const bool drop = k == loserSlot[static_cast<int>(side)] && dropNumber[static_cast<int>(side)];
                if (labels) style.Labels(canvas, side, *pin, AX, AY, PH, !drop);
                canvas.SetBrushColor(stateColor(pin->FState));
                pin->FRect = style.HitRect(side, AX, AY, PH);
            }
            style.Shapes(canvas, side, AX, AY, PH);
        }
    }
    return {f.BodyLeft, f.BodyTop, f.BodyRight, f.BodyBottom};
}

}  // namespace vantrel
