// SPDX-License-Identifier: GPL-3.0-or-later
// The package picture drawn through the Qt canvas, and the tool tip of one of its pins.
#include "package_picture.h"

#include <QCoreApplication>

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

QString pinToolTip(const TDrawableICPin &pin, const TJTAGDevice *device, bool levelsKnown) {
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
    return tip;
}

}  // namespace vantrel
