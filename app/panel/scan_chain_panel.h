// SPDX-License-Identifier: GPL-3.0-or-later
// The panel of one adapter: its chain's devices, the chosen device's package, instruction, pin tree
// and package picture, the single and continuous shift, and a status line.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core_error_text.h"
#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "qt_canvas.h"
#include "tree_images.h"

class QMenu;
class QStatusBar;

namespace vantrel {

class TJTAGInterface;
class ScanBackend;
class TckControl;
class TDrawableICPin;
class TDrawableICPinout;
struct PinMapEntry;
class TScanChain;
class TPaintBox;
class TPinSearch;

// A node of the pin tree: the pin it shows (owned by the device's pins) and that pin's figure in the
// package picture, both possibly none, and what the node shows now, so a refresh touches only the
// nodes whose state changed.
class TPinNode : public QTreeWidgetItem {
public:
    static constexpr int NodeType = QTreeWidgetItem::UserType + 1;
    explicit TPinNode(QTreeWidget *tree) : QTreeWidgetItem(tree, NodeType) {}
    explicit TPinNode(QTreeWidgetItem *parent) : QTreeWidgetItem(parent, NodeType) {}

    TJTAGPin *Pin = nullptr;
    TDrawableICPin *Figure = nullptr;
    int FirstStateIndex = -1;  // the state image while nothing is sampled
};

// True for the pins with a cell that drives them (two- and three-state outputs, bidirectional).
bool pinDrivesOutput(const TJTAGPin &pin);
// True when the pin's driver has a control cell, so the pin can be released (Z).
bool pinHasControlCell(const TJTAGPin &pin);
// The node as a pin node, or null for any other node.
TPinNode *pinNode(QTreeWidgetItem *item);
// The pin a pin-tree node shows, or null.
TJTAGPin *nodePin(const QTreeWidgetItem *item);

class TfScanChain : public QWidget {
    Q_OBJECT
public:
    // The panel owns the interface (destroying it closes the adapter) and the devices read through it;
    // the chips are identified against the BSDL files of dataDir (empty: the program's data folder).
    TfScanChain(std::unique_ptr<TJTAGInterface> intf, QWidget *parent = nullptr, std::filesystem::path dataDir = {});
    // The same over any probe of the scan layer (an FTDI probe, say). A probe that takes a TCK
    // frequency gets its TCK control.
    TfScanChain(std::unique_ptr<ScanBackend> probe, QWidget *parent = nullptr, std::filesystem::path dataDir = {});
    ~TfScanChain() override;

    QAction *acSingleShift;
    QAction *acReset;
    QComboBox *cbDevices;
    QComboBox *cbPinout;
    QCheckBox *cbOnlyJTAGablePins;
    QComboBox *cbInstruction;
    QLabel *lInstruction;
    QLabel *lPinout;
    QLabel *lFManufacturer;
    QLabel *lFDeviceName;
    QLabel *lManufacturer;
    QLabel *lDeviceName;
    QLabel *lChecks;  // the chip compared with its file, under maker and device
    QLabel *lHint;    // shown while the chain has devices but none is chosen
    TPaintBox *pbPins;
    QWidget *pView;  // holds Splitter1 with tvPins and pbPins
    QSplitter *Splitter1;
    QToolButton *SpeedButton1;
    QToolButton *sbContinousShift;
    QToolButton *SpeedButton3;
    QTreeWidget *tvPins;
    QStatusBar *sbStatus;
    QLabel *lStatusInstruction;
    QLabel *lStatusRate;
    QLabel *lStatusError;
    TPinSearch *edPinSearch;  // above tvPins: finds a pin by name or designator
    // Beside the instruction: the probe's TCK; null for a probe that sets its own (the Vantrel adapter).
    TckControl *tckControl = nullptr;

    QTreeWidgetItem *Node = nullptr;  // the adapter's node in the main window's tree; not owned
    TJTAGDevice *SelectedDev = nullptr;
    std::unique_ptr<TDrawableICPinout> SelectedPinout;
    QImage SelectedPinoutBitmap;
    QtCanvas::TextCache FTextCache;  // fonts and labels of the package picture, kept between shifts
    int Tag = 0;                     // the adapter scan's mark: -1 not yet seen, 0 seen

    int DeviceCount() const;
    TJTAGInterface *JTAGInterface() const;
    ScanBackend &Probe() const;
    TJTAGDevice *GetDevices(int idx) const;
    std::uint32_t IDCode(int idx) const;  // as the chain read it
    const TTreeImages &PinImages() const { return FPinImages; }

    // True while the continuous shift loop runs inside sbContinousShiftClick.
    bool ShiftLoopRunning() const { return FLoopRunning; }
    // Stops the continuous shift and deletes the panel: now, or when its running loop has ended.
    void Release();

