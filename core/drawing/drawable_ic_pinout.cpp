// The drawable pin-out: its pin list, look-ups by number and by point, and the layout dispatch.
#include "drawing/drawable_ic_pinout.h"

#include <unordered_set>

#include "model/jtag_pins.h"
#include "text/errors.h"

namespace vantrel {

TColor stateColor(TDrawableICPinState state) {
    switch (state) {
        case ISTRISTATE:
            return clTristate;
        case ISON:
            return clOn;
        case ISOFF:
            return clOff;
        case ISUNKNOWN:
            break;
    }
    return clWindow;
}

TDrawableICPin *TDrawableICPinout::Add(std::unique_ptr<TDrawableICPin> pin) {
    FItems.push_back(std::move(pin));
    return FItems.back().get();
}

TDrawableICPin *TDrawableICPinout::Get(int index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
    return FItems[static_cast<size_t>(index)].get();
}

TDrawableICPin *TDrawableICPinout::GetPins(int Idx) const {
    if (Idx > Count()) return nullptr;
    TDrawableICPin *found = nullptr;
    for (const auto &pin : FItems)
        if (pin->FNumber == Idx) found = pin.get();
    return found;
}

TDrawableICPin *TDrawableICPinout::GetPinAt(int X, int Y) const {
    for (const auto &pin : FItems) {
        const TRect &r = pin->FRect;
        if (r.Left < X && X < r.Right && r.Top < Y && Y < r.Bottom) return pin.get();
    }
    return nullptr;
}

void TDrawableICPinout::Draw(Canvas &canvas, TRect ARect) {
    canvas.SetBrushColor(clWindow);
    canvas.SetPenColor(canvas.BrushColor());
    canvas.Rectangle(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
    // An empty pin-out or an empty rectangle leaves only the cleared area (and no hit areas).
    if (FItems.empty() || ARect.Right <= ARect.Left || ARect.Bottom <= ARect.Top) return;
    if (FName.find("DIP") != std::string::npos)
        DrawDIP(canvas, ARect);
    else if (FName.find("TQFP") != std::string::npos)
        DrawTQFP(canvas, ARect);
    else if (FName.find("MLF") != std::string::npos)
        DrawMLF(canvas, ARect);
}

void TDrawableICPinout::unlinkFrom(TJTAGPins &pins) const {
    std::unordered_set<const TDrawableICPin *> mine;
    for (const auto &pin : FItems) mine.insert(pin.get());
    for (int i = 0; i < pins.Count(); ++i) {
        TJTAGPin *pin = pins.Get(i);
        if (mine.count(pin->FDrawable)) pin->FDrawable = nullptr;
    }
}

}  // namespace vantrel
