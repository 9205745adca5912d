// SPDX-License-Identifier: GPL-3.0-or-later
// The grid array layout: a top view of the balls, rows from the designators' letters, columns
// from their numbers, ball A1 top left and marked, empty places where no ball is.
#include "drawing/grid_layout.h"

#include <algorithm>
#include <unordered_map>

#include "drawing/package_layout.h"
#include "drawing/quad_layout.h"

namespace vantrel {

namespace {

// The largest font from start down to the readable size at which text is at most width wide; 0 if none.
int fittingHeight(Canvas &canvas, const std::string &text, int start, double width) {
    for (int h = start; h >= kMinLabelHeight; --h) {
        canvas.SetFontHeight(h);
        if (canvas.TextWidth(text) <= width) return h;
    }
    return 0;
}

void centredText(Canvas &canvas, double cx, int top, const std::string &text) {
    canvas.TextOut(roundEven(cx - canvas.TextWidth(text) / 2.0), top, text);
}

}  // namespace

GridPlan planGrid(const TDrawableICPinout &pinout) {
    GridPlan plan;
    plan.Rows = gridRows(pinout);
    std::unordered_map<std::string, int> rowIndex;
    for (size_t i = 0; i < plan.Rows.size(); ++i) rowIndex.emplace(plan.Rows[i], static_cast<int>(i));
    plan.Places.reserve(static_cast<size_t>(pinout.Count()));
    TGridPosition position;
    for (int i = 0; i < pinout.Count(); ++i) {
        if (!parseGridDesignator(pinout.Get(i)->FDesignator, position)) continue;
        plan.Places.push_back({i, rowIndex.at(position.Row), position.Column - 1});
        plan.Columns = std::max(plan.Columns, position.Column);
    }
    return plan;
}

void drawGrid(Canvas &canvas, const TRect &ARect, const TDrawableICPinout &pinout, const GridPlan &plan) {
    if (plan.Places.empty()) return;
    const std::vector<std::string> &rows = plan.Rows;
    const int columns = plan.Columns;
    const int nRows = static_cast<int>(rows.size());

    // One pitch per place; a margin of 1.5 places around the grid holds the body edge and the
    // row and column names.
    const int L = ARect.Left, T = ARect.Top, W = ARect.Right - ARect.Left, H = ARect.Bottom - ARect.Top;
    const double pitch = std::min(W / (columns + 3.0), H / (nRows + 3.0));
    if (pitch <= 0) return;
    const double x0 = L + (W - columns * pitch) / 2, y0 = T + (H - nRows * pitch) / 2;
    const TRect body =
        roundedRect(x0 - pitch / 2, y0 - pitch / 2, x0 + (columns + 0.5) * pitch, y0 + (nRows + 0.5) * pitch);
    canvas.SetPenColor(clBlack);
    canvas.SetBrushColor(clWindow);
    drawRect(canvas, body);
    // Ball A1's corner: a circle in the body's margin beside the first ball.
    const TRect mark = roundedRect(x0 - 0.4 * pitch, y0 - 0.4 * pitch, x0 - 0.1 * pitch, y0 - 0.1 * pitch);
    if (mark.Right - mark.Left >= 2) canvas.Arc(mark.Left, mark.Top, mark.Right, mark.Bottom, 0, 5760);

    // Row and column names outside the body, where they are readable.
    const int axisHeight = std::min(roundEven(0.45 * pitch), 18);
    if (axisHeight >= kMinLabelHeight) {
        canvas.SetFontHeight(axisHeight);
        const int above = body.Top - 2 - axisHeight, below = body.Bottom + 2;
        for (int c = 0; c < columns; ++c) {
            const std::string text = std::to_string(c + 1);
            const double cx = x0 + (c + 0.5) * pitch;
            const TRect column = roundedRect(cx - pitch / 2, above, cx + pitch / 2, below + axisHeight);
            if (!canvas.Visible(column)) continue;
            centredText(canvas, cx, above, text);
            centredText(canvas, cx, below, text);
        }
        for (int r = 0; r < nRows; ++r) {
            const int top = roundEven(y0 + (r + 0.5) * pitch - axisHeight / 2.0);
            const TRect line{body.Left - 4 * axisHeight, top, body.Right + 4 * axisHeight, top + axisHeight};
            if (!canvas.Visible(line)) continue;
            canvas.TextOut(body.Left - 3 - canvas.TextWidth(rows[static_cast<size_t>(r)]), top,
                           rows[static_cast<size_t>(r)]);
            canvas.TextOut(body.Right + 3, top, rows[static_cast<size_t>(r)]);
        }
    }

    // The balls, filled with their state colours; a large ball carries its port name and, when
    // there is room for two lines, its designator under it.
    const double d = 0.72 * pitch;
    const int nameStart = std::min(roundEven(0.32 * d), 16);
    const bool ballLabels = nameStart >= kMinLabelHeight;
    for (const GridPlan::Place &place : plan.Places) {
        TDrawableICPin &pin = *pinout.Get(place.Pin);
        const double cx = x0 + (place.Column + 0.5) * pitch, cy = y0 + (place.Row + 0.5) * pitch;
        const TRect r = roundedRect(cx - d / 2, cy - d / 2, cx + d / 2, cy + d / 2);
        pin.FRect = r;
        if (!canvas.Visible(r)) continue;
        canvas.SetBrushColor(stateColor(pin.FState));
        canvas.Ellipse(r.Left, r.Top, r.Right, r.Bottom);
        if (!ballLabels) continue;
        // Inside the circle a centred line may be about 0.85 of the diameter wide.
        const int nameHeight = fittingHeight(canvas, pin.FName, nameStart, 0.85 * d);
        if (nameHeight == 0) continue;
        if (2.2 * nameHeight <= 0.7 * d) {
            centredText(canvas, cx, roundEven(cy - 1.05 * nameHeight), pin.FName);
            canvas.SetFontHeight(nameHeight);
            centredText(canvas, cx, roundEven(cy + 0.05 * nameHeight), pinDesignator(pin));
        } else {
            centredText(canvas, cx, roundEven(cy - nameHeight / 2.0), pin.FName);
        }
    }
}

}  // namespace vantrel
