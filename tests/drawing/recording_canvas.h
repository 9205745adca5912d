// SPDX-License-Identifier: GPL-3.0-or-later
// A canvas that records every drawing call, with a fixed-width font, so layouts can be compared to the pixel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "drawing/canvas.h"
#include "model/drawable_ic_pin.h"

namespace vantrel::test {

struct DrawOp {
    enum Kind { Rect, Text, Arc } kind = Rect;
    TRect box{};  // Rect: the box; Text: (x, y) in Left/Top; Arc: the bounding box
    TColor brush = 0, pen = 0;
    std::string text;
    CanvasFont font;
    int start = 0, length = 0;
};

class RecordingCanvas : public Canvas {
public:
    // Every character is charWidth(font height) pixels wide; by default half the height.
    explicit RecordingCanvas(std::function<int(int)> charWidth = [](int h) { return h / 2; })
        : FCharWidth(std::move(charWidth)) {}

    void Rectangle(int x1, int y1, int x2, int y2) override { ops.push_back(op(DrawOp::Rect, {x1, y1, x2, y2})); }
    void TextOut(int x, int y, const std::string &text) override {
        DrawOp o = op(DrawOp::Text, {x, y, 0, 0});
        o.text = text;
        o.font = FFont;
        ops.push_back(o);
    }
    int TextWidth(const std::string &text) override { return static_cast<int>(text.size()) * FCharWidth(FFont.Height); }
    void Arc(int x1, int y1, int x2, int y2, int start, int length) override {
        DrawOp o = op(DrawOp::Arc, {x1, y1, x2, y2});
        o.start = start;
        o.length = length;
        ops.push_back(o);
    }

    // The recorded rectangle with exactly this box, or null.
    const DrawOp *rect(const TRect &box) const {
        for (const DrawOp &op : ops)
            if (op.kind == DrawOp::Rect && op.box == box) return &op;
        return nullptr;
    }
    // The first text op drawing exactly text, or null.
    const DrawOp *text(const std::string &s) const {
        for (const DrawOp &op : ops)
            if (op.kind == DrawOp::Text && op.text == s) return &op;
        return nullptr;
    }
    const DrawOp *arc() const {
        for (const DrawOp &op : ops)
            if (op.kind == DrawOp::Arc) return &op;
        return nullptr;
    }

    std::vector<DrawOp> ops;

private:
    DrawOp op(DrawOp::Kind kind, const TRect &box) const {
        DrawOp o;
        o.kind = kind;
        o.box = box;
        o.brush = FBrush;
        o.pen = FPen;
        return o;
    }

    std::function<int(int)> FCharWidth;
};

}  // namespace vantrel::test
