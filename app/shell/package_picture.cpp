// The package picture drawn through the Qt canvas.
#include "package_picture.h"

#include "drawing/drawable_ic_pinout.h"
#include "qt_canvas.h"

namespace vantrel {

void drawPinout(TDrawableICPinout &pinout, QImage &image, QtCanvas::TextCache &cache) {
    QtCanvas canvas(image, cache);
    pinout.Draw(canvas, TRect{0, 0, image.width(), image.height()});
}

}  // namespace vantrel
