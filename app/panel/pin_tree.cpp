// SPDX-License-Identifier: GPL-3.0-or-later
// The panel's pin tree and package view: rebuilding both from a package pin map, the images of the
// nodes, switching pins by double-click, and picking pins in the picture.
#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "drawing/drawable_ic_pinout.h"
#include "drawing/pin_map_entry.h"
#include "guarded_action.h"
#include "model/jtag_device.h"
#include "package_picture.h"
#include "paint_box.h"
#include "scan_chain_panel.h"
#include "text/text_utils.h"
#include "tree_update_guard.h"

namespace vantrel {
namespace {

void setNodeText(QTreeWidgetItem *item, const std::string &text) {
    item->setText(0, QString::fromStdString(text));
}

QString stateName(TJTAGPinState state) {
    switch (state) {
        case JSON:
            return QStringLiteral("1");
        case JSOFF:
            return QStringLiteral("0");
        case JSTRISTATE:
            return QStringLiteral("Z");
        default:
            return QStringLiteral("?");
    }
}

}  // namespace

void TfScanChain::cbPinoutChange() {
    TTreeUpdateGuard guard(tvPins);
    FPinNodes.clear();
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
            CoreError error = coreErrorOf(e);
            error.subject = QString::fromStdString(SelectedDev->FName);  // the error box names the chip
            reportError(error, [this](const CoreError &noted) { noteError(noted); });
        }
        if (entries) {
            SelectedDev->FPins->SetPinout(name);
            for (const PinMapEntry &entry : *entries) addPinMapEntry(entry);
        }
    }
    drawPicture();
    pbPins->update();
    refreshDriveHints();
    if (FCaptured) DisplayData();  // the same device again: its levels are still the last capture
}

// One entry of the pin map: a top-level node, for a list one child per element, and a drawable
// pin per package pin.
void TfScanChain::addPinMapEntry(const PinMapEntry &entry) {
    auto *item = new TPinNode(tvPins);
    setNodeText(item, entry.Port);
    if (!entry.IsList) {
        ConnectPin(item, entry.Port, SelectedPinout->Add(drawablePinOf(entry.Elements.front())));
    } else {
        ConnectPin(item, entry.Port, nullptr);
    }
    setNodeText(item, entry.NodeText());
    for (const PinMapElement &element : entry.Elements) {
        if (!entry.IsList) break;
        auto *sub = new TPinNode(item);
        setNodeText(sub, element.Label);
        ConnectPin(sub, element.PortName, SelectedPinout->Add(drawablePinOf(element)));
        setNodeText(sub, element.Label + " [" + element.Designator + "]");
    }
    item->setExpanded(true);
    const TJTAGPin *pin = item->Pin;
    if (cbOnlyJTAGablePins->isChecked() && (!pin || pin->CellCount() == 0) && item->childCount() == 0) {
        if (!FPinNodes.empty() && FPinNodes.back() == item) FPinNodes.pop_back();
        delete item;
    }
}

