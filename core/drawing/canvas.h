// SPDX-License-Identifier: GPL-3.0-or-later
// The abstract 2D canvas the package layouts draw on, its colours and its pixel conventions.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "model/drawable_ic_pin.h"

// The Win32 headers define TextOut as a macro (TextOutA or TextOutW). Where they come first, the
// canvas keeps its own method name: include this header after <windows.h>, never before it.
#ifdef TextOut
#undef TextOut
#endif

namespace vantrel {

// A 24-bit colour written $00BBGGRR (blue in the high byte); values with the top bit set name a
// system colour that the canvas resolves when it draws.
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x00000000;
constexpr TColor clWindow = 0x80000005;  // the platform's window background, resolved by the canvas
constexpr TColor clTristate = 0x0086CBFF;
constexpr TColor clOn = 0x007E86F8;
constexpr TColor clOff = 0x00F8C77E;

constexpr int colorRed(TColor c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int colorGreen(TColor c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int colorBlue(TColor c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

// What a canvas needs to select a font. Escapement and orientation are tenths of a degree,
// counter-clockwise; a canvas that cannot set them apart uses the escapement for both.
struct CanvasFont {
    int Height = 12;  // the character cell's height in pixels; heights below 1 count as 1
    int Escapement = 0;
    int Orientation = 0;
    bool operator==(const CanvasFont &) const = default;
};

// The contract every canvas keeps, so that layouts are right to the pixel on any of them:
// - x grows to the right, y downward, all coordinates are pixels;
// - Rectangle(x1, y1, x2, y2) fills x1 <= x < x2, y1 <= y < y2 with the brush and outlines those
//   pixels with a 1-pixel line in the pen colour; an empty or inverted box draws nothing;
// - TextOut(x, y, s) puts the top-left corner of the text cell at (x, y), fills the cell with the
//   brush and draws s in black; with an escapement the cell turns about (x, y), so at 90 degrees
//   the text reads upward, the cell lies right of x and ends at y;
// - TextWidth(s) is the horizontal extent of s in the current font, unrotated;
// - Arc angles are sixteenths of a degree, 0 at 3 o'clock, counter-clockwise; 5760 is a full circle.
class Canvas {
public:
    virtual ~Canvas() = default;

    // Brush, pen and font are plain state that the drawing calls read.
    void SetBrushColor(TColor color) { FBrush = color; }
    TColor BrushColor() const { return FBrush; }
    void SetPenColor(TColor color) { FPen = color; }
    TColor PenColor() const { return FPen; }
    CanvasFont Font() const { return FFont; }
    void SetFont(const CanvasFont &font) { FFont = font; }
    void SetFontHeight(int height) { FFont.Height = height; }
    int FontHeight() const { return FFont.Height; }

    virtual void Rectangle(int x1, int y1, int x2, int y2) = 0;
    virtual void TextOut(int x, int y, const std::string &text) = 0;
    virtual int TextWidth(const std::string &text) = 0;
    virtual void Arc(int x1, int y1, int x2, int y2, int start, int length) = 0;
    // The ellipse inscribed in x1 <= x < x2, y1 <= y < y2, filled with the brush and outlined with
    // the pen; a canvas without ellipses draws the rectangle.
    virtual void Ellipse(int x1, int y1, int x2, int y2) { Rectangle(x1, y1, x2, y2); }

    // The part of the canvas that is seen; a layout may leave out what lies wholly outside it
    // (labels of pins scrolled out of a zoomed view). Everything by default.
    void SetVisibleArea(const TRect &area) { FVisible = area; }
    const TRect &VisibleArea() const { return FVisible; }
    bool Visible(const TRect &r) const {
        return r.Right > FVisible.Left && r.Left < FVisible.Right && r.Bottom > FVisible.Top && r.Top < FVisible.Bottom;
    }

protected:
    TColor FBrush = clWindow, FPen = clBlack;
    CanvasFont FFont;
    TRect FVisible{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min(),
                   std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()};
};

// Labels smaller than this character cell are not drawn: the pin shows its state colour only.
constexpr int kMinLabelHeight = 6;

// Nearest integer, halves to the even neighbour (the rounding every layout coordinate uses).
int roundEven(double value);

// Draws text turned by angle degrees counter-clockwise about (x, y) and leaves the canvas font as
// it found it. At 90 degrees the text reads upward, its cell right of x and ending at y.
void DrawRotatedText(Canvas &canvas, int x, int y, const std::string &text, double angle);

}  // namespace vantrel
