// SPDX-License-Identifier: GPL-3.0-or-later
// The three worked examples of the layouts (DIP 40, TQFP 44, MLF 44 in the 201 x 275 paint box) to the pixel.
#include <gtest/gtest.h>

#include "recording_canvas.h"
#include "test_pinouts.h"

namespace vantrel::test {
namespace {

const TRect paintBox{0, 0, 201, 275};

TEST(WorkedExample, Dip40) {
    // The widest name is 6 characters, 24 pixels at font height 9.
    auto pinout = makePinout(
        "DIP40", 40, [](int i) { return i == 9 ? std::string("RESETN") : std::string("P").append(std::to_string(i)); });
    pinout->GetPins(1)->FState = ISON;
    RecordingCanvas canvas;
    pinout->Draw(canvas, paintBox);

    const DrawOp *body = canvas.rect({45, 0, 155, 274});
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->pen, clBlack);
    EXPECT_EQ(body->brush, clWindow);
    ASSERT_NE(canvas.arc(), nullptr);
    EXPECT_EQ(canvas.arc()->box, (TRect{87, -13, 113, 13}));
    EXPECT_EQ(canvas.arc()->start, 2880);
    EXPECT_EQ(canvas.arc()->length, 2880);

    const DrawOp *pin1 = canvas.rect({36, 4, 46, 13});
    ASSERT_NE(pin1, nullptr);
    EXPECT_EQ(pin1->brush, clOn);
    EXPECT_EQ(pinout->GetPins(1)->FRect, (TRect{36, 4, 46, 13}));
    ASSERT_NE(canvas.text("1"), nullptr);
    EXPECT_EQ(canvas.text("1")->box.Left, 48);
    EXPECT_EQ(canvas.text("1")->box.Top, 4);
    EXPECT_EQ(canvas.text("1")->font.Height, 9);

