// SPDX-License-Identifier: GPL-3.0-or-later
// The panel of one adapter: its chain's devices, the chosen device's package and instruction, and
// the parts it wires together: the pin tree, the package view, the shift controller and the
// pin-drive menu, with a status line.
#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core_error_text.h"
#include "scan_chain_panel_ui.h"

class QMenu;
class QTreeWidgetItem;

namespace vantrel {

class PackageModel;
class PinDriveMenu;
class ScanBackend;
class ShiftController;
class TJTAGDevice;
class TJTAGInterface;
class TJTAGPin;
class TScanChain;

class TfScanChain : public QWidget {
    Q_OBJECT
public:
    // The panel owns the interface (destroying it closes the adapter) and the devices read through it;
    // the chips are identified against the BSDL files of dataDir (empty: the program's data folder).
    TfScanChain(std::unique_ptr<TJTAGInterface> intf, QWidget *parent = nullptr,
                const std::filesystem::path &dataDir = {});
    // The same over any probe of the scan layer (an FTDI probe, say). A probe that takes a TCK
    // frequency gets its TCK control.
    TfScanChain(std::unique_ptr<ScanBackend> probe, QWidget *parent = nullptr,
                const std::filesystem::path &dataDir = {});
    ~TfScanChain() override;

    const ScanChainPanelUi &ui() const { return ui_; }
    // The parts others reach the panel through: each pass (the controller's signals), the pin menu,
    // the tree's decoration and the picture's overlay.
    ShiftController &shifter() const { return *shifter_; }
    PinDriveMenu &pinDrive() const { return *pinDrive_; }
    PinTree &pinTree() const { return *ui_.tvPins; }
    PackageView &packageView() const { return *ui_.pbPins; }
    // The probe's TCK control, or none for a probe that sets its own.
    TckControl *tckControl() const { return ui_.tckControl; }

    int DeviceCount() const;
    TJTAGInterface *JTAGInterface() const;
    ScanBackend &Probe() const;
    TJTAGDevice *GetDevices(int idx) const;
    std::uint32_t IDCode(int idx) const;  // as the chain read it
    TJTAGDevice *selectedDevice() const { return SelectedDev; }
    // The package shown, or none.
    const PackageModel *package() const { return SelectedPinout.get(); }

    // The adapter's node in the main window's tree (not owned) and the adapter scan's mark
    // (-1 not yet seen, 0 seen).
    QTreeWidgetItem *node() const { return Node; }
    void setNode(QTreeWidgetItem *node) { Node = node; }
    int tag() const { return Tag; }
    void setTag(int tag) { Tag = tag; }

