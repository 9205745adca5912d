// SPDX-License-Identifier: GPL-3.0-or-later
// The dual-row layouts: an upright body sized to fit the box, pin 1 top left, counter-clockwise.
#include <algorithm>

#include "drawing/dual_layout.h"
#include "drawing/package_layout.h"

namespace vantrel {

namespace {

int dipPinHeight(int icHeight, int n) {
    return roundEven(icHeight / (n / 2.0 + n / 4.0));
}

int widestName(Canvas &canvas, const TDrawableICPinout &pinout) {
    int width = 0;
    for (int i = 0; i < pinout.Count(); ++i) width = std::max(width, canvas.TextWidth(pinout.Get(i)->FName));
    return width;
}

}  // namespace

TRect drawDual(Canvas &canvas, const TRect &ARect, const TDrawableICPinout &pinout, const DualSlots &slots) {
    const int n = slots.n;
    if (n <= 0) return {};
    const int L = ARect.Left, T = ARect.Top, W = ARect.Right - ARect.Left, H = ARect.Bottom - ARect.Top;
    const int MiddleX = W / 2, MiddleY = H / 2;
    const int rows = std::max(n / 2, n - n / 2);
    int ICHeight = H, PinHeight = 0, ICWidth = 0;
    // Width fit: shrink the body by 5 pixels until body, pin columns and names fit the width and
    // the pin columns fit the height (rounded pin sizes can make a column longer than the body).
    // It stops at the smallest body whose pins are still at least 1 pixel high and draws there,
    // overflowing if it must, so it always ends.
    for (;;) {
        PinHeight = dipPinHeight(ICHeight, n);
        canvas.SetFontHeight(PinHeight);
        const int FontWidth = widestName(canvas, pinout);
        ICWidth = roundEven(ICHeight / 2.5);
        const int PinWidth = ICWidth / 8;
        // Each column needs its pin square and the 4-pixel gap before the name; the allowance of an
        // eighth of the body covers that for all but a few large pins.
        const int WholeWidth = 2 * std::max(PinWidth, PinHeight + 4) + ICWidth + 2 * FontWidth;
        const int columnBottom =
            MiddleY - ICHeight / 2 + PinHeight / 2 + (rows - 1) * (PinHeight + PinHeight / 2) + PinHeight;
        if ((W >= WholeWidth && columnBottom <= H) || dipPinHeight(ICHeight - 5, n) < 1) break;
        ICHeight -= 5;
    }
    const int BodyLeft = L + MiddleX - ICWidth / 2, BodyRight = L + MiddleX + ICWidth / 2;
    const int BodyTop = T + MiddleY - ICHeight / 2, BodyBottom = T + MiddleY + ICHeight / 2;
    const bool labels = PinHeight >= kMinLabelHeight;

    canvas.SetPenColor(clBlack);
    canvas.Rectangle(BodyLeft, BodyTop, BodyRight, BodyBottom);
    const int notch = ICWidth / 8;
    if (slots.Notch) {
        canvas.Arc(L + MiddleX - notch, BodyTop - notch, L + MiddleX + notch, BodyTop + notch, 2880, 2880);
    } else {
        // Surface-mount: a dot where the notch would be, marking the end with pin 1.
        const int d = std::max(2, notch / 2), x = BodyLeft + ICWidth / 2 - d / 2, y = BodyTop + notch / 2;
        canvas.Arc(x, y, x + d, y + d, 0, 5760);
    }

    const int pitch = PinHeight + PinHeight / 2;
    // Left column: 1 .. n div 2 downwards; names outside, numbers 3 pixels inside the body.
    int AX = BodyLeft, AY = BodyTop + PinHeight / 2;
    for (int I = 1; I <= n / 2; ++I, AY += pitch) {
        canvas.SetBrushColor(clWindow);
        if (TDrawableICPin *pin = slots.Pin(I)) {
            if (labels) {
                canvas.TextOut(AX - canvas.TextWidth(pin->FName) - PinHeight - 4, AY, pin->FName);
                canvas.TextOut(AX + 3, AY, pinDesignator(*pin));
            }
            canvas.SetBrushColor(stateColor(pin->FState));
            pin->FRect = {AX - PinHeight, AY, AX + 1, AY + PinHeight};
        }
        canvas.Rectangle(AX - PinHeight, AY, AX + 1, AY + PinHeight);
    }
    // Right column: n down to n div 2 + 1, so pin n faces pin 1; numbers end 1 pixel inside.
    AX = BodyRight;
    AY = BodyTop + PinHeight / 2;
    for (int I = n; I >= n / 2 + 1; --I, AY += pitch) {
        canvas.SetBrushColor(clWindow);
        if (TDrawableICPin *pin = slots.Pin(I)) {
            if (labels) {
                canvas.TextOut(AX + PinHeight + 4, AY, pin->FName);
                const std::string number = pinDesignator(*pin);
                canvas.TextOut(AX - canvas.TextWidth(number) - 1, AY, number);
            }
            canvas.SetBrushColor(stateColor(pin->FState));
            pin->FRect = {AX - 1, AY, AX + PinHeight, AY + PinHeight};
        }
        canvas.Rectangle(AX - 1, AY, AX + PinHeight, AY + PinHeight);
    }
    return {BodyLeft, BodyTop, BodyRight, BodyBottom};
}

}  // namespace vantrel