    EXPECT_EQ(pinout->GetPins(20)->FRect, (TRect{36, 251, 46, 260}));
    EXPECT_EQ(pinout->GetPins(40)->FRect, (TRect{154, 4, 164, 13}));
    ASSERT_NE(canvas.text("P40"), nullptr);
    EXPECT_EQ(canvas.text("P40")->box.Left, 168);
    // Pitch 13: pin 2 under pin 1, pin 39 under pin 40.
    EXPECT_EQ(pinout->GetPins(2)->FRect.Top, 17);
    EXPECT_EQ(pinout->GetPins(39)->FRect.Top, 17);
    // The name ends 4 pixels left of the pin square.
    EXPECT_EQ(canvas.text("P1")->box.Left, 36 - 8 - 4);
}

TEST(WorkedExample, Tqfp44) {
    // The widest name is 5 characters, 30 pixels at the sizing font height 12.
    auto pinout = makePinout(
        "TQFP44", 44, [](int i) { return i == 7 ? std::string("RESET") : std::string("P").append(std::to_string(i)); });
    pinout->GetPins(12)->FState = ISOFF;
    RecordingCanvas canvas;
    pinout->Draw(canvas, paintBox);

    EXPECT_NE(canvas.rect({49, 86, 151, 188}), nullptr) << "body";
    ASSERT_NE(canvas.arc(), nullptr);
    EXPECT_EQ(canvas.arc()->box, (TRect{59, 96, 65, 102}));
    EXPECT_EQ(canvas.arc()->length, 5760);

    // Pin 1, top of the left side.
    for (const TRect &r : {TRect{45, 92, 50, 96}, TRect{43, 92, 46, 96}, TRect{39, 92, 44, 96}})
        EXPECT_NE(canvas.rect(r), nullptr) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    EXPECT_EQ(pinout->GetPins(1)->FRect, (TRect{39, 92, 50, 96}));
    const DrawOp *num1 = canvas.text("1");
    ASSERT_NE(num1, nullptr);
    EXPECT_EQ(num1->box.Left, 52);
    EXPECT_EQ(num1->box.Top, 91);
    EXPECT_EQ(num1->font.Height, 6);
    EXPECT_EQ(pinout->GetPins(2)->FRect.Top, 101);  // AY 100.52

    // Pin 12, first of the bottom side, its number rotated to read upward.
    for (const TRect &r : {TRect{55, 187, 59, 192}, TRect{55, 191, 59, 194}, TRect{55, 193, 59, 198}}) {
        const DrawOp *lead = canvas.rect(r);
        ASSERT_NE(lead, nullptr) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
        EXPECT_EQ(lead->brush, clOff);
    }
    EXPECT_EQ(pinout->GetPins(12)->FRect, (TRect{55, 187, 59, 193}));
    const DrawOp *num12 = canvas.text("12");
    ASSERT_NE(num12, nullptr);
    EXPECT_EQ(num12->box.Left, 54);
    EXPECT_EQ(num12->box.Top, 185);
    EXPECT_EQ(num12->font.Escapement, 900);

    // Pin 33, top of the right side.
    EXPECT_EQ(pinout->GetPins(33)->FRect, (TRect{150, 92, 161, 96}));
    ASSERT_NE(canvas.text("P33"), nullptr);
    EXPECT_EQ(canvas.text("P33")->box.Left, 164);
    EXPECT_EQ(canvas.text("P33")->box.Top, 91);

    // Pin 44, left end of the top side.
    for (const TRect &r : {TRect{55, 76, 59, 81}, TRect{55, 80, 59, 83}, TRect{55, 82, 59, 87}})
        EXPECT_NE(canvas.rect(r), nullptr) << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
    EXPECT_EQ(pinout->GetPins(44)->FRect, (TRect{55, 76, 59, 82}));
    ASSERT_NE(canvas.text("P44"), nullptr);
    EXPECT_EQ(canvas.text("P44")->box.Left, 54);
    EXPECT_EQ(canvas.text("P44")->box.Top, 74);
    EXPECT_EQ(canvas.text("P44")->font.Escapement, 900);
}

TEST(WorkedExample, Mlf44) {
    // Labels are "NAME (n)"; at a quarter of the height per character the widest, "RESET (20)",
    // is 30 pixels at the sizing font height 12.
    auto pinout = makePinout(
        "MLF44", 44, [](int i) { return i == 20 ? std::string("RESET") : std::string("P").append(std::to_string(i)); });
    RecordingCanvas canvas([](int h) { return h / 4; });
    pinout->Draw(canvas, paintBox);

    EXPECT_NE(canvas.rect({32, 69, 168, 205}), nullptr) << "body";
    ASSERT_NE(canvas.arc(), nullptr);
    EXPECT_EQ(canvas.arc()->box, (TRect{45, 82, 53, 90}));

    EXPECT_NE(canvas.rect({30, 77, 36, 83}), nullptr);
    EXPECT_EQ(pinout->GetPins(1)->FRect, (TRect{30, 77, 36, 83}));
    ASSERT_NE(canvas.text("P1 (1)"), nullptr);
    EXPECT_EQ(canvas.text("P1 (1)")->box.Top, 75);
    EXPECT_EQ(canvas.text("P1 (1)")->font.Height, 9);

    EXPECT_EQ(pinout->GetPins(12)->FRect, (TRect{40, 200, 46, 207}));
    EXPECT_EQ(pinout->GetPins(33)->FRect, (TRect{164, 77, 171, 83}));
    ASSERT_NE(canvas.text("(33) P33"), nullptr);
    EXPECT_EQ(canvas.text("(33) P33")->box.Left, 174);
    EXPECT_EQ(pinout->GetPins(44)->FRect, (TRect{40, 66, 46, 73}));
    ASSERT_NE(canvas.text("(44) P44"), nullptr);
    EXPECT_EQ(canvas.text("(44) P44")->box.Top, 64);
    // Every pad is its hit area.
    for (int i = 1; i <= 44; ++i) EXPECT_NE(canvas.rect(pinout->GetPins(i)->FRect), nullptr) << "pin " << i;
}

}  // namespace
}  // namespace vantrel::test
