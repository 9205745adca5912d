// SPDX-License-Identifier: GPL-3.0-or-later
// The package picture drawn through the Qt canvas, and the tool tip of one of its pins.
#include "package_picture.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "drawing/drawable_ic_pinout.h"
#include "model/jtag_device.h"
#include "qt_canvas.h"

namespace vantrel {

void drawPinout(TDrawableICPinout &pinout, QImage &image, QtCanvas::TextCache &cache) {
    drawPinout(pinout, image, cache, TRect{0, 0, image.width(), image.height()});
}

void drawPinout(TDrawableICPinout &pinout, QImage &image, QtCanvas::TextCache &cache, const TRect &area) {
    QtCanvas canvas(image, cache);
    // Outside a zoomed picture the box shows the window colour, not the paint box's own.
    if (area != TRect{0, 0, image.width(), image.height()}) image.fill(canvas.toQColor(clWindow));
    pinout.Draw(canvas, area);
}

namespace {

QString latin1(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

QString stateText(TJTAGPinState state) {
    switch (state) {
        case JSON:
            return QCoreApplication::translate("vantrel::PaintBox", "high (1)");
        case JSOFF:
            return QCoreApplication::translate("vantrel::PaintBox", "low (0)");
        case JSTRISTATE:
            return QCoreApplication::translate("vantrel::PaintBox", "hochohmig (Z)");
        case JSUNKNOWN:
            break;
    }
    return QCoreApplication::translate("vantrel::PaintBox", "unbekannt");
}

const TJTAGPin *pinOf(const TDrawableICPin &drawable, const TJTAGDevice *device) {
    if (!device || !device->FPins) return nullptr;
    for (int i = 0; i < device->FPins->Count(); ++i)
        if (device->FPins->Get(i)->FDrawable == &drawable) return device->FPins->Get(i);
    return nullptr;
}

}  // namespace

QString conflictText(PinConflict conflict) {
    switch (conflict) {
        case PinConflict::Driven1Reads0:
            return QCoreApplication::translate("vantrel::PaintBox", "getrieben 1, liest 0");
        case PinConflict::Driven0Reads1:
            return QCoreApplication::translate("vantrel::PaintBox", "getrieben 0, liest 1");
        case PinConflict::None:
            break;
    }
    return {};
}

void paintConflictTriangle(QPainter &painter, const QRectF &box) {
    const double side = std::min(box.width(), box.height());
    const QPointF c = box.center();
    const double h = side * 0.87;
    QPainterPath triangle;
    triangle.moveTo(c.x(), c.y() - h / 2);
    triangle.lineTo(c.x() + side / 2, c.y() + h / 2);
    triangle.lineTo(c.x() - side / 2, c.y() + h / 2);
    triangle.closeSubpath();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(kConflictColour);
    painter.drawPath(triangle);
    // The "!": a bar and a dot, white on the triangle.
    const double w = std::max(1.5, side / 8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(c.x() - w / 2, c.y() - h * 0.18, w, h * 0.36));
    painter.drawRect(QRectF(c.x() - w / 2, c.y() + h * 0.25, w, w));
    painter.restore();
}

void paintConflictMark(QPainter &painter, const QRect &pin) {
    painter.save();
    painter.setPen(QPen(kConflictColour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(pin.adjusted(-2, -2, 2, 2));
    painter.restore();
    // The triangle a little larger than the pin, legible however small the pin is drawn.
    const double side = std::clamp(std::max(pin.width(), pin.height()) * 1.2, 10.0, 28.0);
    paintConflictTriangle(painter, QRectF(QPointF(pin.center()) - QPointF(side / 2, side / 2), QSizeF(side, side)));
}

QString pinToolTip(const TDrawableICPin &pin, const TJTAGDevice *device, bool levelsKnown, PinConflict conflict) {
    auto esc = [](const std::string &s) { return QString::fromStdString(s).toHtmlEscaped(); };
    const TJTAGPin *jtag = pinOf(pin, device);
    QString tip = QStringLiteral("<b>%1</b>").arg(esc(jtag ? jtag->FName : pin.FName));
    tip += QStringLiteral("<br>") +
           QCoreApplication::translate("vantrel::PaintBox", "Pin %1").arg(esc(pinDesignator(pin)));
    if (!jtag || jtag->CellCount() == 0)
        return tip + QStringLiteral("<br>") +
               QCoreApplication::translate("vantrel::PaintBox", "keine Boundary-Scan-Zelle");
    const TBoundaryCellFunction type = jtag->GetType();
    // An output with an input cell of its own drives and reads its pad: bidirectional, both cells named.
    QString function = latin1(cellFunctionKeyword(type));
    if (jtag->isBidirectional() && jtag->hasSeparateInputCell())
        function = QStringLiteral("bidir (%1 + %2)")
                       .arg(function, latin1(cellFunctionKeyword(jtag->readBackCell().CELLFUNCTION)));
    tip += QStringLiteral("<br>") + QCoreApplication::translate("vantrel::PaintBox", "Funktion: %1").arg(function);
    QStringList cells;
    for (int i = 0; i < jtag->CellCount(); ++i) {
        const TJTAGBoundaryCell cell = jtag->GetCells(i);
        cells << QStringLiteral("%1 (%2)").arg(cell.CELLNUMBER).arg(latin1(cellFunctionKeyword(cell.CELLFUNCTION)));
    }
    tip += QStringLiteral("<br>") +
           QCoreApplication::translate("vantrel::PaintBox", "Zellen: %1").arg(cells.join(QStringLiteral(", ")));
    tip += QStringLiteral("<br>") + QCoreApplication::translate("vantrel::PaintBox", "Eingang gelesen: %1")
                                        .arg(stateText(levelsKnown ? jtag->GetInState() : JSUNKNOWN));
    if (type == BFOUTPUT2 || type == BFOUTPUT3 || type == BFBIDIR)
        tip += QStringLiteral("<br>") +
               QCoreApplication::translate("vantrel::PaintBox", "Ausgang soll: %1").arg(stateText(jtag->GetState()));
    if (conflict != PinConflict::None)
        tip += QStringLiteral("<br><b style=\"color:%1\">").arg(kConflictColour.name()) +
               QCoreApplication::translate("vantrel::PaintBox", "Konflikt: %1").arg(conflictText(conflict)) +
               QStringLiteral("</b>");
    return tip;
}

}  // namespace vantrel
