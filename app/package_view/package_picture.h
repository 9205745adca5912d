// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a package picture into the panel's off-screen image through the Qt canvas, and what the
// package view tells about a pin.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include "model/drawable_ic_pin.h"
#include "model/pin_conflict.h"
#include "qt_canvas.h"

class QPainter;
class QRect;
class QRectF;

namespace vantrel {

class TDrawableICPinout;
class TJTAGDevice;

// The paint box's own colour (red 255, green 203, blue 134), seen only before a picture is drawn.
inline const QColor kPictureBackground(255, 203, 134);

// The mark of a pin in conflict (driven one level, read the other): apart from the levels' red and
// blue, the tristate orange and the recording's rings, and with a shape of its own (a triangle with
// "!"), so that it is told apart without its colour.
inline const QColor kConflictColour(200, 0, 160);
// The conflict in the window's language ("getrieben 1, liest 0"), empty for none.
QString conflictText(PinConflict conflict);
// A warning triangle with "!" in the conflict colour, centred in the box.
void paintConflictTriangle(QPainter &painter, const QRectF &box);
// The pin's rectangle (in the view) outlined and the triangle over it.
void paintConflictMark(QPainter &painter, const QRect &pin);

// Draws the pin-out into the whole image (rectangle 0, 0, width, height); the cache keeps fonts
// and laid-out labels for the next picture.
void drawPinout(TDrawableICPinout &pinout, QImage &image, QtCanvas::TextCache &cache);
// The same into the rectangle area of the image (a zoomed view: larger than the image, shifted);
// only what falls into the image is drawn.
void drawPinout(TDrawableICPinout &pinout, QImage &image, QtCanvas::TextCache &cache, const TRect &area);

// The tool tip of a pin of the device's package picture: port name, designator, function, cell
// numbers, the state last read and the state asked for (rich text), and a conflict. levelsKnown
// false: the last capture is not one of the instruction in force, so the state read shows as unknown.
QString pinToolTip(const TDrawableICPin &pin, const TJTAGDevice *device, bool levelsKnown = true,
                   PinConflict conflict = PinConflict::None);

}  // namespace vantrel
