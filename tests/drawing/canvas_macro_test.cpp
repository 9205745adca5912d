// SPDX-License-Identifier: GPL-3.0-or-later
// The canvas keeps its TextOut in a translation unit where the platform headers have defined
// TextOut as a macro before it (the Win32 headers do, for TextOutA and TextOutW): the call below
// names the Qt canvas's own method, compiled elsewhere, and links only under its real name.
#include <gtest/gtest.h>

#ifndef TextOut
#define TextOut TextOutW
#endif

#include <QImage>

#include "qt_app.h"
#include "qt_canvas.h"

TEST(CanvasTextOut, KeepsItsNameAfterAPlatformMacro) {
    vantrel::test::ensureGuiApp();
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        vantrel::QtCanvas canvas(image);
        canvas.SetBrushColor(vantrel::clOff);
        canvas.SetFontHeight(10);
        canvas.QtCanvas::TextOut(2, 2, "A");
    }
    EXPECT_EQ(image.pixel(2, 2) & 0xFFFFFF, 0x7EC7F8u) << "the text cell filled with the brush colour";
}
