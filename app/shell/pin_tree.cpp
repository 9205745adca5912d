// The panel's pin tree and package view: rebuilding both from a package pin map, the images of the
// nodes, switching pins by double-click, and picking pins in the picture.
#include <QPainter>
#include <QTreeWidgetItemIterator>

#include "drawing/drawable_ic_pinout.h"
#include "drawing/pin_map_entry.h"
#include "model/jtag_device.h"
#include "package_picture.h"
#include "paint_box.h"
#include "scan_chain_panel.h"
#include "text/errors.h"
#include "text/text_utils.h"
#include "tree_update_guard.h"

namespace vantrel {
namespace {

void setNodePin(QTreeWidgetItem *item, TJTAGPin *pin) {
    item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(pin)));
}

void setNodeText(QTreeWidgetItem *item, const std::string &text) {
    item->setText(0, QString::fromStdString(text));
}

}  // namespace

void TfScanChain::cbPinoutChange() {
    TTreeUpdateGuard guard(tvPins);
    tvPins->clear();
    const std::string name = cbPinout->currentText().toStdString();
    // The pins linked to the old picture let go of it before it goes.
    if (SelectedPinout && FPinoutDevice && FPinoutDevice->FPins) SelectedPinout->unlinkFrom(*FPinoutDevice->FPins);
    SelectedPinout = std::make_unique<TDrawableICPinout>(name);
    FPinoutDevice = SelectedDev;
    if (SelectedDev && SelectedDev->FPins) {
        std::optional<std::vector<PinMapEntry>> entries;
        try {
            entries = devicePinMap(*SelectedDev, name);
        } catch (const std::exception &e) {
            throw EModelError(SelectedDev->FName + ": " + e.what());  // the error box names the chip
        }
        if (entries) {
            SelectedDev->FPins->SetPinout(name);
            for (const PinMapEntry &entry : *entries) addPinMapEntry(entry);
        }
    }
    drawPicture();
    pbPins->update();
}

// One entry of the pin map: a top-level node, for a list one child per element, and a drawable
// pin per package pin.
void TfScanChain::addPinMapEntry(const PinMapEntry &entry) {
    auto *item = new QTreeWidgetItem(tvPins);
    setNodeText(item, entry.Port);
    if (!entry.IsList) {
        ConnectPin(item, entry.Port, SelectedPinout->Add(drawablePinOf(entry.Elements.front())));
    } else {
        ConnectPin(item, entry.Port, nullptr);
    }
    setNodeText(item, entry.NodeText());
    for (const PinMapElement &element : entry.Elements) {
        if (!entry.IsList) break;
        auto *sub = new QTreeWidgetItem(item);
        setNodeText(sub, element.Label);
        ConnectPin(sub, element.PortName, SelectedPinout->Add(drawablePinOf(element)));
        setNodeText(sub, element.Label + " [" + element.Designator + "]");
    }
    item->setExpanded(true);
    const TJTAGPin *pin = nodePin(item);
    if (cbOnlyJTAGablePins->isChecked() && (!pin || pin->CellCount() == 0) && item->childCount() == 0) delete item;
}

void TfScanChain::ConnectPin(QTreeWidgetItem *item, const std::string &portName, TDrawableICPin *drawable) {
    TJTAGPin *pin = SelectedDev->FPins->GetPin(portName);
    setNodePin(item, pin);
    if (pin) {
        if (drawable) pin->FDrawable = drawable;
        if (pin->CellCount() == 0) {
            FPinImages.SetImageIndex(item, 0);
        } else {
            switch (pin->GetCells(0).CELLFUNCTION) {
                case BFINPUT:
                    FPinImages.SetImageIndex(item, 1);
                    FPinImages.SetStateIndex(item, 3);
                    break;
                case BFCONTROL:
                case BFCONTROLR:
                    FPinImages.SetImageIndex(item, 4);
                    break;
                case BFOUTPUT2:
                case BFOUTPUT3:
                    FPinImages.SetImageIndex(item, 2);
                    break;
                case BFBIDIR:
                    FPinImages.SetImageIndex(item, 3);
                    FPinImages.SetStateIndex(item, 3);
                    break;
                case BFCLOCK:
                    FPinImages.SetImageIndex(item, 5);
                    break;
                case BFOBSERVEONLY:
                    FPinImages.SetImageIndex(item, 6);
                    FPinImages.SetStateIndex(item, 3);
                    break;
                case BFINTERNAL:
                    break;
            }
        }
    }
    FPinImages.SetSelectedIndex(item, TTreeImages::ImageIndex(item));
}

void TfScanChain::cbOnlyJTAGablePinsChange() {
    cbPinoutChange();
}

void TfScanChain::tvPinsDblClick() {
    TJTAGPin *pin = nodePin(tvPins->currentItem());
    if (!pin) return;
    if (pin->CellCount() > 0) {
        switch (pin->GetState()) {
            case JSON:
                pin->SetState(JSOFF);
                break;
            case JSOFF:
                pin->SetState(JSTRISTATE);
                break;
            default:
                pin->SetState(JSON);
                break;
        }
    }
    DisplayData();
}

void TfScanChain::pbPinsMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    if (!SelectedPinout) return;
    TDrawableICPin *hit = SelectedPinout->GetPinAt(x, y);
    if (!hit) return;
    for (QTreeWidgetItemIterator it(tvPins); *it; ++it) {
        const TJTAGPin *pin = nodePin(*it);
        if (pin && pin->FDrawable == hit) {
            tvPins->setCurrentItem(*it);
            return;
        }
    }
}

void TfScanChain::pbPinsDblClick() {
    if (tvPins->currentItem()) tvPinsDblClick();
}

void TfScanChain::pbPinsPaint(QPainter *painter) {
    painter->fillRect(pbPins->rect(), kPictureBackground);
    painter->drawImage(0, 0, SelectedPinoutBitmap);
}

void TfScanChain::pbPinsResize() {
    SelectedPinoutBitmap = QImage(pbPins->size(), QImage::Format_RGB32);
    SelectedPinoutBitmap.fill(kPictureBackground);
    drawPicture();
}

void TfScanChain::drawPicture() {
    if (SelectedPinout && !SelectedPinoutBitmap.isNull())
        drawPinout(*SelectedPinout, SelectedPinoutBitmap, FTextCache, pbPins->PictureRect());
}

}  // namespace vantrel
