// SPDX-License-Identifier: GPL-3.0-or-later
// One part of the board in its package, with the pins of a fault marked: a ring in the colour of
// the pin's net, a second ring round the pins that read wrong. Its figures are its own: the chip's
// pins stay linked to the panel's picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <string>
#include <vector>

#include "drawing/drawable_ic_pinout.h"
#include "paint_box.h"
#include "qt_canvas.h"

namespace vantrel {

class TJTAGDevice;

struct PinMark {
    std::string designator;  // the package pin: "23", "B4"
    QColor colour;           // its net's
    bool readWrong = false;  // the fault names this pin
};

class FaultPicture : public PaintBox {
    Q_OBJECT
public:
    // The device's pin map `package` (its figures copied, the device not kept).
    FaultPicture(const TJTAGDevice &device, const std::string &package, QWidget *parent = nullptr);

    void setMarks(std::vector<PinMark> marks);
    const std::vector<PinMark> &marks() const { return marks_; }
    // The figure of the package pin, or none.
    const TDrawableICPin *figure(const std::string &designator) const;
    int pinCount() const { return pinout_.Count(); }

private:
    void draw();
    void paintMarks(QPainter &painter) const;
    QString pinTip(const TDrawableICPin &pin) const;

    TDrawableICPinout pinout_;
    QImage picture_;
    QtCanvas::TextCache textCache_;
    std::vector<PinMark> marks_;
};

}  // namespace vantrel
