// SPDX-License-Identifier: GPL-3.0-or-later
// A part's package picture with a fault's pins marked.
#include "fault_picture.h"

#include <QPainter>
#include <algorithm>

#include "model/jtag_device.h"
#include "model/pin_map.h"
#include "package_picture.h"

namespace vantrel {
namespace {

// The rings stay legible round the pins of a small picture: never narrower than this.
constexpr int kMinRingRadius = 8;

}  // namespace

FaultPicture::FaultPicture(const TJTAGDevice &device, const std::string &package, QWidget *parent)
    : PaintBox(parent), pinout_(package) {
    if (const auto map = devicePinMap(device, package))
        for (const PinMapEntry &entry : *map)
            for (const PinMapElement &element : entry.Elements) {
                auto figure = std::make_unique<TDrawableICPin>(element.Number, element.Label);
                figure->FDesignator = element.Designator;
                pinout_.Add(std::move(figure));
            }
    connect(this, &PaintBox::Paint, this, [this](QPainter *painter) {
        painter->fillRect(rect(), kPictureBackground);
        painter->drawImage(0, 0, picture_);
        painter->save();
        paintMarks(*painter);
        painter->restore();
    });
    connect(this, &PaintBox::Resized, this, [this] {
        picture_ = QImage(size(), QImage::Format_RGB32);
        picture_.fill(kPictureBackground);
        draw();
    });
    connect(this, &PaintBox::ViewChanged, this, [this] {
        draw();
        update();
    });
    SetPinSource([this]() -> const TDrawableICPinout * { return &pinout_; },
                 [this](const TDrawableICPin &pin) { return pinTip(pin); });
}

void FaultPicture::setMarks(std::vector<PinMark> marks) {
    marks_ = std::move(marks);
    update();
}

const TDrawableICPin *FaultPicture::figure(const std::string &designator) const {
    for (int i = 0; i < pinout_.Count(); ++i)
        if (pinout_.Get(i)->FDesignator == designator) return pinout_.Get(i);
    return nullptr;
}

void FaultPicture::draw() {
    if (!picture_.isNull()) drawPinout(pinout_, picture_, textCache_, PictureRect());
}

// The pin filled in its net's colour with a ring round it, all rings of one size (that of the
// package's pins); a pin that read wrong gets a second, wider ring. The rings are half transparent,
// so that the pin numbers under them stay legible.
void FaultPicture::paintMarks(QPainter &painter) const {
    double pinSize = 0;
    for (int i = 0; i < pinout_.Count(); ++i) {
        const TRect &r = pinout_.Get(i)->FRect;
        pinSize = std::max<double>(pinSize, std::max(r.Right - r.Left, r.Bottom - r.Top));
    }
    const double radius = std::max<double>(kMinRingRadius, pinSize * 0.7);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const PinMark &mark : marks_) {
        const TDrawableICPin *pin = figure(mark.designator);
        if (!pin) continue;
        const QRectF box(QPointF(pin->FRect.Left, pin->FRect.Top), QPointF(pin->FRect.Right, pin->FRect.Bottom));
        QColor colour = mark.colour;
        colour.setAlpha(170);
        painter.fillRect(box, colour);
        colour.setAlpha(210);
        painter.setPen(QPen(colour, 2.5));
        painter.drawEllipse(box.center(), radius, radius);
        if (mark.readWrong) painter.drawEllipse(box.center(), radius + 4, radius + 4);
    }
}

QString FaultPicture::pinTip(const TDrawableICPin &pin) const {
    QString tip = tr("Pin %1: %2").arg(QString::fromStdString(pin.FDesignator), QString::fromStdString(pin.FName));
    for (const PinMark &mark : marks_)
        if (mark.designator == pin.FDesignator && mark.readWrong) tip += QLatin1Char('\n') + tr("liest falsch");
    return tip;
}

}  // namespace vantrel
