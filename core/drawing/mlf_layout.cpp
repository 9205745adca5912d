// SPDX-License-Identifier: GPL-3.0-or-later
// The leadless quad layout: one pad per pin across the body outline, one label "name (number)" outside.
#include "drawing/package_layout.h"
#include "drawing/quad_layout.h"

namespace vantrel {

namespace {

class MLFStyle : public QuadStyle {
public:
    // Built with append: g++ 12 warns falsely (-Wrestrict) on chains of operator+ at -O2.
    static std::string nameFirst(const TDrawableICPin &pin) {
        std::string label = pin.FName;
        return label.append(" (").append(pinDesignator(pin)).append(")");
    }
    static std::string numberFirst(const TDrawableICPin &pin) {
        std::string label = "(";
        return label.append(pinDesignator(pin)).append(") ").append(pin.FName);
    }

    std::string SizingLabel(const TDrawableICPin &pin) const override { return nameFirst(pin); }
    // No leads: the body takes the whole remaining size.
    int BodySize(int X) const override { return X; }
    double LabelGap(double PH) const override { return PH / 3 + 4; }

    double SideStart(QuadSide side, const QuadFrame &f) const override {
        const double PH = f.PH;
        if (side == QuadSide::Right) return PH / 3 + f.BodyRight;
        if (side == QuadSide::Bottom) return f.BodyBottom - 2 * (PH / 3);
        return f.BodyTop - PH / 3;
    }

    // The pad is drawn after the label and covers whatever part of it lies underneath.
    void Labels(Canvas &canvas, QuadSide side, const TDrawableICPin &pin, double AX, double AY, double PH,
                bool) const override {
        switch (side) {
            case QuadSide::Left: {
                const std::string label = nameFirst(pin);
                canvas.TextOut(roundEven(AX - canvas.TextWidth(label) - 4), roundEven(AY - PH / 3), label);
                break;
            }
            case QuadSide::Bottom: {
                const std::string label = nameFirst(pin);
                DrawRotatedText(canvas, roundEven(AX - PH / 3), roundEven(canvas.TextWidth(label) + AY + PH + 4), label,
                                90);
                break;
            }
            case QuadSide::Right:
                canvas.TextOut(roundEven(AX + 4), roundEven(AY - PH / 3), numberFirst(pin));
                break;
            case QuadSide::Top:
                DrawRotatedText(canvas, roundEven(AX - PH / 3), roundEven(AY - 3), numberFirst(pin), 90);
                break;
        }
    }

    // The hit area is the pad itself, on every side.
    TRect HitRect(QuadSide side, double AX, double AY, double PH) const override {
        switch (side) {
            case QuadSide::Left:
                return roundedRect(AX - PH / 3, AY, AX + 2 * (PH / 3), AY + PH);
            case QuadSide::Right:
                return roundedRect(AX - PH, AY, AX + 1, AY + PH);
            case QuadSide::Bottom:
            case QuadSide::Top:
                break;
        }
        return roundedRect(AX, AY - 1, AX + PH, AY + PH);
    }

    void Shapes(Canvas &canvas, QuadSide side, double AX, double AY, double PH) const override {
        drawRect(canvas, HitRect(side, AX, AY, PH));
    }
};

}  // namespace

const QuadStyle &leadlessQuadStyle() {
    static const MLFStyle style;
    return style;
}

}  // namespace vantrel