    // True while the continuous shift loop runs inside sbContinousShiftClick.
    bool ShiftLoopRunning() const;
    // True when a single shift would run: a device is chosen and an instruction shown.
    bool CanShift() const;
    // Ends the continuous shift (its loop ends at its next turn).
    void StopShifting();
    // The chain the panel reads, for work on the whole board (the interconnect test), which runs
    // between beginChainWork and endChainWork with the continuous shift ended.
    TScanChain &chain() const { return *chain_; }
    // Work on the chain that lets the event loop run: meanwhile the panel takes no input, and a
    // Release waits for the work's end (the panel is deleted after it).
    void beginChainWork();
    void endChainWork();
    bool chainWorkRunning() const { return chainWork_; }
    // Work on the chain left every chip in EXTEST with its outputs released (done; else an error
    // stopped it on the way): the panel shows it as "Alle: EXTEST, aus" does (instruction box, the
    // package the work chose and, when done, a capture and the note).
    void showChainLeftInExtest(bool done, const QString &note);
    // Chooses the chain's device at idx, as the device box does.
    void ChooseDevice(int idx);
    // Stops the continuous shift and deletes the panel: now, or when its running loop has ended.
    void Release();
    // True when the shown levels are the last capture of the instruction in force.
    bool LevelsCaptured() const;
    // Keys pressed on a pin in the tree or over the picture, beyond those that drive it; the
    // handler gets the tree's current pin.
    void addPinKey(int key, std::function<void(TJTAGPin *)> handler);
    // Counts of the last refresh: nodes whose images changed, and whether the picture was drawn.
    int LastChangedNodes() const { return lastChangedNodes_; }
    bool LastPictureDrawn() const { return lastPictureDrawn_; }
    // The continuous shift never waits for painting: its cycles leave tree, picture and status to a
    // timer that shows the latest capture at most kDisplayRate times a second (a single shift, a pin
    // driven or another instruction show theirs at once). showLatest shows a capture still waiting
    // for that timer now; the loop's end does it too.
    static constexpr int kDisplayRate = 30;
    void showLatest();
    bool displayPending() const { return displayTimer_.isActive(); }

public Q_SLOTS:
    void Enumerate();
    // Identifies the chips of later reads across the data folder and these folders (with their
    // sub-folders) through the library index in the user's cache folder; none: the data folder only.
    void SetLibrary(const QStringList &folders);
    // The BSDL files chosen for the chips of later reads, by chain position (see
    // TScanChain::SetFileChoices).
    void SetFileChoices(const std::map<int, std::filesystem::path> &choices);
    // Binds the chip at the position to another of its candidate files: kept for later reads, told
    // through BSDLFileChosen, and the chain read again (nothing is driven), the chip chosen again.
    void ChooseBSDLFile(int position, const std::filesystem::path &file);
    // The start-up sequence (an SVF or XSVF file) played after each read of the chain and after
    // Reset, before anything is driven (TScanChain::SetStartup); empty: none. For later reads.
    void SetStartupFile(const QString &file);
    QString startupFile() const { return startupFile_; }
    void DisplayData();
    void cbDevicesChange();
    void cbInstructionChange();
    void acResetExecute();
    void acSingleShiftExecute();
    void acExtestAllExecute();
    // Finds the pins on the pin's net (followingPins): each chip not yet shown takes its default
    // package first; afterwards every chip is in EXTEST with its outputs released. The pins found
    // are listed in a dialog (a child of the panel) and counted in the status line.
    void findNet(TJTAGPin *pin);
    // Shows the chip at the chain position and selects its pin in the tree.
    void showPin(int chip, const QString &pin);
    void sbContinousShiftClick();
    void cbPinoutChange();
    void cbOnlyJTAGablePinsChange();
    void tvPinsDblClick();
    void pbPinsMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void pbPinsDblClick();
    // Puts the texts of the current language into the controls.
    void Retranslate();

Q_SIGNALS:
    // A device node was added under Node (the tree's owner gives it its images).
    void DeviceNodeAdded(QTreeWidgetItem *node, TJTAGDevice *device);
    // The user set the probe's TCK; hz is the frequency the probe made (the tree's owner keeps it).
    void TckChanged(std::uint32_t hz);
    // The user chose the chip's BSDL file at a chain position (the tree's owner keeps it).
    void BSDLFileChosen(int position, const QString &file);
    // The user asked for the BSDL folders (the link shown while chips are unknown and no folder is set).
    void LibraryFoldersWanted();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TfScanChain(std::unique_ptr<TScanChain> chain, QWidget *parent);
    void buildControls();
    void buildView();
    void buildStatusBar();
    void buildTckControl();
    void connectParts();
    void layoutControls();
    void showChecks(const TJTAGDevice *dev);
    // The candidate files of the chosen chip, when there are several, and the hint on BSDL folders.
    void showLibraryChoice(const TJTAGDevice *dev);
    void cbBSDLFileChange(int index);
    bool fileRowShown() const;
    void refreshDriveHints();
    // Shifts the chosen device and shows the levels; a failure is noted and shown (shiftFailed).
    void shiftAndShow(int passes);
    void shiftFailed();
    void shiftSucceeded();
    void cycleSucceeded();
    void clearShiftError();
    void showConflictCount(int conflicts);
    // The shift controls (single and continuous) are enabled while the instruction box shows one.
    void enableShiftControls();
    // After the chain was put in EXTEST with its outputs released: box, controls, a capture, the note.
    void showChainInExtest(bool done, const QString &doneNote);
    // Each entry of the instruction box tells what its instruction does (tool tip).
    void describeInstructions();
    void updateStatus();
    void showPinMenu(TJTAGPin *pin, const QPoint &globalPos);
    bool handlePinKey(TJTAGPin *pin, int key);
    void note(const QString &text);
    void noteError(const CoreError &error);

    std::unique_ptr<TScanChain> chain_;
    ScanChainPanelUi ui_;
    ShiftController *shifter_ = nullptr;  // children of the panel
    PinDriveMenu *pinDrive_ = nullptr;
    TJTAGDevice *SelectedDev = nullptr;
    std::unique_ptr<PackageModel> SelectedPinout;
    QTreeWidgetItem *Node = nullptr;
    int Tag = 0;
    std::vector<std::pair<int, std::function<void(TJTAGPin *)>>> pinKeys_;
    bool lastPressHitPin_ = false;  // the last mouse press in the picture hit a pin
    std::optional<CoreError> lastError_;
    QString note_;                        // a short note of the panel's own, e.g. why shifting stopped
    std::optional<CoreError> readError_;  // why the chain could not be read last, or none
    bool userLibrary_ = false;            // the user has BSDL folders of their own
    std::map<int, std::filesystem::path> fileChoices_;
    QString startupFile_;
    bool chainWork_ = false;  // between beginChainWork and endChainWork
    int lastChangedNodes_ = 0;
    bool lastPictureDrawn_ = false;
    QTimer displayTimer_;  // a refresh waiting for its turn at display rate
};

}  // namespace vantrel
