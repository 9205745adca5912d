// SPDX-License-Identifier: GPL-3.0-or-later
// Driving pins: the levels a pin may be given under the instruction in force, the pin's context
// menu (1, 0, Z, "wie gelesen übernehmen", the pins sharing its control cell and the search for its
// net), the keys and the double-click cycle of the pin tree.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "model/jtag_pins.h"

class QMenu;
class QWidget;

namespace vantrel {

class PinTree;
class ShiftController;

class PinDriveMenu : public QObject {
    Q_OBJECT
public:
    // The tree says which pins are still shown (a menu may stay open while the chain is read
    // again); the controller knows the device and whether its levels are a capture.
    PinDriveMenu(const PinTree &tree, const ShiftController &shifter, QObject *parent = nullptr);

    // Why the instruction in force drives no pins (a tool tip), or empty when it does.
    QString unavailableReason() const;
    // Sets the level asked of the pin (1, 0, Z); false, with a note why, when driving is
    // unavailable or the pin cannot take that level.
    bool drive(TJTAGPin *pin, TJTAGPinState state);
    // Asks the level its cell captured last; false when nothing is captured.
    bool driveAsRead(TJTAGPin *pin);
    // Unknown or Z to 1, 1 to 0, 0 to Z; a pin without a control cell goes from 0 back to 1.
    void cycle(TJTAGPin *pin);
    // 1, 0 and Z drive the pin, Space and Enter cycle it; false for any other key.
    bool handleKey(TJTAGPin *pin, int key);
    // The pin's context menu; the caller owns it.
    QMenu *menuFor(TJTAGPin *pin, QWidget *parent);

Q_SIGNALS:
    // A level was asked: the tree and the picture show it.
    void driven();
    // Why a level could not be asked (the status line shows it).
    void noted(const QString &note);
    // "Netz dieses Pins finden" was chosen for the pin (the panel runs the check).
    void netWanted(TJTAGPin *pin);
    // The menu of a pin is built: others (the recording) add their entries to it.
    void menuAboutToShow(QMenu *menu, TJTAGPin *pin);

private:
    const PinTree &tree_;
    const ShiftController &shifter_;
};

}  // namespace vantrel
