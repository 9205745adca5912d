// SPDX-License-Identifier: GPL-3.0-or-later
// The zoom and pan of a view along one axis: zooming keeps the point under the pointer, within the
// span's bounds; panning moves by pixels; the window is kept inside the content.
#include "view_window.h"

#include <gtest/gtest.h>

#include <cmath>

using vantrel::ViewWindow;

TEST(ViewWindow, ZoomKeepsTheContentUnderThePixelAndBoundsTheSpan) {
    const struct {
        ViewWindow view;
        double pixel, factor, wantSpan;
    } cases[] = {
        {{0.0, 1.0}, 100.0, 0.5, 0.5},      // zoom in at a quarter of the view
        {{0.25, 0.5}, 0.0, 0.5, 0.25},      // at the left edge
        {{0.25, 0.5}, 400.0, 2.0, 1.0},     // out at the right edge
        {{0.0, 1.0}, 200.0, 3.0, 1.0},      // out beyond the widest span
        {{0.4, 0.05}, 300.0, 0.01, 0.025},  // in beyond the narrowest span
        {{-5e9, 2e10}, 37.0, 0.8, 1.6e10},  // nanoseconds, before the first capture
    };
    for (const auto &c : cases) {
        ViewWindow view = c.view;
        const double anchor = view.At(c.pixel, 400.0);
        const double maxSpan = c.view.Start < 0 ? 1e12 : 1.0;
        view.ZoomAround(c.pixel, 400.0, c.factor, 0.025, maxSpan);
        EXPECT_DOUBLE_EQ(view.Span, c.wantSpan) << c.pixel << " x" << c.factor;
        EXPECT_NEAR(view.At(c.pixel, 400.0), anchor, 1e-9 * std::abs(c.view.Span)) << c.pixel << " x" << c.factor;
        EXPECT_NEAR(view.PixelOf(anchor, 400.0), c.pixel, 1e-9) << c.pixel << " x" << c.factor;
    }
}

TEST(ViewWindow, PanMovesByPixelsAndKeepWithinHoldsTheWindowInside) {
    ViewWindow view{0.25, 0.5};
    view.PanBy(100.0, 400.0);  // a quarter of the view
    EXPECT_DOUBLE_EQ(view.Start, 0.375);
    view.PanBy(-40.0, 400.0);
    EXPECT_DOUBLE_EQ(view.Start, 0.325);

    const struct {
        double start, span, lo, hi, wantStart;
    } cases[] = {
        {0.2, 0.5, 0.0, 1.0, 0.2},   // inside: stays
        {0.7, 0.5, 0.0, 1.0, 0.5},   // beyond the end: back to it
        {-0.3, 0.5, 0.0, 1.0, 0.0},  // before the start
        {0.3, 2.0, 0.0, 1.0, 0.0},   // wider than the content: from its start
        {90.0, 20.0, -1.0, 100.0, 80.0},
    };
    for (const auto &c : cases) {
        ViewWindow w{c.start, c.span};
        w.KeepWithin(c.lo, c.hi);
        EXPECT_DOUBLE_EQ(w.Start, c.wantStart) << c.start << " " << c.span;
        EXPECT_DOUBLE_EQ(w.Span, c.span);
    }
}
