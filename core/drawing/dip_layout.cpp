// The dual-in-line layout: an upright body sized to fit the width, pin 1 top left, counter-clockwise.
#include <algorithm>

#include "drawing/drawable_ic_pinout.h"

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

void TDrawableICPinout::DrawDIP(Canvas &canvas, const TRect &ARect) {
    const int n = Count();
    const int L = ARect.Left, T = ARect.Top, W = ARect.Right - ARect.Left, H = ARect.Bottom - ARect.Top;
    const int MiddleX = W / 2, MiddleY = H / 2;
    int ICHeight = H, PinHeight = 0, ICWidth = 0;
    // Width fit: shrink the body by 5 pixels until body, pin columns and names fit the width.
    // It stops at the smallest body whose pins are still at least 1 pixel high and draws there,
    // overflowing if it must, so it always ends.
    for (;;) {
        PinHeight = dipPinHeight(ICHeight, n);
        canvas.SetFontHeight(PinHeight);
        const int FontWidth = widestName(canvas, *this);
        ICWidth = roundEven(ICHeight / 2.5);
        const int PinWidth = ICWidth / 8;
        const int WholeWidth = 2 * PinWidth + ICWidth + 2 * FontWidth;
        if (W >= WholeWidth || dipPinHeight(ICHeight - 5, n) < 1) break;
        ICHeight -= 5;
    }
    const int BodyLeft = L + MiddleX - ICWidth / 2, BodyRight = L + MiddleX + ICWidth / 2;
    const int BodyTop = T + MiddleY - ICHeight / 2, BodyBottom = T + MiddleY + ICHeight / 2;

    canvas.SetPenColor(clBlack);
    canvas.Rectangle(BodyLeft, BodyTop, BodyRight, BodyBottom);
    const int notch = ICWidth / 8;
    canvas.Arc(L + MiddleX - notch, BodyTop - notch, L + MiddleX + notch, BodyTop + notch, 2880, 2880);

    const int pitch = PinHeight + PinHeight / 2;
    // Left column: 1 .. n div 2 downwards; names outside, numbers 3 pixels inside the body.
    int AX = BodyLeft, AY = BodyTop + PinHeight / 2;
    for (int I = 1; I <= n / 2; ++I, AY += pitch) {
        canvas.SetBrushColor(clWindow);
        if (TDrawableICPin *pin = GetPins(I)) {
            canvas.TextOut(AX - canvas.TextWidth(pin->FName) - PinHeight - 4, AY, pin->FName);
            canvas.TextOut(AX + 3, AY, std::to_string(pin->FNumber));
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
        if (TDrawableICPin *pin = GetPins(I)) {
            canvas.TextOut(AX + PinHeight + 4, AY, pin->FName);
            const std::string number = std::to_string(pin->FNumber);
            canvas.TextOut(AX - canvas.TextWidth(number) - 1, AY, number);
            canvas.SetBrushColor(stateColor(pin->FState));
            pin->FRect = {AX - 1, AY, AX + PinHeight, AY + PinHeight};
        }
        canvas.Rectangle(AX - 1, AY, AX + PinHeight, AY + PinHeight);
    }
}

}  // namespace vantrel