void TfScanChain::ConnectPin(TPinNode *item, const std::string &portName, TDrawableICPin *drawable) {
    TJTAGPin *pin = SelectedDev->FPins->GetPin(portName);
    item->Pin = pin;
    if (pin) {
        FPinNodes.push_back(item);
        if (drawable) {
            pin->FDrawable = drawable;
            item->Figure = drawable;
        }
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
    item->FirstStateIndex = TTreeImages::StateIndex(item);
}

void TfScanChain::cbOnlyJTAGablePinsChange() {
    cbPinoutChange();
}

// Cycles the selected pin: unknown or Z to 1, 1 to 0, 0 to Z; a pin without a control cell cannot
// be released, so it goes from 0 back to 1.
void TfScanChain::tvPinsDblClick() {
    TJTAGPin *pin = nodePin(tvPins->currentItem());
    if (!pin) return;
    if (pin->CellCount() > 0) {
        switch (pin->GetState()) {
            case JSON:
                DrivePin(pin, JSOFF);
                break;
            case JSOFF:
                DrivePin(pin, pinHasControlCell(*pin) ? JSTRISTATE : JSON);
                break;
            default:
                DrivePin(pin, JSON);
                break;
        }
    }
    DisplayData();
}

void TfScanChain::pbPinsMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    if (!SelectedPinout) return;
    FLastPressHitPin = false;
    TDrawableICPin *hit = SelectedPinout->GetPinAt(x, y);
    if (!hit) return;
    for (TPinNode *node : FPinNodes) {
        if (node->Pin->FDrawable == hit) {
            tvPins->setCurrentItem(node);
            FLastPressHitPin = true;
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
    if (SelectedPinout && !SelectedPinoutBitmap.isNull()) {
        drawPinout(*SelectedPinout, SelectedPinoutBitmap, FTextCache, pbPins->PictureRect());
        FPictureDirty = false;
    }
}

}  // namespace vantrel

namespace vantrel {

QMenu *TfScanChain::PinMenu(TJTAGPin *pin, QWidget *parent) {
    auto *menu = new QMenu(parent);
    menu->setToolTipsVisible(true);
    const QString reason = DrivingUnavailableReason();
    const bool drivable = reason.isEmpty() && pin->CellCount() > 0;
    const TJTAGPinState requested = pin->GetState();
    // The menu may stay open while the chain is read again: act only on a pin that is still shown.
    auto act = [this, pin](auto &&drive) {
        return [this, pin, drive] {
            if (std::any_of(FPinNodes.begin(), FPinNodes.end(), [pin](const TPinNode *n) { return n->Pin == pin; }))
                drive(pin);
        };
    };
    const struct {
        TJTAGPinState state;
        QString tip;
    } levels[] = {{JSON, tr("Pin auf 1 treiben")},
                  {JSOFF, tr("Pin auf 0 treiben")},
                  {JSTRISTATE, tr("Treiber abschalten: der Pin wird hochohmig")}};
    for (const auto &level : levels) {
        QAction *a = menu->addAction(stateName(level.state));
        a->setCheckable(true);
        a->setChecked(requested == level.state);
        const bool releasable = level.state != JSTRISTATE || pinHasControlCell(*pin);
        a->setEnabled(drivable && releasable);
        if (!reason.isEmpty())
            a->setToolTip(reason);
        else if (!releasable)
            a->setToolTip(tr("Dieser Pin hat keine Steuerzelle: sein Treiber ist immer eingeschaltet."));
        else
            a->setToolTip(level.tip);
        const TJTAGPinState state = level.state;
        connect(a, &QAction::triggered, this, act([this, state](TJTAGPin *p) { DrivePin(p, state); }));
    }
    QAction *asRead = menu->addAction(tr("wie gelesen übernehmen"));
    const TJTAGPinState read = FCaptured ? pin->GetInState() : JSUNKNOWN;
    const bool readKnown = read == JSON || read == JSOFF;
    asRead->setEnabled(drivable && readKnown);
    asRead->setToolTip(!reason.isEmpty() ? reason
                       : readKnown ? tr("Den zuletzt gelesenen Pegel (%1) als Vorgabe übernehmen").arg(stateName(read))
                                   : tr("Noch kein Pegel gelesen: erst einmal schieben."));
    connect(asRead, &QAction::triggered, this, act([this](TJTAGPin *p) { DriveAsRead(p); }));

    const std::vector<TJTAGPin *> sharing = PinsSharingControl(pin);
    if (!sharing.empty()) {
        QStringList names;
        for (const TJTAGPin *other : sharing) names << QString::fromStdString(other->FName);
        menu->addSeparator();
        QAction *note = menu->addAction(tr("Steuerzelle %1 schaltet auch %2")
                                            .arg(pin->GetCells(1).CELLNUMBER)
                                            .arg(names.join(QStringLiteral(", "))));
        note->setEnabled(false);
        note->setToolTip(
            tr("1, 0 oder Z an diesem Pin schaltet die Treiber aller Pins dieser Steuerzelle ein oder aus."));
    }
    Q_EMIT PinMenuAboutToShow(menu, pin);
    return menu;
}

void TfScanChain::showPinMenu(TJTAGPin *pin, const QPoint &globalPos) {
    std::unique_ptr<QMenu> menu(PinMenu(pin, this));
    menu->exec(globalPos);
}

// Rows of pins that can be driven carry a tool tip; under SAMPLE and BYPASS they are greyed and the
// tool tip says why.
void TfScanChain::refreshDriveHints() {
    const QString reason = DrivingUnavailableReason();
    const QBrush normal = tvPins->palette().brush(QPalette::Text);
    const QBrush greyed = tvPins->palette().brush(QPalette::Disabled, QPalette::Text);
    for (TPinNode *node : FPinNodes) {
        const TJTAGPin *pin = node->Pin;
        if (pin->CellCount() == 0) continue;
        const bool output = pinDrivesOutput(*pin);
        QString tip = QString::fromStdString(pin->FName) + QStringLiteral(": ") +
                      QString::fromLatin1(cellFunctionKeyword(pin->GetType()).data(),
                                          static_cast<qsizetype>(cellFunctionKeyword(pin->GetType()).size()));
        if (output && reason.isEmpty())
            tip += QLatin1Char('\n') + tr("Doppelklick, Tasten 1, 0, Z oder Rechtsklick: Pegel vorgeben");
        else if (output)
            tip += QLatin1Char('\n') + reason;
        node->setToolTip(0, tip);
        if (output) node->setForeground(0, reason.isEmpty() ? normal : greyed);
    }
}

}  // namespace vantrel
