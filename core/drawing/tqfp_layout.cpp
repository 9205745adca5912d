// SPDX-License-Identifier: GPL-3.0-or-later
// The quad flat layout: gull-wing leads of three segments, numbers inside the body, names outside.
#include "drawing/package_layout.h"
#include "drawing/quad_layout.h"

namespace vantrel {

namespace {

class TQFPStyle : public QuadStyle {
public:
    std::string SizingLabel(const TDrawableICPin &pin) const override { return pin.FName; }
    // A quarter of the size is left for the leads.
    int BodySize(int X) const override { return X - X / 4; }
    double LabelGap(double PH) const override { return 2 * PH + PH / 3 + 4; }

    double SideStart(QuadSide side, const QuadFrame &f) const override {
        const double PH = f.PH;
        if (side == QuadSide::Right) return 2 * PH + PH / 3 + f.BodyRight - 1;  // the lead tip
        if (side == QuadSide::Bottom) return f.BodyBottom;
        return f.BodyTop - (2 * PH + PH / 3) + 1;  // top: the lead tip
    }

    // The number's cell: left side 3 pixels inside the body, right side ending 3 pixels inside;
    // bottom and top read upward (the cell right of x, ending at y).
    TRect NumberBox(Canvas &canvas, QuadSide side, const TDrawableICPin &pin, double AX, double AY,
                    double PH) const override {
        const std::string num = pinDesignator(pin);
        const int tw = canvas.TextWidth(num), h = canvas.FontHeight();
        switch (side) {
            case QuadSide::Left: {
                const int x = roundEven(AX + 3), y = roundEven(AY - PH / 3);
                return {x, y, x + tw, y + h};
            }
            case QuadSide::Right: {
                const int x = roundEven(AX - (2 * PH + PH / 3) - 3 - tw), y = roundEven(AY - PH / 3);
                return {x, y, x + tw, y + h};
            }
            case QuadSide::Bottom: {
                const int x = roundEven(AX - PH / 3), y = roundEven(AY - 3);
                return {x, y - tw, x + h, y};
            }
            case QuadSide::Top:
                break;
        }
        const int x = roundEven(AX - PH / 3), y = roundEven(tw + AY + 2 * PH + 6);
        return {x, y - tw, x + h, y};
    }

    void Labels(Canvas &canvas, QuadSide side, const TDrawableICPin &pin, double AX, double AY, double PH,
                bool withNumber) const override {
        const std::string &name = pin.FName;
        const std::string num = pinDesignator(pin);
        const TRect box = NumberBox(canvas, side, pin, AX, AY, PH);
        switch (side) {
            case QuadSide::Left:
                canvas.TextOut(roundEven(AX - canvas.TextWidth(name) - 2 * PH - 4), roundEven(AY - PH / 3), name);
                if (withNumber) canvas.TextOut(box.Left, box.Top, num);
                break;
            case QuadSide::Right:
                canvas.TextOut(roundEven(AX + 4), roundEven(AY - PH / 3), name);
                if (withNumber) canvas.TextOut(box.Left, box.Top, num);
                break;
            case QuadSide::Bottom:
                DrawRotatedText(canvas, roundEven(AX - PH / 3), roundEven(canvas.TextWidth(name) + AY + 2 * PH + 4),
                                name, 90);
                if (withNumber) DrawRotatedText(canvas, box.Left, box.Bottom, num, 90);
                break;
            case QuadSide::Top:
                DrawRotatedText(canvas, roundEven(AX - PH / 3), roundEven(AY - 3), name, 90);
                if (withNumber) DrawRotatedText(canvas, box.Left, box.Bottom, num, 90);
                break;
        }
    }

    // Left and right: the whole lead. Bottom and top: only PH + PH / 3 from AY - 1.
    TRect HitRect(QuadSide side, double AX, double AY, double PH) const override {
        if (side == QuadSide::Left || side == QuadSide::Right)
            return roundedRect(AX - 2 * PH - PH / 3, AY, AX + 1, AY + PH);
        return roundedRect(AX, AY - 1, AX + PH, AY - 1 + PH + PH / 3);
    }

    void Shapes(Canvas &canvas, QuadSide side, double AX, double AY, double PH) const override {
        if (side == QuadSide::Left || side == QuadSide::Right) {
            drawRect(canvas, roundedRect(AX - PH, AY, AX + 1, AY + PH));
            drawRect(canvas, roundedRect(AX - PH - PH / 3, AY, AX - PH + 1, AY + PH));
            drawRect(canvas, roundedRect(AX - 2 * PH - PH / 3, AY, AX - PH - PH / 3 + 1, AY + PH));
        } else {
            drawRect(canvas, roundedRect(AX, AY - 1, AX + PH, AY + PH));
            drawRect(canvas, roundedRect(AX, AY + PH - 1, AX + PH, AY + PH + PH / 3));
            drawRect(canvas, roundedRect(AX, AY - 1 + PH + PH / 3, AX + PH, AY + 2 * PH + PH / 3));
        }
    }
};

}  // namespace

const QuadStyle &leadedQuadStyle() {
    static const TQFPStyle style;
    return style;
}

}  // namespace vantrel
