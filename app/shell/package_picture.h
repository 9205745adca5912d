// Drawing a package picture into the panel's off-screen image through the Qt canvas.
#pragma once

#include <QColor>
#include <QImage>

#include "qt_canvas.h"

namespace vantrel {

class TDrawableICPinout;

// The paint box's own colour (red 255, green 203, blue 134), seen only before a picture is drawn.
inline const QColor kPictureBackground(255, 203, 134);

// Draws the pin-out into the whole image (rectangle 0, 0, width, height); the cache keeps fonts
// and laid-out labels for the next picture.
void drawPinout(TDrawableICPinout &pinout, QImage &image, QtCanvas::TextCache &cache);

}  // namespace vantrel
