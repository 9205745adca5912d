// SPDX-License-Identifier: GPL-3.0-or-later
// The drawable pin-out: its pin list, look-ups by number and by point, and the layout dispatch.
#include "drawing/drawable_ic_pinout.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "drawing/dual_layout.h"
#include "drawing/grid_layout.h"
#include "drawing/quad_layout.h"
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
    FHit.Valid = false;
    FPlanned = false;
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
    auto inside = [X, Y](const TRect &r) { return r.Left < X && X < r.Right && r.Top < Y && Y < r.Bottom; };
    if (!FHit.Valid) {
        for (const auto &pin : FItems)
            if (inside(pin->FRect)) return pin.get();
        return nullptr;
    }
    const TRect &b = FHit.Bounds;
    if (X <= b.Left || X >= b.Right || Y <= b.Top || Y >= b.Bottom) return nullptr;
    const long long w = static_cast<long long>(b.Right) - b.Left, h = static_cast<long long>(b.Bottom) - b.Top;
    const auto cell = static_cast<size_t>((Y - static_cast<long long>(b.Top)) * FHit.Rows / h * FHit.Columns +
                                          (X - static_cast<long long>(b.Left)) * FHit.Columns / w);
    for (int i = FHit.Start[cell]; i < FHit.Start[cell + 1]; ++i) {
        TDrawableICPin *pin = FItems[static_cast<size_t>(FHit.Pins[static_cast<size_t>(i)])].get();
        if (inside(pin->FRect)) return pin;
    }
    return nullptr;
}

namespace {

// A hit area that some point can lie strictly inside.
bool hittable(const TRect &r) {
    return r.Right - static_cast<long long>(r.Left) >= 2 && r.Bottom - static_cast<long long>(r.Top) >= 2;
}

}  // namespace

// Every pin's hit area as it stands after drawing goes into the cells it reaches; the cells'
// lists stay in list order, so the first pin found is the first in the list.
void TDrawableICPinout::BuildHitIndex() {
    FHit = HitIndex{};
    long long left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (const auto &pin : FItems) {
        const TRect &r = pin->FRect;
        if (!hittable(r)) continue;
        left = any ? std::min<long long>(left, r.Left) : r.Left;
        top = any ? std::min<long long>(top, r.Top) : r.Top;
        right = any ? std::max<long long>(right, r.Right) : r.Right;
        bottom = any ? std::max<long long>(bottom, r.Bottom) : r.Bottom;
        any = true;
    }
    // Nothing to hit, or areas too far flung to index: the plain scan answers.
    if (!any || right - left > (1LL << 28) || bottom - top > (1LL << 28)) return;
    FHit.Valid = true;
    FHit.Bounds = {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
    const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(FItems.size())) * 2), 1, 256);
    FHit.Columns = FHit.Rows = side;
    const long long w = right - left, h = bottom - top;
    auto each = [&](auto &&visit) {
        for (size_t i = 0; i < FItems.size(); ++i) {
            const TRect &r = FItems[i]->FRect;
            if (!hittable(r)) continue;
            // The points a rectangle hits lie strictly inside it: Left + 1 .. Right - 1.
            const int c0 = static_cast<int>((r.Left + 1 - left) * side / w);
            const int c1 = std::min(static_cast<int>((r.Right - 1 - left) * side / w), side - 1);
            const int r0 = static_cast<int>((r.Top + 1 - top) * side / h);
            const int r1 = std::min(static_cast<int>((r.Bottom - 1 - top) * side / h), side - 1);
            for (int y = r0; y <= r1; ++y)
                for (int x = c0; x <= c1; ++x) visit(static_cast<size_t>(y) * side + x, static_cast<int>(i));
        }
    };
    std::vector<int> start(static_cast<size_t>(side) * side + 1, 0);
    each([&](size_t cell, int) { ++start[cell + 1]; });
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    FHit.Start = start;
    FHit.Pins.assign(static_cast<size_t>(start.back()), 0);
    each([&](size_t cell, int i) { FHit.Pins[static_cast<size_t>(start[cell]++)] = i; });
}

