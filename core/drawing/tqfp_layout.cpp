// The quad flat layout: gull-wing leads of three segments, numbers inside the body, names outside.
#include "drawing/quad_layout.h"

namespace vantrel {

namespace {

class TQFPStyle : public QuadStyle {
public:
    std::string SizingLabel(const TDrawableICPin &pin) const override { return pin.FName; }
    // A quarter of the size is left for the leads.
    int BodySize(int X) const override { return X - X / 4; }

    double SideStart(QuadSide side, const QuadFrame &f) const override {
        const double PH = f.PH;
        if (side == QuadSide::Right) return 2 * PH + PH / 3 + f.BodyRight - 1;  // the lead tip
        if (side == QuadSide::Bottom) return f.BodyBottom;
        return f.BodyTop - (2 * PH + PH / 3) + 1;  // top: the lead tip
    }

    void Labels(Canvas &canvas, QuadSide side, const TDrawableICPin &pin, double AX, double AY,
                double PH) const override {
        const std::string &name = pin.FName;
        const std::string num = std::to_string(pin.FNumber);
        switch (side) {
            case QuadSide::Left:
                canvas.TextOut(roundEven(AX - canvas.TextWidth(name) - 2 * PH - 4), roundEven(AY - PH / 3), name);
                canvas.TextOut(roundEven(AX + 3), roundEven(AY - PH / 3), num);
                break;
            case QuadSide::Right:
                canvas.TextOut(roundEven(AX + 4), roundEven(AY - PH / 3), name);
                canvas.TextOut(roundEven(AX - (2 * PH + PH / 3) - 3 - canvas.TextWidth(num)), roundEven(AY - PH / 3),
                               num);
                break;
            case QuadSide::Bottom:
                DrawRotatedText(canvas, roundEven(AX - PH / 3), roundEven(canvas.TextWidth(name) + AY + 2 * PH + 4),
                                name, 90);
                DrawRotatedText(canvas, roundEven(AX - PH / 3), roundEven(AY - 3), num, 90);
                break;
            case QuadSide::Top:
                DrawRotatedText(canvas, roundEven(AX - PH / 3), roundEven(AY - 3), name, 90);
                DrawRotatedText(canvas, roundEven(AX - PH / 3), roundEven(canvas.TextWidth(num) + AY + 2 * PH + 6), num,
                                90);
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

void TDrawableICPinout::DrawTQFP(Canvas &canvas, const TRect &ARect) {
    drawQuad(canvas, ARect, *this, TQFPStyle());
}

}  // namespace vantrel
