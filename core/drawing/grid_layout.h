// SPDX-License-Identifier: GPL-3.0-or-later
// The grid array layout (BGA, PGA, LGA, CSP): a top view of the ball grid.
#pragma once

#include "drawing/drawable_ic_pinout.h"
#include "drawing/grid_plan.h"

namespace vantrel {

GridPlan planGrid(const TDrawableICPinout &pinout);

// Places every pin whose designator is a grid position ("A1", "AC17"); others are not drawn.
void drawGrid(Canvas &canvas, const TRect &ARect, const TDrawableICPinout &pinout, const GridPlan &plan);

}  // namespace vantrel