    // True when the shown levels are the last capture of the instruction in force.
    bool LevelsCaptured() const { return FCaptured; }
    // True when the instruction in force lets the panel drive pins (not SAMPLE, not BYPASS).
    bool DrivingAvailable() const;
    // Why driving is unavailable (a tool tip), or empty when it is available.
    QString DrivingUnavailableReason() const;
    // Sets the requested state of the pin (1, 0, Z) and refreshes every node at once; false when
    // driving is unavailable or the pin cannot take that state.
    bool DrivePin(TJTAGPin *pin, TJTAGPinState state);
    // Drives the pin to the level its cell captured last; false when nothing is captured.
    bool DriveAsRead(TJTAGPin *pin);
    // The context menu of a pin ("1", "0", "Z", "wie gelesen übernehmen"); the caller owns it.
    QMenu *PinMenu(TJTAGPin *pin, QWidget *parent);
    // The other pins whose driver the pin's control cell switches too, in pin order.
    std::vector<TJTAGPin *> PinsSharingControl(const TJTAGPin *pin) const;
    // Cycles of the continuous shift per second, measured over the last half second; 0 when idle.
    double CycleRate() const { return FCycleRate; }
    // Counts of the last refresh: nodes whose images changed, and whether the picture was drawn.
    int LastChangedNodes() const { return FLastChangedNodes; }
    bool LastPictureDrawn() const { return FLastPictureDrawn; }

public Q_SLOTS:
    void Enumerate();
    // Identifies the chips of later reads across the data folder and these folders (with their
    // sub-folders) through the library index in the user's cache folder; none: the data folder only.
    void SetLibrary(const QStringList &folders);
    void DisplayData();
    void cbDevicesChange();
    void cbInstructionChange();
    void acResetExecute();
    void acSingleShiftExecute();
    void sbContinousShiftClick();
    // Pin tree and package view
    void cbPinoutChange();
    void cbOnlyJTAGablePinsChange();
    void tvPinsDblClick();
    void pbPinsMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void pbPinsDblClick();
    void pbPinsPaint(QPainter *painter);
    void pbPinsResize();
    // Puts the texts of the current language into the controls.
    void Retranslate();

Q_SIGNALS:
    // Right after each pass of the chain: the chips hold what they captured (the recording takes it),
    // taken at `nanoseconds` of the steady clock.
    void Captured(qint64 nanoseconds);
    // After every cycle of the continuous shift (before pending events are processed).
    void ShiftCycleDone();
    // A pin's context menu is built: others (the recording) add their entries to it.
    void PinMenuAboutToShow(QMenu *menu, TJTAGPin *pin);
    // A device node was added under Node (the tree's owner gives it its images).
    void DeviceNodeAdded(QTreeWidgetItem *node, TJTAGDevice *device);
    // The user set the probe's TCK; hz is the frequency the probe made (the tree's owner keeps it).
    void TckChanged(std::uint32_t hz);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TfScanChain(std::unique_ptr<TScanChain> chain, QWidget *parent);
    void buildControls();
    void buildTckControl();
    void layoutControls();
    void showChecks(const TJTAGDevice *dev);
    void stopContinuousShift();
    void drawPicture();
    void ConnectPin(TPinNode *item, const std::string &portName, TDrawableICPin *drawable);
    void addPinMapEntry(const PinMapEntry &entry);
    // One shift of the chosen device; a failure forgets the levels, is noted and shown.
    void shiftPasses(int passes);
    int passesPerCycle() const;
    // The levels are no longer those of the instruction in force.
    void forgetLevels();
    void refreshDriveHints();
    // The shift controls (single and continuous) are enabled while the instruction box shows one.
    void enableShiftControls();
    void updateStatus();
    void showPinMenu(TJTAGPin *pin, const QPoint &globalPos);
    void noteError(const CoreError &error);

    std::unique_ptr<TScanChain> FChain;
    TJTAGDevice *FPinoutDevice = nullptr;  // the device whose pins link into SelectedPinout
    TTreeImages FPinImages;
    std::vector<TPinNode *> FPinNodes;  // the tree's nodes that show a pin, in tree order
    bool FLoopRunning = false;
    bool FReleased = false;
    bool FCaptured = false;         // the pins hold a capture of the instruction in force
    bool FPictureDirty = true;      // the picture needs drawing at the next refresh
    bool FLastPressHitPin = false;  // the last mouse press in the picture hit a pin
    bool FDriveHintsShown = false;  // drivable rows are greyed with a tool tip
    std::optional<CoreError> FLastError;
    QString FNote;                        // a short note of the panel's own, e.g. why shifting stopped
    std::optional<CoreError> FReadError;  // why the chain could not be read last, or none
    double FCycleRate = 0;
    int FRateCycles = 0;
    QElapsedTimer FRateClock;
    int FLastChangedNodes = 0;
    bool FLastPictureDrawn = false;
};

}  // namespace vantrel
