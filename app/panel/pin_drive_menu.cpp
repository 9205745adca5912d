// SPDX-License-Identifier: GPL-3.0-or-later
// Driving pins through the menu, the keys and the double-click.
#include "pin_drive_menu.h"

#include <QMenu>

#include "model/instruction_use.h"
#include "model/jtag_device.h"
#include "pin_tree.h"
#include "shift_controller.h"

namespace vantrel {
namespace {

// Gives each level its short label, "1", "0" or "Z". Any other state, such as JSUNKNOWN, becomes
// "?". These labels are the texts of the menu's level entries and the level quoted in the tool tip
// of "wie gelesen übernehmen".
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

PinDriveMenu::PinDriveMenu(const PinTree &tree, const ShiftController &shifter, QObject *parent)
    : QObject(parent), tree_(tree), shifter_(shifter) {}

// An empty result means driving is allowed. There is a reason only when no device is selected, or
// when an instruction is loaded that instructionTakesLevels rejects. A device with no instruction
// loaded at all (empty FInstruction) therefore still counts as drivable.
QString PinDriveMenu::unavailableReason() const {
    const TJTAGDevice *device = shifter_.device();
    if (!device) return tr("Kein Baustein gewählt.");
    const std::string &instruction = device->FInstruction;
    if (!instruction.empty() && !instructionTakesLevels(instruction))
        return tr("Unter %1 treibt der Baustein keine Pins: wählen Sie EXTEST, um Pegel vorzugeben.")
            .arg(QString::fromStdString(instruction));
    return {};
}

// The checks run in a fixed order. A null pin or a pin without cells fails silently. A blocking
// instruction, then a Z asked of a pin without a control cell, each fail with a noted message.
// Only when all checks pass is the level set and driven emitted, which the panel turns into
// levelsAsked and a redisplay.
bool PinDriveMenu::drive(TJTAGPin *pin, TJTAGPinState state) {
    if (!pin || pin->CellCount() == 0) return false;
    if (const QString reason = unavailableReason(); !reason.isEmpty()) {
        Q_EMIT noted(reason);
        return false;
    }
    if (state == JSTRISTATE && !pin->hasControlCell()) {
        Q_EMIT noted(
            tr("%1 hat keine Steuerzelle und kann nicht hochohmig werden.").arg(QString::fromStdString(pin->FName)));
        return false;
    }
    pin->SetState(state);
    Q_EMIT driven();
    return true;
}

// Needs a capture; without one this returns false. Only a read of JSON or JSOFF can be re-asked: a
// Z or unknown read returns false with no note. The level then goes through drive, so the
// instruction and cell checks still apply.
bool PinDriveMenu::driveAsRead(TJTAGPin *pin) {
    if (!pin || !shifter_.captured()) return false;
    const TJTAGPinState read = pin->GetInState();
    if (read != JSON && read != JSOFF) return false;
    return drive(pin, read);
}

// Worked through: JSON goes to JSOFF. JSOFF goes to JSTRISTATE when the pin has a control cell,
// otherwise back to JSON. Every other state, Z or unknown, goes to JSON. If drive refuses a step,
// the pin keeps its level and only the note is emitted.
void PinDriveMenu::cycle(TJTAGPin *pin) {
    if (!pin || pin->CellCount() == 0) return;
    switch (pin->GetState()) {
        case JSON:
            drive(pin, JSOFF);
            break;
        case JSOFF:
            drive(pin, pin->hasControlCell() ? JSTRISTATE : JSON);
            break;
        default:
            drive(pin, JSON);
            break;
    }
}

// Returns true for its six keys even when drive or cycle refuses, so the key is consumed. It then
// reaches neither the tree's own handling nor the panel's added pin keys. A null pin is passed on
// and rejected inside drive and cycle.
bool PinDriveMenu::handleKey(TJTAGPin *pin, int key) {
    switch (key) {
        case Qt::Key_1:
            drive(pin, JSON);
            return true;
        case Qt::Key_0:
            drive(pin, JSOFF);
            return true;
        case Qt::Key_Z:
            drive(pin, JSTRISTATE);
            return true;
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            cycle(pin);
            return true;
        default:
            return false;
    }
}

// The pin must not be null: it is dereferenced right away. Enabled states and tool tips are fixed
// when the menu is built. Each action's handler checks again through act that the pin is still
// shown before it drives.
QMenu *PinDriveMenu::menuFor(TJTAGPin *pin, QWidget *parent) {
    auto *menu = new QMenu(parent);
    menu->setToolTipsVisible(true);
    const QString reason = unavailableReason();
    const bool drivable = reason.isEmpty() && pin->CellCount() > 0;
    const TJTAGPinState requested = pin->GetState();
    // The menu may stay open while the chain is read again: act only on a pin that is still shown.
    auto act = [this, pin](auto &&drivePin) {
        return [this, pin, drivePin] {
            if (tree_.shows(pin)) drivePin(pin);
        };
    };
    // The table's order gives the menu's order: 1, 0, Z.
    const struct {
        TJTAGPinState state;
        QString tip;
    } levels[] = {{JSON, tr("Pin auf 1 treiben")},
                  {JSOFF, tr("Pin auf 0 treiben")},
                  {JSTRISTATE, tr("Treiber abschalten: der Pin wird hochohmig")}};
    for (const auto &level : levels) {
        QAction *a = menu->addAction(stateName(level.state));
        a->setCheckable(true);
        // The entry matching the level currently asked is checked. A pin whose asked state is
        // unknown has no entry checked.
        a->setChecked(requested == level.state);
        // Only Z needs a control cell, so 1 and 0 are always releasable.
        const bool releasable = level.state != JSTRISTATE || pin->hasControlCell();
        a->setEnabled(drivable && releasable);
        // Tool-tip precedence: the instruction's reason first, then the missing control cell, then
        // the level's own tip.
        if (!reason.isEmpty())
            a->setToolTip(reason);
        else if (!releasable)
            a->setToolTip(tr("Dieser Pin hat keine Steuerzelle: sein Treiber ist immer eingeschaltet."));
        else
            a->setToolTip(level.tip);
        // The level is copied by value. level refers to the local array, which is gone by the time
        // the action is triggered after menuFor has returned.
        const TJTAGPinState state = level.state;
        connect(a, &QAction::triggered, this, act([this, state](TJTAGPin *p) { drive(p, state); }));
    }
    QAction *asRead = menu->addAction(tr("wie gelesen übernehmen"));
    // Without a capture the read counts as JSUNKNOWN, so the entry stays disabled and its tip asks
    // for a shift first.
    const TJTAGPinState read = shifter_.captured() ? pin->GetInState() : JSUNKNOWN;
    const bool readKnown = read == JSON || read == JSOFF;
    asRead->setEnabled(drivable && readKnown);
    asRead->setToolTip(!reason.isEmpty() ? reason
                       : readKnown ? tr("Den zuletzt gelesenen Pegel (%1) als Vorgabe übernehmen").arg(stateName(read))
                                   : tr("Noch kein Pegel gelesen: erst einmal schieben."));
    connect(asRead, &QAction::triggered, this, act([this](TJTAGPin *p) { driveAsRead(p); }));

    // Lists the other pins switched by the same control cell as a disabled, purely informational
    // entry. pin->FParent must be set for this call.
    if (const std::vector<TJTAGPin *> sharing = pin->FParent->sharingControl(*pin); !sharing.empty()) {
        QStringList names;
        for (const TJTAGPin *other : sharing) names << QString::fromStdString(other->FName);
        menu->addSeparator();
        QAction *note = menu->addAction(
            tr("Steuerzelle %1 schaltet auch %2").arg(pin->controlCellNumber()).arg(names.join(QStringLiteral(", "))));
        note->setEnabled(false);
        note->setToolTip(
            tr("1, 0 oder Z an diesem Pin schaltet die Treiber aller Pins dieser Steuerzelle ein oder aus."));
    }
    menu->addSeparator();
    QAction *net = menu->addAction(tr("Netz dieses Pins finden"));
    // Unlike the level entries, this ignores unavailableReason. It needs only a pin that can drive
    // and no continuous shifting in progress.
    net->setEnabled(pin->CanDrive() && !shifter_.running());
    net->setToolTip(shifter_.running() ? tr("Erst das Dauerschieben anhalten.")
                    : pin->CanDrive()
                        ? tr("Alle Bausteine in EXTEST mit allen Ausgängen aus, nur dieser Pin treibt abwechselnd 1 "
                             "und 0: die Pins, die jedes Mal folgen, liegen an seinem Netz. Danach bleibt alles in "
                             "EXTEST, alle Ausgänge aus.")
                        : tr("Dieser Pin kann nicht treiben."));
    connect(net, &QAction::triggered, this, act([this](TJTAGPin *p) { Q_EMIT netWanted(p); }));
    // Emitted last, so entries added by receivers come after the net entry and are in place before
    // the caller executes the menu.
    Q_EMIT menuAboutToShow(menu, pin);
    return menu;
}

}  // namespace vantrel
