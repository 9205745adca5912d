// SPDX-License-Identifier: GPL-3.0-or-later
// The pin-out model: look-up by number and by point, the layout dispatch and the links from boundary-scan pins.
#include <gtest/gtest.h>

#include "model/jtag_pins.h"
#include "recording_canvas.h"
#include "test_pinouts.h"
#include "text/errors.h"

namespace vantrel::test {
namespace {

TDrawableICPin *addPin(TDrawableICPinout &pinout, int number, const std::string &name = "X") {
    return pinout.Add(std::make_unique<TDrawableICPin>(number, name));
}

TEST(GetPins, LooksUpByNumberUpToTheCountAndTheLaterPinWins) {
    TDrawableICPinout pinout("TQFP");
    TDrawableICPin *five = addPin(pinout, 5, "first");
    addPin(pinout, 0, "zero");
    addPin(pinout, -1, "minus");
    TDrawableICPin *fiveAgain = addPin(pinout, 5, "second");
    TDrawableICPin *six = addPin(pinout, 6, "six");  // n = 5, so 6 is never found
    EXPECT_EQ(pinout.GetPins(5), fiveAgain);
    EXPECT_NE(pinout.GetPins(5), five);
    EXPECT_EQ(pinout.GetPins(0)->FName, "zero");
    EXPECT_EQ(pinout.GetPins(-1)->FName, "minus");
    EXPECT_EQ(pinout.GetPins(-2), nullptr);
    EXPECT_EQ(pinout.GetPins(3), nullptr);
    EXPECT_EQ(pinout.GetPins(6), nullptr);
    EXPECT_EQ(six->FNumber, 6);
    EXPECT_THROW(pinout.Get(5), EListError);
}

TEST(GetPinAt, HitsStrictlyInsideAndTheFirstPinWins) {
    TDrawableICPinout pinout("TQFP");
    TDrawableICPin *a = addPin(pinout, 1);
    TDrawableICPin *b = addPin(pinout, 2);
    addPin(pinout, 3);  // never drawn: zero rectangle
    a->FRect = {10, 10, 20, 20};
    b->FRect = {15, 15, 30, 30};
    struct Case {
        int x, y;
        TDrawableICPin *want;
    } cases[] = {{10, 15, nullptr}, {11, 15, a},       {20, 12, nullptr}, {19, 19, a},    {16, 16, a},
                 {25, 20, b},       {30, 20, nullptr}, {25, 29, b},       {0, 0, nullptr}};
    for (const Case &c : cases) EXPECT_EQ(pinout.GetPinAt(c.x, c.y), c.want) << c.x << "," << c.y;
}

// Which layout drew: DIP marks its notch with a half arc, the quad layouts pin 1 with a full circle.
std::string layoutOf(const RecordingCanvas &canvas) {
    const DrawOp *arc = canvas.arc();
    if (!arc) return canvas.ops.size() == 1 ? "cleared" : "?";
    if (arc->length == 2880) return "DIP";
    // The MLF body is larger than the TQFP body in the same box.
    return canvas.rect({49, 86, 151, 188}) ? "TQFP" : "MLF";
}

TEST(Draw, DispatchesByCaseSensitiveNameDipFirstThenByPackageFamily) {
    // The exact names come first; other spellings are recognised as their package family and
    // drawn in that family's scheme (the lower-case ones below look exactly like the exact ones).
    const struct {
        const char *name, *layout;
        TPackageLayout chosen;
        bool guessed;
    } cases[] = {{"DIP40", "DIP", TPackageLayout::DIP, false},
                 {"PDIP_TQFP", "DIP", TPackageLayout::DIP, false},
                 {"xxTQFP44", "TQFP", TPackageLayout::TQFP, false},
                 {"TQFP_MLF", "TQFP", TPackageLayout::TQFP, false},
                 {"MLF32", "MLF", TPackageLayout::MLF, false},
                 {"dip40", "DIP", TPackageLayout::DualInLine, false},
                 {"tqfp44", "TQFP", TPackageLayout::QuadLeaded, false},
                 {"QFN44", "MLF", TPackageLayout::QuadLeadless, false},
                 {"", "?", TPackageLayout::QuadLeaded, true}};
    for (const auto &c : cases) {
        auto pinout = makePinout(c.name, 44, [](int) { return std::string("RESET"); });
        RecordingCanvas canvas;
        pinout->Draw(canvas, {0, 0, 201, 275});
        if (!c.guessed) {
            EXPECT_EQ(layoutOf(canvas), c.layout) << c.name;
        }
        EXPECT_EQ(pinout->Layout(), (TLayoutChoice{c.chosen, c.guessed})) << c.name;
        const DrawOp &clear = canvas.ops.front();
        EXPECT_EQ(clear.box, (TRect{0, 0, 201, 275})) << c.name;
        EXPECT_EQ(clear.brush, clWindow);
        EXPECT_EQ(clear.pen, clWindow);
    }
}

TEST(Draw, EmptyPinoutOrEmptyRectangleOnlyClears) {
    for (const char *name : {"DIP40", "TQFP44", "MLF32", "OTHER"}) {
        TDrawableICPinout empty(name);
        RecordingCanvas canvas;
        empty.Draw(canvas, {5, 6, 201, 275});
        ASSERT_EQ(canvas.ops.size(), 1u) << name;
        EXPECT_EQ(canvas.ops[0].box, (TRect{5, 6, 201, 275}));

        auto pinout = makePinout(name, 8);
        RecordingCanvas flat;
        pinout->Draw(flat, {0, 0, 201, 0});
        EXPECT_EQ(flat.ops.size(), 1u) << name;
        EXPECT_EQ(pinout->GetPinAt(1, 1), nullptr);
    }
}

TEST(StateColor, MapsEachState) {
    EXPECT_EQ(stateColor(ISUNKNOWN), clWindow);
    EXPECT_EQ(stateColor(ISTRISTATE), 0x0086CBFFu);
    EXPECT_EQ(stateColor(ISON), 0x007E86F8u);
    EXPECT_EQ(stateColor(ISOFF), 0x00F8C77Eu);
    EXPECT_EQ(colorRed(clOn), 248);
    EXPECT_EQ(colorGreen(clOn), 134);
    EXPECT_EQ(colorBlue(clOn), 126);
}

TEST(UnlinkFrom, ClearsOnlyLinksIntoThatPinout) {
    TJTAGPins pins(nullptr);
    TJTAGPin *p1 = pins.Add(std::make_unique<TJTAGPin>(&pins));
    TJTAGPin *p2 = pins.Add(std::make_unique<TJTAGPin>(&pins));
    TJTAGPin *p3 = pins.Add(std::make_unique<TJTAGPin>(&pins));
    auto oldPinout = makePinout("DIP8", 2);
    TDrawableICPin elsewhere(1, "other");
    p1->FDrawable = oldPinout->Get(0);
    p2->FDrawable = &elsewhere;
    p3->FDrawable = oldPinout->Get(1);
    oldPinout->unlinkFrom(pins);
    oldPinout.reset();
    EXPECT_EQ(p1->FDrawable, nullptr);
    EXPECT_EQ(p2->FDrawable, &elsewhere);
    EXPECT_EQ(p3->FDrawable, nullptr);
}

TEST(RoundEven, HalvesGoToTheEvenNeighbour) {
    const struct {
        double in;
        int out;
    } cases[] = {{10.5, 10},  {11.5, 12},  {-0.5, 0}, {-1.5, -2},
                 {6.4375, 6}, {8.5625, 9}, {2.5, 2},  {1e300, 2147483647}};
    for (const auto &c : cases) EXPECT_EQ(roundEven(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace vantrel::test
