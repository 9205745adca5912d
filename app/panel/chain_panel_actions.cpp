// SPDX-License-Identifier: GPL-3.0-or-later
// What the scan-chain panel does: reading the chain, choosing device, package and instruction,
// shifting once or continuously, and showing the levels in tree and picture.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <exception>

#include "chain/net_check.h"
#include "chain/scan_chain.h"
#include "drawing/package_model.h"
#include "guarded_action.h"
#include "instruction_text.h"
#include "model/bsdl_index.h"
#include "model/instruction_use.h"
#include "model/jtag_device.h"
#include "model/pin_map.h"
#include "net_dialog.h"
#include "package_view.h"
#include "pin_drive_menu.h"
#include "pin_tree.h"
#include "scan_chain_panel.h"
#include "shift_controller.h"
#include "svf/svf_startup.h"
#include "tck_control.h"
#include "text/text_utils.h"

namespace vantrel {
namespace {

// Selects the entry whose text is exactly text, or none: a drop-down list cannot hold other text.
void setComboText(QComboBox *box, const QString &text) {
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

}  // namespace

int TfScanChain::DeviceCount() const {
    return chain_->DeviceCount;
}
TJTAGInterface *TfScanChain::JTAGInterface() const {
    return chain_->JTAGInterface();
}
ScanBackend &TfScanChain::Probe() const {
    return chain_->Probe();
}
TJTAGDevice *TfScanChain::GetDevices(int idx) const {
    return chain_->GetDevices(idx);
}
std::uint32_t TfScanChain::IDCode(int idx) const {
    return chain_->IDCode(idx);
}
bool TfScanChain::ShiftLoopRunning() const {
    return shifter_->running();
}
bool TfScanChain::CanShift() const {
    return SelectedDev && ui_.acSingleShift->isEnabled();
}
void TfScanChain::StopShifting() {
    ui_.sbContinousShift->setChecked(false);
}
void TfScanChain::beginChainWork() {
    chainWork_ = true;
    setEnabled(false);
}
void TfScanChain::endChainWork() {
    chainWork_ = false;
    setEnabled(true);
    if (shifter_->released() && !shifter_->running()) deleteLater();  // released meanwhile
}
void TfScanChain::ChooseDevice(int idx) {
    ui_.cbDevices->setCurrentIndex(idx);
    cbDevicesChange();
}
bool TfScanChain::LevelsCaptured() const {
    return shifter_->captured();
}

void TfScanChain::Enumerate() {
    shifter_->stop();
    note_.clear();
    lastError_.reset();
    // The display lets go of the old devices before they are freed.
    ui_.cbDevices->clear();
    cbDevicesChange();
    if (Node) qDeleteAll(Node->takeChildren());
    if (ui_.tckControl) {
        try {
            ui_.tckControl->applyPreferred();
        } catch (const std::exception &) {
            // The probe failed: reading the chain below fails too and says why.
        }
    }
    readError_.reset();
    const bool read = chain_->Enumerate();
    if (!read) readError_ = CoreError{chain_->MessageInfo, QString::fromStdString(chain_->Message), {}};
    if (ui_.tckControl) ui_.tckControl->showActual();
    for (int i = 0; read && i < chain_->Count(); ++i) {
        TJTAGDevice *dev = chain_->GetDevices(i);
        if (!dev) continue;
        const QString name = QString::fromStdString(dev->FName);
        ui_.cbDevices->addItem(name);
        if (Node) {
            auto *child = new QTreeWidgetItem(Node, QStringList(name));
            Q_EMIT DeviceNodeAdded(child, dev);
        }
    }
    if (Node) Node->setExpanded(true);
    ui_.cbDevices->setCurrentIndex(-1);
    Retranslate();  // the hint depends on whether the chain has devices and why it could not be read
    layoutControls();
    ui_.lHint->setVisible(true);
    // A chain that could not be read says why (stuck TDO, a failed transfer, impossible data).
    if (!read && !chain_->Message.empty()) noteError(*readError_);
}

// The library starts with the chain's own data folder; without folders of the user's, the data
// folder alone is searched (as before any were added).
void TfScanChain::SetLibrary(const QStringList &folders) {
    userLibrary_ = !folders.isEmpty();
    std::vector<std::filesystem::path> library;
    if (userLibrary_) library.push_back(chain_->DataDir());
    for (const QString &folder : folders) library.emplace_back(folder.toStdString());
    chain_->SetLibrary(library, library.empty() ? std::filesystem::path() : defaultBSDLIndexFile(library));
}

void TfScanChain::SetFileChoices(const std::map<int, std::filesystem::path> &choices) {
    fileChoices_ = choices;
    chain_->SetFileChoices(fileChoices_);
}

void TfScanChain::SetStartupFile(const QString &file) {
    startupFile_ = file;
    chain_->SetStartup(file.isEmpty() ? TScanChain::StartupSequence{}
                                      : startupSequence(std::filesystem::path(file.toStdU16String())));
}

// Reading the chain again is the one clean way to rebind: it starts from Test-Logic-Reset, which
// releases every pin, and loads nothing that drives.
void TfScanChain::ChooseBSDLFile(int position, const std::filesystem::path &file) {
    fileChoices_[position] = file;
    chain_->SetFileChoices(fileChoices_);
    Q_EMIT BSDLFileChosen(position, QString::fromStdString(file.string()));
    Enumerate();
    if (position < ui_.cbDevices->count()) ChooseDevice(position);
    if (const TJTAGDevice *dev = GetDevices(position); dev && !dev->MatchedFile().empty())
        note(tr("Kette neu gelesen: %1 nutzt jetzt %2.")
                 .arg(QString::fromStdString(dev->FName),
                      QString::fromStdString(dev->MatchedFile().filename().string())));
}

void TfScanChain::cbBSDLFileChange(int index) {
    const int position = ui_.cbDevices->currentIndex();
    if (!SelectedDev || index <= 0 || index >= static_cast<int>(SelectedDev->CandidateFiles().size())) return;
    const std::filesystem::path file = SelectedDev->CandidateFiles()[static_cast<size_t>(index)];
    runGuarded([&] { ChooseBSDLFile(position, file); }, [this](const CoreError &error) { noteError(error); });
}

// Every pass goes through the whole chain, so the continuous shift runs on whatever chip is shown;
// each chip keeps its instruction, its package and the levels set for it.
void TfScanChain::cbDevicesChange() {
    TJTAGDevice *dev = GetDevices(ui_.cbDevices->currentIndex());
    if (!dev) ui_.sbContinousShift->setChecked(false);
    SelectedDev = dev;
    shifter_->setDevice(dev);
    ui_.cbPinout->clear();
    ui_.cbInstruction->clear();
    if (!dev) {
        ui_.lFManufacturer->setText(QStringLiteral("-"));
        ui_.lFDeviceName->setText(QStringLiteral("-"));
    } else {
        ui_.lFManufacturer->setText(QString::fromStdString(dev->FVendorName));
        ui_.lFDeviceName->setText(QString::fromStdString(dev->FName));
        if (dev->FBSDLFile) {
            for (const std::string &name :
                 pinMapNames(dev->FBSDLDevice ? *dev->FBSDLDevice : *dev->FBSDLFile->GetDeviceByIndex(0)))
                ui_.cbPinout->addItem(QString::fromStdString(name));
            const std::string &chosen = dev->FPins->FPinout;
            setComboText(ui_.cbPinout,
                         QString::fromStdString(chosen.empty() ? trimmedCopy(dev->FDefaultPinout) : chosen));
            for (const std::string &name : offeredInstructions(*dev))
                ui_.cbInstruction->addItem(QString::fromStdString(name));
            describeInstructions();
            setComboText(ui_.cbInstruction, QString::fromStdString(dev->FInstruction));
        }
    }
    showChecks(dev);
    showLibraryChoice(dev);
    ui_.lHint->setVisible(!dev);
    // The box shows the instruction in force, and the shift controls agree with it.
    enableShiftControls();
    cbPinoutChange();
    updateStatus();
}

// Tree and picture of the chosen package; a map that cannot be read names the chip in its error.
void TfScanChain::cbPinoutChange() {
    // Tree and picture let go of the old model's pins and figures before it goes.
    ui_.tvPins->clearPins();
    ui_.pbPins->setModel(nullptr);
    SelectedPinout.reset();
    if (SelectedDev && SelectedDev->FPins) {
        try {
            SelectedPinout = std::make_unique<PackageModel>(*SelectedDev, ui_.cbPinout->currentText().toStdString());
        } catch (const std::exception &e) {
            CoreError error = coreErrorOf(e);
            error.subject = QString::fromStdString(SelectedDev->FName);  // the error box names the chip
            reportError(error, [this](const CoreError &noted) { noteError(noted); });
        }
    }
    ui_.tvPins->build(SelectedPinout.get(), ui_.cbOnlyJTAGablePins->isChecked());
    ui_.pbPins->setModel(SelectedPinout.get());
    refreshDriveHints();
    DisplayData();
}

void TfScanChain::cbOnlyJTAGablePinsChange() {
    cbPinoutChange();
}

void TfScanChain::cbInstructionChange() {
    if (!SelectedDev) return;
    const std::string before = SelectedDev->FInstruction;
    try {
        SelectedDev->SetInstruction(ui_.cbInstruction->currentText().toStdString());
    } catch (const std::exception &e) {
        shifter_->forgetLevels();
        ui_.sbContinousShift->setChecked(false);
        const CoreError error = coreErrorOf(e);
        noteError(error);
        setComboText(ui_.cbInstruction, QString::fromStdString(SelectedDev->FInstruction));
        enableShiftControls();
        DisplayData();
        reportError(error);  // the box; the status line has it already
        return;
    }
    if (SelectedDev->FInstruction != before) shifter_->forgetLevels();
    setComboText(ui_.cbInstruction, QString::fromStdString(SelectedDev->FInstruction));
    enableShiftControls();
    refreshDriveHints();
    updateStatus();
    DisplayData();
}

void TfScanChain::describeInstructions() {
    if (!SelectedDev) return;
    for (int i = 0; i < ui_.cbInstruction->count(); ++i)
        ui_.cbInstruction->setItemData(
            i, instructionDescription(*SelectedDev, ui_.cbInstruction->itemText(i).toStdString()), Qt::ToolTipRole);
}

// One pass at the end leaves every chip's latches holding its released outputs; what the chips
// captured then is known, so the levels are shown at once.
void TfScanChain::acExtestAllExecute() {
    std::vector<TJTAGDevice *> put;
    const bool done =
        runGuarded([&] { put = chain_->ExtestAllReleased(); }, [this](const CoreError &error) { noteError(error); });
    showChainInExtest(done, put.empty()
                                ? tr("Kein Baustein der Kette hat EXTEST.")
                                : tr("%n Baustein(e) in EXTEST, alle Ausgänge aus.", "", static_cast<int>(put.size())));
}

// The chain was put in EXTEST with its outputs released (or an error stopped it on the way): the
// instruction box shows what the chosen chip holds now and, when done, a capture the levels.
void TfScanChain::showChainInExtest(bool done, const QString &doneNote) {
    shifter_->forgetLevels();
    if (SelectedDev) setComboText(ui_.cbInstruction, QString::fromStdString(SelectedDev->FInstruction));
    enableShiftControls();
    if (done) {
        note_ = doneNote;
        shiftAndShow(1);
    }
    refreshDriveHints();
    updateStatus();
    DisplayData();
}

// The work may have bound the chosen chip to another package: the panel shows that one.
void TfScanChain::showChainLeftInExtest(bool done, const QString &note) {
    if (SelectedDev && SelectedDev->FPins && SelectedPinout && SelectedDev->FPins->FPinout != SelectedPinout->name()) {
        setComboText(ui_.cbPinout, QString::fromStdString(SelectedDev->FPins->FPinout));
        cbPinoutChange();
    }
    showChainInExtest(done, note);
}

// The check leaves the chain as acExtestAllExecute does, and the panel shows it the same way.
void TfScanChain::findNet(TJTAGPin *pin) {
    if (!pin || shifter_->running()) return;
    const QString pinName =
        QString::fromStdString(pin->FParent->FParent->FName) + QLatin1Char('.') + QString::fromStdString(pin->FName);
    NetCheckResult result;
    const bool done = runGuarded(
        [&] {
            // A chip never shown has the package the panel would show it with.
            for (int i = 0; i < chain_->Count(); ++i)
                if (TJTAGDevice *dev = chain_->GetDevices(i);
                    dev->FBSDLFile && dev->FPins->FPinout.empty() && !trimmedCopy(dev->FDefaultPinout).empty())
                    dev->FPins->SetPinout(trimmedCopy(dev->FDefaultPinout));
            result = followingPins(*chain_, *pin);
        },
        [this](const CoreError &error) { noteError(error); });
    showChainInExtest(done, tr("Netz von %1: %n Pin(s) gefunden; alle Bausteine in EXTEST, alle Ausgänge aus.", "",
                               static_cast<int>(result.following.size()))
                                .arg(pinName));
    if (!done) return;
    delete findChild<NetDialog *>();  // one list at a time
    auto *dialog = new NetDialog(pinName, result, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &NetDialog::pinChosen, this, &TfScanChain::showPin);
    dialog->show();
}

void TfScanChain::showPin(int chip, const QString &pin) {
    TJTAGDevice *dev = GetDevices(chip);
    if (!dev) return;
    if (ui_.cbDevices->currentIndex() != chip) ChooseDevice(chip);
    if (PinNode *node = ui_.tvPins->nodeOf(dev->FPins->GetPin(pin.toStdString()))) {
        ui_.tvPins->setCurrentItem(node);
        ui_.tvPins->scrollToItem(node);
    }
}

void TfScanChain::enableShiftControls() {
    const bool chosen = ui_.cbInstruction->currentIndex() >= 0;
    ui_.acSingleShift->setEnabled(chosen);
    // A running loop goes on over another chip: its button stays there to end it.
    ui_.sbContinousShift->setEnabled(chosen || shifter_->running());
}

void TfScanChain::acResetExecute() {
    if (shifter_->running() && ui_.sbContinousShift->isChecked()) note_ = tr("Dauerschieben angehalten: TAP-Reset.");
    ui_.sbContinousShift->setChecked(false);
    if (!runGuarded([this] { chain_->Reset(); }, [this](const CoreError &error) { noteError(error); })) return;
    shifter_->forgetLevels();
    ui_.cbInstruction->setCurrentIndex(-1);
    enableShiftControls();
    refreshDriveHints();
    updateStatus();
    DisplayData();
}

void TfScanChain::acSingleShiftExecute() {
    if (!SelectedDev) return;
    shiftAndShow(1);
}

// The loop runs inside this handler (see ShiftController::runContinuous); the panel is deleted
// only after it has ended.
void TfScanChain::sbContinousShiftClick() {
    if (!ui_.sbContinousShift->isChecked() || shifter_->running()) return;
    note_.clear();
    shifter_->runContinuous();
}

void TfScanChain::shiftAndShow(int passes) {
    if (shifter_->shift(passes)) shiftSucceeded();
}

// The levels are unknown again; the status line and the error box say why.
void TfScanChain::shiftFailed() {
    ui_.sbContinousShift->setChecked(false);
    CoreError error;
    try {
        std::rethrow_exception(shifter_->lastError());
    } catch (const std::exception &e) {
        error = coreErrorOf(e);
    } catch (...) {
        // an unknown error: worded as such
    }
    noteError(error);
    DisplayData();
    reportError(error);  // the box; the status line has it already
}

void TfScanChain::clearShiftError() {
    if (lastError_) {
        lastError_.reset();
        updateStatus();
    }
}

// A single shift shows its levels at once.
void TfScanChain::shiftSucceeded() {
    clearShiftError();
    DisplayData();
}

// A cycle of the continuous shift leaves them to the display timer, started by the first cycle after
// a refresh: the loop goes on shifting while the picture waits for its turn.
void TfScanChain::cycleSucceeded() {
    clearShiftError();
    if (!displayTimer_.isActive()) displayTimer_.start();
}

void TfScanChain::Release() {
    shifter_->release();
    ui_.sbContinousShift->setChecked(false);
    Node = nullptr;
    hide();
    if (!shifter_->running() && !chainWork_) delete this;
}

void TfScanChain::tvPinsDblClick() {
    pinDrive_->cycle(ui_.tvPins->currentPin());  // a level asked is shown through driven()
}

void TfScanChain::pbPinsMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    lastPressHitPin_ = false;
    if (PinNode *node = ui_.tvPins->nodeOf(ui_.pbPins->pinAt(x, y))) {
        ui_.tvPins->setCurrentItem(node);
        lastPressHitPin_ = true;
    }
}

void TfScanChain::pbPinsDblClick() {
    if (ui_.tvPins->currentItem()) tvPinsDblClick();
}

// The refresh after a shift or a pin change: the tree's nodes, then the picture's pin states, each
// touched only where its state changed; the picture is drawn again only when one of its pins changed.
// Pins in conflict are marked once the capture shows the drive asked now.
void TfScanChain::DisplayData() {
    displayTimer_.stop();
    lastChangedNodes_ = 0;
    lastPictureDrawn_ = false;
    if (!SelectedDev) {
        showConflictCount(0);
        return;
    }
    const bool captured = shifter_->captured(), underDrive = shifter_->capturedUnderDrive();
    lastChangedNodes_ = ui_.tvPins->showLevels(captured, underDrive);
    lastPictureDrawn_ = ui_.pbPins->showLevels(captured, underDrive);
    showConflictCount(ui_.tvPins->conflictCount());
}

void TfScanChain::showLatest() {
    if (displayTimer_.isActive()) DisplayData();
}

void TfScanChain::showConflictCount(int conflicts) {
    ui_.lStatusConflicts->setVisible(conflicts > 0);
    ui_.lStatusConflicts->setText(QStringLiteral("\u26a0 ") +
                                  (conflicts == 1 ? tr("1 Konflikt") : tr("%1 Konflikte").arg(conflicts)));
}

}  // namespace vantrel
