// SPDX-License-Identifier: GPL-3.0-or-later
// The QPainter canvas on a real image: the rectangle pixel rule and rotated text placement.
#include "qt_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <algorithm>

#include "drawing/drawable_ic_pinout.h"
#include "qt_app.h"

namespace vantrel::test {
namespace {

class QtCanvasTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ensureGuiApp(); }
    QImage image{120, 120, QImage::Format_RGB32};
    void SetUp() override { image.fill(Qt::white); }
    QRgb at(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
};

TEST_F(QtCanvasTest, RectangleFillsTheHalfOpenBoxAndOutlinesItsBorderPixels) {
    {
        QtCanvas canvas(image);
        canvas.SetBrushColor(clOn);
        canvas.SetPenColor(clBlack);
        canvas.Rectangle(10, 20, 15, 26);  // pixels 10..14 x 20..25
    }
    EXPECT_EQ(at(10, 20), 0u);
    EXPECT_EQ(at(14, 25), 0u);
    EXPECT_EQ(at(12, 22), 0xF8867Eu);  // clOn is $007E86F8: red F8, green 86, blue 7E
    EXPECT_EQ(at(15, 22), 0xFFFFFFu);
    EXPECT_EQ(at(12, 26), 0xFFFFFFu);
    EXPECT_EQ(at(9, 22), 0xFFFFFFu);
}

TEST_F(QtCanvasTest, WindowColourComesFromThePalette) {
    {
        QtCanvas canvas(image);
        canvas.SetBrushColor(clWindow);
        canvas.SetPenColor(clWindow);
        canvas.Rectangle(0, 0, 120, 120);
    }
    EXPECT_EQ(image.pixel(60, 60), QGuiApplication::palette().color(QPalette::Window).rgb());
}

TEST_F(QtCanvasTest, RotatedTextReadsUpwardRightOfXAndAboveY) {
    const int x = 40, y = 100;
    CanvasFont before;
    int width = 0;
    {
        QtCanvas canvas(image);
        canvas.SetBrushColor(clTristate);
        canvas.SetFontHeight(14);
        before = canvas.Font();
        width = canvas.TextWidth("PORTA12");
        DrawRotatedText(canvas, x, y, "PORTA12", 90);
        EXPECT_EQ(canvas.Font(), before) << "the canvas font is left as it was";
    }
    ASSERT_GT(width, 30);
    int minX = 1000, maxX = -1, minY = 1000, maxY = -1;
    for (int py = 0; py < image.height(); ++py)
        for (int px = 0; px < image.width(); ++px)
            if (at(px, py) != 0xFFFFFFu) {
                minX = std::min(minX, px), maxX = std::max(maxX, px);
                minY = std::min(minY, py), maxY = std::max(maxY, py);
            }
    // The cell turned about (x, y): x .. x + height to the right, y - width .. y upward.
    EXPECT_EQ(minX, x);
    EXPECT_EQ(maxX, x + 14 - 1);
    EXPECT_EQ(maxY, y - 1);
    EXPECT_EQ(minY, y - width);
    // Black glyph pixels exist inside the filled cell.
    int dark = 0;
    for (int py = minY; py <= maxY; ++py)
        for (int px = minX; px <= maxX; ++px) dark += qGray(image.pixel(px, py)) < 80;
    EXPECT_GT(dark, 20);
}

TEST_F(QtCanvasTest, TextCellIsFontHeightHighAndTextWidthWide) {
    int width = 0, wider = 0;
    {
        QtCanvas canvas(image);
        canvas.SetBrushColor(clOff);
        canvas.SetFontHeight(10);
        canvas.TextOut(5, 5, "AB");
        width = canvas.TextWidth("AB");
        canvas.SetFontHeight(20);
        wider = canvas.TextWidth("AB");
    }
    EXPECT_GT(wider, width);
    const QRgb off = 0x7EC7F8;  // clOff is $00F8C77E
    EXPECT_EQ(at(5, 5), off);
    EXPECT_EQ(at(5, 14), off);
    EXPECT_EQ(at(5 + width - 1, 14), off);
    EXPECT_EQ(at(5, 15), 0xFFFFFFu);
    EXPECT_EQ(at(5 + width, 10), 0xFFFFFFu);
    EXPECT_EQ(at(4, 10), 0xFFFFFFu);
}

}  // namespace
}  // namespace vantrel::test

namespace vantrel::test {
namespace {

// Balls are copied from one smooth drawing per size and colour: the centre has the state colour,
// the corners of the box stay as they were, and every ball of a grid is found at its hit area.
TEST_F(QtCanvasTest, BallsOfAGridShowTheirStateColoursAtTheirHitAreas) {
    TDrawableICPinout pinout("FBGA");
    const TDrawableICPinState states[] = {ISON, ISOFF, ISTRISTATE};
    for (const char *row : {"A", "B", "C", "D"})
        for (int c = 1; c <= 4; ++c) {
            TDrawableICPin *pin =
                pinout.Add(std::make_unique<TDrawableICPin>(0, std::string("N") + row + std::to_string(c)));
            pin->FDesignator = row + std::to_string(c);
            pin->FState = states[(row[0] - 'A' + c) % 3];
        }
    QImage big(400, 400, QImage::Format_RGB32);
    big.fill(Qt::white);
    {
        QtCanvas canvas(big);
        pinout.Draw(canvas, TRect{0, 0, 400, 400});
    }
    if (!qEnvironmentVariableIsEmpty("VANTREL_SAVE_PICTURES"))
        big.save(qEnvironmentVariable("VANTREL_SAVE_PICTURES") + "/grid.png");
    for (int i = 0; i < pinout.Count(); ++i) {
        const TDrawableICPin *pin = pinout.Get(i);
        const TRect &r = pin->FRect;
        const QRgb centre = big.pixel((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2) & 0xFFFFFF;
        const TColor c = stateColor(pin->FState);
        EXPECT_EQ(centre, static_cast<QRgb>((colorRed(c) << 16) | (colorGreen(c) << 8) | colorBlue(c))) << pin->FName;
        EXPECT_NE(big.pixel(r.Left, r.Top) & 0xFFFFFF, centre) << pin->FName << ": a round ball";
        EXPECT_EQ(pinout.GetPinAt((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), pin);
    }
}

}  // namespace
}  // namespace vantrel::test