namespace {

// Pins by package number for the recognised numbered layouts: slot k holds the last pin numbered
// k. A map whose designators are mostly not numbers is placed in list order; in a numbered map the
// few pins without a number (an exposed pad "EP", a die attach pad "DAP") are left over.
struct NumberedSlots {
    std::vector<TDrawableICPin *> Slots;  // index 1 .. n
    std::vector<TDrawableICPin *> Extra;
};

NumberedSlots numberedSlots(const TDrawableICPinout &pinout, int multiple) {
    int numbered = 0, highest = 0;
    for (int i = 0; i < pinout.Count(); ++i)
        if (const int k = pinPackageNumber(*pinout.Get(i)); k > 0) {
            ++numbered;
            highest = std::max(highest, k);
        }
    const bool inListOrder = numbered * 2 < pinout.Count();
    int n = inListOrder ? pinout.Count() : std::max(highest, numbered);
    // A stray far-off number (a pad numbered 1000 in a 64-pin map) must not stretch the package:
    // numbers beyond four times the pin count go to the middle with the other unnumbered pins.
    n = std::min(n, std::max(4 * pinout.Count(), 64));
    n = (n + multiple - 1) / multiple * multiple;
    NumberedSlots result;
    result.Slots.assign(static_cast<size_t>(n) + 1, nullptr);
    for (int i = 0; i < pinout.Count(); ++i) {
        const int k = inListOrder ? i + 1 : pinPackageNumber(*pinout.Get(i));
        if (k > 0 && k <= n)
            result.Slots[static_cast<size_t>(k)] = pinout.Get(i);
        else
            result.Extra.push_back(pinout.Get(i));
    }
    return result;
}

// Pins without a package number as pads side by side in the middle of the body, labelled with
// their designator (and name when there is room).
void drawCentrePads(Canvas &canvas, const TRect &body, const std::vector<TDrawableICPin *> &pads) {
    const int w = body.Right - body.Left, h = body.Bottom - body.Top;
    if (pads.empty() || w < 8 || h < 8) return;
    const double gap = w / 40.0, size = std::min((w / 2.0 - gap * (pads.size() - 1)) / pads.size(), h / 2.0);
    if (size < 2) return;
    const double total = size * pads.size() + gap * (pads.size() - 1);
    double x = body.Left + (w - total) / 2;
    const double y = body.Top + (h - size) / 2;
    canvas.SetPenColor(clBlack);
    for (TDrawableICPin *pin : pads) {
        const TRect r = roundedRect(x, y, x + size, y + size);
        canvas.SetBrushColor(stateColor(pin->FState));
        drawRect(canvas, r);
        pin->FRect = r;
        const int height = std::min(roundEven(size / 5), 16);
        if (height >= kMinLabelHeight) {
            canvas.SetFontHeight(height);
            for (const std::string &text : {pin->FName + " (" + pinDesignator(*pin) + ")", pinDesignator(*pin)}) {
                const int tw = canvas.TextWidth(text);
                if (tw > size - 4) continue;
                canvas.TextOut(roundEven(x + (size - tw) / 2), roundEven(y + (size - height) / 2), text);
                break;
            }
        }
        x += size + gap;
    }
}

}  // namespace

void TDrawableICPinout::DrawRecognised(Canvas &canvas, const TRect &ARect, TPackageLayout layout) {
    if (layout == TPackageLayout::GridArray) {
        drawGrid(canvas, ARect, *this, FGrid);
        return;
    }
    const bool quad = layout == TPackageLayout::QuadLeaded || layout == TPackageLayout::QuadLeadless ||
                      layout == TPackageLayout::ChipCarrier;
    const NumberedSlots numbered = numberedSlots(*this, quad ? 4 : 2);
    const std::vector<TDrawableICPin *> &slots = numbered.Slots;
    const int n = static_cast<int>(slots.size()) - 1;
    auto pin = [&slots](int number) {
        return number >= 1 && number < static_cast<int>(slots.size()) ? slots[static_cast<size_t>(number)] : nullptr;
    };
    TRect body;
    if (!quad) {
        body = drawDual(canvas, ARect, *this, DualSlots{n, layout == TPackageLayout::DualInLine, pin});
    } else {
        const int q = n / 4;
        // A chip carrier counts from the middle of its top side.
        const int first = layout == TPackageLayout::ChipCarrier ? 3 * q + q / 2 : 0;
        body = drawQuad(canvas, ARect, *this, QuadSlots{n, q, first, pin},
                        layout == TPackageLayout::QuadLeaded ? leadedQuadStyle() : leadlessQuadStyle());
    }
    drawCentrePads(canvas, body, numbered.Extra);
}

void TDrawableICPinout::DrawDIP(Canvas &canvas, const TRect &ARect) {
    drawDual(canvas, ARect, *this, DualSlots{Count(), true, [this](int number) { return GetPins(number); }});
}

void TDrawableICPinout::DrawTQFP(Canvas &canvas, const TRect &ARect) {
    drawQuad(canvas, ARect, *this, QuadSlots{Count(), Count() / 4, 0, [this](int number) { return GetPins(number); }},
             leadedQuadStyle());
}

void TDrawableICPinout::DrawMLF(Canvas &canvas, const TRect &ARect) {
    drawQuad(canvas, ARect, *this, QuadSlots{Count(), Count() / 4, 0, [this](int number) { return GetPins(number); }},
             leadlessQuadStyle());
}

void TDrawableICPinout::Draw(Canvas &canvas, TRect ARect) {
    canvas.SetBrushColor(clWindow);
    canvas.SetPenColor(canvas.BrushColor());
    canvas.Rectangle(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
    // Choosing the layout reads every designator: done again only for new pins or a new name.
    if (!FPlanned || FPlanName != FName) {
        FLayout = chooseLayout(*this);
        FGrid = FLayout.Layout == TPackageLayout::GridArray ? planGrid(*this) : GridPlan{};
        FPlanName = FName;
        FPlanned = true;
    }
    // An empty pin-out or an empty rectangle leaves only the cleared area (and no new hit areas).
    if (FItems.empty() || ARect.Right <= ARect.Left || ARect.Bottom <= ARect.Top) {
        BuildHitIndex();
        return;
    }
    switch (FLayout.Layout) {
        case TPackageLayout::None:
            break;
        case TPackageLayout::DIP:
            DrawDIP(canvas, ARect);
            break;
        case TPackageLayout::TQFP:
            DrawTQFP(canvas, ARect);
            break;
        case TPackageLayout::MLF:
            DrawMLF(canvas, ARect);
            break;
        default: {
            TRect area = ARect;
            if (FLayout.Guessed) {
                // A line at the top says the layout is a guess; the picture takes the rest.
                const int height = std::min(14, (ARect.Bottom - ARect.Top) / 20);
                if (height >= kMinLabelHeight) {
                    canvas.SetFontHeight(height);
                    canvas.SetBrushColor(clWindow);
                    canvas.TextOut(ARect.Left + 4, ARect.Top + 2, guessedLayoutCaption(FLayout.Layout));
                    area.Top += height + 4;
                }
            }
            DrawRecognised(canvas, area, FLayout.Layout);
            break;
        }
    }
    BuildHitIndex();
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
