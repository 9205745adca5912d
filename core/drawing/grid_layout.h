// The grid array layout (BGA, PGA, LGA, CSP): a top view of the ball grid.
#pragma once

#include "drawing/drawable_ic_pinout.h"

namespace vantrel {

// Places every pin whose designator is a grid position ("A1", "AC17"); others are not drawn.
void drawGrid(Canvas &canvas, const TRect &ARect, const TDrawableICPinout &pinout);

}  // namespace vantrel
