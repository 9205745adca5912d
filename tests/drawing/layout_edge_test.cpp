// SPDX-License-Identifier: GPL-3.0-or-later
// Edge cases of the DIP, TQFP and MLF layouts: odd and missing pins, narrow boxes, sizing and hit areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "recording_canvas.h"
#include "test_pinouts.h"

namespace vantrel::test {
namespace {

const TRect paintBox{0, 0, 201, 275};

const DrawOp *bodyOf(const RecordingCanvas &canvas) {
    // The body is the first black-outlined rectangle after the clear.
    for (const DrawOp &op : canvas.ops)
        if (op.kind == DrawOp::Rect && op.pen == clBlack) return &op;
    return nullptr;
}

int labelFontHeight(const RecordingCanvas &canvas) {
    for (auto it = canvas.ops.rbegin(); it != canvas.ops.rend(); ++it)
        if (it->kind == DrawOp::Text) return it->font.Height;
    return -1;
}

TEST(DipLayout, OnePinStandsAloneAtTheTopOfTheRightColumn) {
    auto pinout = makePinout("DIP1", 1);
    RecordingCanvas canvas;
    pinout->Draw(canvas, paintBox);
    const TDrawableICPin *pin = pinout->GetPins(1);
    const DrawOp *body = bodyOf(canvas);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(pin->FRect.Left, body->box.Right - 1);  // right column
    EXPECT_GT(pin->FRect.Bottom - pin->FRect.Top, body->box.Bottom - body->box.Top) << "PinHeight = H / 0.75";
}

TEST(DipLayout, OddCountPutsTheExtraPinInTheRightColumnBelowTheLeft) {
    auto pinout = makePinout("DIP5", 5);
    RecordingCanvas canvas;
    pinout->Draw(canvas, paintBox);
    const int left = pinout->GetPins(1)->FRect.Left;
    const int right = pinout->GetPins(5)->FRect.Left;
    EXPECT_EQ(pinout->GetPins(2)->FRect.Left, left);
    for (int i : {3, 4, 5}) EXPECT_EQ(pinout->GetPins(i)->FRect.Left, right) << i;
    EXPECT_GT(pinout->GetPins(3)->FRect.Top, pinout->GetPins(2)->FRect.Top);  // 3 is below 2
    EXPECT_EQ(pinout->GetPins(5)->FRect.Top, pinout->GetPins(1)->FRect.Top);  // 5 faces 1
}

TEST(Layouts, MissingNumbersLeaveEmptySlotsAndNumbersAboveNAreNotDrawn) {
    for (const char *name : {"DIP8", "TQFP8", "MLF8"}) {
        TDrawableICPinout pinout(name);
        for (int number : {1, 2, 4, 5, 6, 7, 8, 9}) pinout.Add(std::make_unique<TDrawableICPin>(number, "N"));
        for (int i = 0; i < pinout.Count(); ++i) pinout.Get(i)->FState = ISON;
        // Few pins size the font large (MiddleY div q); narrow characters keep the labels in the box.
        RecordingCanvas canvas([](int h) { return h / 16; });
        pinout.Draw(canvas, {0, 0, 800, 800});
        // Pin 9 is above n = 8; slot 3 is empty and drawn in the window colour without labels.
        EXPECT_EQ(pinout.GetPins(9), nullptr) << name;
        EXPECT_EQ(pinout.Get(7)->FRect, TRect{}) << name;
        int windowSlots = 0, stateSlots = 0;
        for (const DrawOp &op : canvas.ops) {
            if (op.kind != DrawOp::Rect || op.pen != clBlack) continue;
            (op.brush == clOn ? stateSlots : windowSlots) += 1;
        }
        const int shapesPerSlot = std::string(name) == "TQFP8" ? 3 : 1;
        EXPECT_EQ(stateSlots, 7 * shapesPerSlot) << name;
        EXPECT_EQ(windowSlots, 1 + shapesPerSlot) << name << ": the body and slot 3";
        EXPECT_EQ(canvas.text("3"), nullptr) << name;
        EXPECT_EQ(canvas.text("N (3)"), nullptr) << name;
    }
}

TEST(DipLayout, PinHeightRoundsHalvesToEven) {
    // n = 8: PinHeight = Round(ICHeight / 6); 63 / 6 = 10.5 gives 10, 75 / 6 = 12.5 gives 12.
    // 69 / 6 = 11.5 would give 12, but then the column (6 + 3 * 18 + 12 = 72) overruns the box:
    // the body shrinks to 64 and the pins are 11 high.
    const struct { int height, pinHeight; } cases[] = {{63, 10}, {75, 12}, {69, 11}, {60, 10}};
    for (const auto &c : cases) {
        auto pinout = makePinout("DIP8", 8, [](int) { return std::string("A"); });
        RecordingCanvas canvas;
        pinout->Draw(canvas, {0, 0, 1000, c.height});
        EXPECT_EQ(labelFontHeight(canvas), c.pinHeight) << c.height;
        const TRect r = pinout->GetPins(1)->FRect;
        EXPECT_EQ(r.Bottom - r.Top, c.pinHeight) << c.height;
    }
}

TEST(DipLayout, NarrowingShrinksTheBodyInStepsOfFive) {
    auto pinout = makePinout("DIP40", 40);
    int smallest = 275;
    for (int width = 201; width >= 40; width -= 7) {
        RecordingCanvas canvas;
        pinout->Draw(canvas, {0, 0, width, 275});
        const DrawOp *body = bodyOf(canvas);
        ASSERT_NE(body, nullptr);
        // The body spans ICHeight div 2 on each side of the middle, so with ICHeight = 275 - 5k
        // its drawn height is 275 - 5k (k odd) or 274 - 5k (k even).
        const int height = body->box.Bottom - body->box.Top;
        EXPECT_LE((275 - height) % 5, 1) << width;
        EXPECT_EQ(body->box.Top, 137 - height / 2) << width;
        if (width == 201) {
            EXPECT_EQ(height, 274) << "the first pass fits: the body spans the whole height";
        }
        smallest = std::min(smallest, height);
    }
    EXPECT_LT(smallest, 200);
}

TEST(Layouts, VeryNarrowOrTinyRectanglesTerminateWithoutFailing) {
    const TRect boxes[] = {{0, 0, 1, 275}, {0, 0, 3, 3}, {0, 0, 201, 1}, {0, 0, 20, 20}, {10, 10, 11, 11}};
    for (const char *name : {"DIP40", "TQFP44", "MLF44"}) {
        auto pinout = makePinout(name, 44, [](int) { return std::string("VERY_LONG_PORT_NAME"); });
        for (const TRect &box : boxes) {
            RecordingCanvas canvas;
            ASSERT_NO_THROW(pinout->Draw(canvas, box)) << name;
            for (const DrawOp &op : canvas.ops)
                for (int v : {op.box.Left, op.box.Top, op.box.Right, op.box.Bottom})
                    EXPECT_LT(std::abs(v), 10000) << name << ": no runaway coordinates";
        }
    }
}

TEST(DipLayout, NarrowBoxStopsAtOnePixelPins) {
    auto pinout = makePinout("DIP40", 40, [](int) { return std::string("VERY_LONG_PORT_NAME"); });
    RecordingCanvas canvas;
    pinout->Draw(canvas, {0, 0, 5, 275});
    const TRect r = pinout->GetPins(1)->FRect;
    EXPECT_EQ(r.Bottom - r.Top, 1);  // the smallest body that still gives 1-pixel pins
    EXPECT_EQ(labelFontHeight(canvas), -1) << "1-pixel labels are not drawn";
}

TEST(QuadLayouts, FewerThanFourPinsDrawOnlyTheClearedRectangle) {
    for (const char *name : {"TQFP", "MLF"})
        for (int n = 1; n <= 3; ++n) {
            auto pinout = makePinout(name, n);
            RecordingCanvas canvas;
            ASSERT_NO_THROW(pinout->Draw(canvas, paintBox));
            EXPECT_EQ(canvas.ops.size(), 1u) << name << n;
            EXPECT_EQ(pinout->GetPinAt(100, 137), nullptr);
        }
}

// The side of a pin: the body edge its hit area sticks out of.
std::string sideOf(const TRect &r, const TRect &body) {
    if (r.Left < body.Left) return "L";
    if (r.Right > body.Right) return "R";
    if (r.Top < body.Top) return "T";
    if (r.Bottom > body.Bottom) return "B";
    return "?";
}

TEST(QuadLayouts, PinsRunCounterClockwiseFromPinOneTopLeft) {
    for (const char *name : {"TQFP44", "MLF44"}) {
        auto pinout = makePinout(name, 44);
        RecordingCanvas canvas;
        pinout->Draw(canvas, paintBox);
        const TRect body = bodyOf(canvas)->box;
        std::string sides;
        for (int i = 1; i <= 44; ++i) sides += sideOf(pinout->GetPins(i)->FRect, body);
        EXPECT_EQ(sides, std::string(11, 'L') + std::string(11, 'B') + std::string(11, 'R') + std::string(11, 'T'))
            << name;
        // Down the left, along the bottom to the right, up the right side, along the top to the left.
        EXPECT_LT(pinout->GetPins(1)->FRect.Top, pinout->GetPins(11)->FRect.Top);
        EXPECT_LT(pinout->GetPins(12)->FRect.Left, pinout->GetPins(22)->FRect.Left);
        EXPECT_GT(pinout->GetPins(23)->FRect.Top, pinout->GetPins(33)->FRect.Top);
        EXPECT_GT(pinout->GetPins(34)->FRect.Left, pinout->GetPins(44)->FRect.Left);
        EXPECT_EQ(pinout->GetPins(33)->FRect.Top, pinout->GetPins(1)->FRect.Top);
        EXPECT_EQ(pinout->GetPins(44)->FRect.Left, pinout->GetPins(12)->FRect.Left);
    }
}

TEST(QuadLayouts, FortyTwoPinsLeaveTheLastTwoUndrawn) {
    for (const char *name : {"TQFP42", "MLF42"}) {
        auto pinout = makePinout(name, 42);
        RecordingCanvas canvas;
        pinout->Draw(canvas, paintBox);
        for (int i = 1; i <= 40; ++i) EXPECT_NE(pinout->GetPins(i)->FRect, TRect{}) << name << i;
        EXPECT_EQ(pinout->GetPins(41)->FRect, TRect{}) << name;
        EXPECT_EQ(pinout->GetPins(42)->FRect, TRect{}) << name;
        EXPECT_EQ(canvas.text("P41"), nullptr);
    }
}

TEST(QuadLayouts, TheBodyIsSizedFromTheSmallerSide) {
    // Names of 5 characters, half the font height per character; q = 11.
    auto pinout = makePinout("TQFP44", 44, [](int) { return std::string("ABCDE"); });
    RecordingCanvas high, wide;
    // 201 x 275, higher than wide: font 137 div 11 = 12, names 30 px, X = 201 - 64 = 137, ICWidth 103.
    pinout->Draw(high, {0, 0, 201, 275});
    // 275 x 201, wider than high: font 100 div 11 = 9, names 20 px, X = 201 - 44 = 157, ICWidth 118.
    pinout->Draw(wide, {0, 0, 275, 201});
    const TRect h = bodyOf(high)->box, w = bodyOf(wide)->box;
    EXPECT_EQ(h, (TRect{49, 86, 151, 188}));  // ICWidth div 2 on each side of the middle
    EXPECT_EQ(w, (TRect{78, 41, 196, 159}));
}

TEST(QuadLayouts, MlfBodyIsLargerThanTqfpBodyInTheSameBox) {
    // Equally wide labels: TQFP names of 8 characters, MLF labels "Pnn (nn)".
    auto tqfp = makePinout("TQFP44", 44, [](int) { return std::string("ABCDEFGH"); });
    auto mlf = makePinout("MLF44", 44, [](int i) { return "P" + std::to_string(i + 10); });
    RecordingCanvas a, b;
    tqfp->Draw(a, paintBox);
    mlf->Draw(b, paintBox);
    EXPECT_GT(bodyOf(b)->box.Right - bodyOf(b)->box.Left, bodyOf(a)->box.Right - bodyOf(a)->box.Left);
}

TEST(TqfpLayout, TopLeadTipsHitAndBottomLeadTipsDoNot) {
    auto pinout =
        makePinout("TQFP44", 44, [](int i) { return i == 7 ? std::string("RESET") : "P" + std::to_string(i); });
    RecordingCanvas canvas;
    pinout->Draw(canvas, paintBox);
    // Pin 44 (top): lead from y 76 to 87, hit area 76..82 at the tip. Pin 12 (bottom): lead 187..198.
    EXPECT_EQ(pinout->GetPinAt(57, 77), pinout->GetPins(44));
    EXPECT_EQ(pinout->GetPinAt(57, 85), nullptr);
    EXPECT_EQ(pinout->GetPinAt(57, 188), pinout->GetPins(12));
    EXPECT_EQ(pinout->GetPinAt(57, 196), nullptr);
    // Left and right leads hit over their whole length.
    EXPECT_EQ(pinout->GetPinAt(40, 94), pinout->GetPins(1));
    EXPECT_EQ(pinout->GetPinAt(49, 94), pinout->GetPins(1));
}

TEST(TqfpLayout, NumbersStartAndEndThreePixelsInsideTheBody) {
    auto pinout =
        makePinout("TQFP44", 44, [](int i) { return i == 7 ? std::string("RESET") : "P" + std::to_string(i); });
    RecordingCanvas canvas;
    pinout->Draw(canvas, paintBox);
    const TRect body = bodyOf(canvas)->box;
    const DrawOp *left = canvas.text("5");
    const DrawOp *right = canvas.text("25");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->box.Left, body.Left + 3);
    // Label font 6: 3 pixels per character; the right number ends 3 pixels inside the body's
    // last column (BodyRight - 1), where the right lead starts.
    EXPECT_EQ(right->box.Left + 2 * 3, body.Right - 1 - 3);
}

TEST(MlfLayout, LabelsCarryNameAndNumberInSideOrder) {
    // n = 8 (q = 2): pin 3 lies on the bottom side; n = 4 (q = 1): pin 3 lies on the right side.
    auto eight = makePinout("MLF8", 8, [](int i) { return i == 3 ? std::string("PD1") : "P" + std::to_string(i); });
    auto four = makePinout("MLF4", 4, [](int i) { return i == 3 ? std::string("PD1") : "P" + std::to_string(i); });
    RecordingCanvas a([](int h) { return h / 16; }), b([](int h) { return h / 16; });
    eight->Draw(a, {0, 0, 800, 800});
    four->Draw(b, {0, 0, 800, 800});
    EXPECT_NE(a.text("PD1 (3)"), nullptr);
    EXPECT_NE(a.text("P1 (1)"), nullptr);  // left
    EXPECT_NE(a.text("(6) P6"), nullptr);  // right
    EXPECT_NE(a.text("(8) P8"), nullptr);  // top
    EXPECT_NE(b.text("(3) PD1"), nullptr);
    EXPECT_EQ(b.text("PD1 (3)"), nullptr);
    // Only the label is written for a pin: nothing inside the body.
    EXPECT_EQ(a.text("3"), nullptr);
}

TEST(MlfLayout, OuterAndInnerPartsOfAPadHit) {
    // The worked example's pads: PH / 3 is about 1.9 pixels, so the outer third is 2 pixels wide.
    auto pinout =
        makePinout("MLF44", 44, [](int i) { return i == 20 ? std::string("RESET") : "P" + std::to_string(i); });
    RecordingCanvas canvas([](int h) { return h / 4; });
    pinout->Draw(canvas, paintBox);
    const TRect body = bodyOf(canvas)->box;
    const TRect pad = pinout->GetPins(1)->FRect;
    const int y = (pad.Top + pad.Bottom) / 2;
    ASSERT_LT(pad.Left + 1, body.Left);
    EXPECT_EQ(pinout->GetPinAt(pad.Left + 1, y), pinout->GetPins(1)) << "outside the body outline";
    EXPECT_EQ(pinout->GetPinAt(body.Left + 2, y), pinout->GetPins(1)) << "inside the body outline";
}

}  // namespace
}  // namespace vantrel::test
