// SPDX-License-Identifier: GPL-3.0-or-later
// The package picture: the drawable pins of one pin map, their layout by package name and hit testing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "drawing/canvas.h"
#include "drawing/grid_plan.h"
#include "drawing/package_layout.h"
#include "model/drawable_ic_pin.h"

namespace vantrel {

class TJTAGPins;

// The fill colour of a pin in a state (clWindow for a state not yet sampled).
TColor stateColor(TDrawableICPinState state);

// Owns its drawable pins. The boundary-scan pins link to them without owning them
// (TJTAGPin::FDrawable), so whoever destroys a pin-out while those pins live must first call
// unlinkFrom on their pin list; a link into a destroyed pin-out is then never followed.
class TDrawableICPinout {
public:
    explicit TDrawableICPinout(std::string AName) : FName(std::move(AName)) {}
    TDrawableICPinout(const TDrawableICPinout &) = delete;
    TDrawableICPinout &operator=(const TDrawableICPinout &) = delete;

    TDrawableICPin *Add(std::unique_ptr<TDrawableICPin> pin);
    int Count() const { return static_cast<int>(FItems.size()); }
    TDrawableICPin *Get(int index) const;  // list index error outside 0..Count-1

    // By package pin number: none above Count(); of two pins with one number the later wins.
    TDrawableICPin *GetPins(int Idx) const;
    // The first pin whose hit area holds (X, Y) strictly inside its border, or none. After a
    // Draw it looks only at the pins near the point (the hit areas Draw wrote are indexed).
    TDrawableICPin *GetPinAt(int X, int Y) const;
    // Clears, then draws the layout the name selects: "DIP", else "TQFP", else "MLF" (case-sensitive);
    // otherwise the package family the name and the designators show (chooseLayout), or a guess
    // that the picture names in a line at its top.
    void Draw(Canvas &canvas, TRect ARect);
    // The layout the last Draw chose.
    const TLayoutChoice &Layout() const { return FLayout; }

    // Clears every link of pins that points at one of this pin-out's drawable pins.
    void unlinkFrom(TJTAGPins &pins) const;

    std::string FName;

private:
    void DrawDIP(Canvas &canvas, const TRect &ARect);
    void DrawTQFP(Canvas &canvas, const TRect &ARect);
    void DrawMLF(Canvas &canvas, const TRect &ARect);
    void DrawRecognised(Canvas &canvas, const TRect &ARect, TPackageLayout layout);
    void BuildHitIndex();

    std::vector<std::unique_ptr<TDrawableICPin>> FItems;
    TLayoutChoice FLayout;
    // The layout and the grid places as worked out for FPlanName and the pins since the last Add.
    bool FPlanned = false;
    std::string FPlanName;
    GridPlan FGrid;
    // Hit areas by cells of a coarse grid over their bounds: for each cell the list positions of
    // the pins whose area reaches into it, in list order (offsets into FHitPins per cell).
    struct HitIndex {
        bool Valid = false;
        TRect Bounds;
        int Columns = 0, Rows = 0;
        std::vector<int> Start, Pins;
    } FHit;
};

}  // namespace vantrel
