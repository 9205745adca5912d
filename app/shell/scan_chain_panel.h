// The panel of one adapter: its chain's devices, the chosen device's package, instruction, pin tree
// and package picture, and the single and continuous shift.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <memory>

#include "qt_canvas.h"
#include "tree_images.h"

namespace vantrel {

class TJTAGDevice;
class TJTAGInterface;
class TDrawableICPin;
class TDrawableICPinout;
struct PinMapEntry;
class TScanChain;
class TPaintBox;
class TPinSearch;

class TfScanChain : public QWidget {
    Q_OBJECT
public:
    // The panel owns the interface (destroying it closes the adapter) and the devices read through it.
    TfScanChain(std::unique_ptr<TJTAGInterface> intf, QWidget *parent = nullptr);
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
    TPaintBox *pbPins;
    QWidget *pView;  // holds Splitter1 with tvPins and pbPins
    QSplitter *Splitter1;
    QToolButton *SpeedButton1;
    QToolButton *sbContinousShift;
    QToolButton *SpeedButton3;
    QTreeWidget *tvPins;
    TPinSearch *edPinSearch;  // above tvPins: finds a pin by name or designator

    QTreeWidgetItem *Node = nullptr;  // the adapter's node in the main window's tree; not owned
    TJTAGDevice *SelectedDev = nullptr;
    std::unique_ptr<TDrawableICPinout> SelectedPinout;
    QImage SelectedPinoutBitmap;
    QtCanvas::TextCache FTextCache;  // fonts and labels of the package picture, kept between shifts
    int Tag = 0;                     // the adapter scan's mark: -1 not yet seen, 0 seen

    int DeviceCount() const;
    TJTAGInterface *JTAGInterface() const;
    TJTAGDevice *GetDevices(int idx) const;
    std::uint32_t IDCode(int idx) const;  // as the chain read it
    const TTreeImages &PinImages() const { return FPinImages; }

    // True while the continuous shift loop runs inside sbContinousShiftClick.
    bool ShiftLoopRunning() const { return FLoopRunning; }
    // Stops the continuous shift and deletes the panel: now, or when its running loop has ended.
    void Release();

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

Q_SIGNALS:
    // Right after each shift of the chain: the chips hold what they captured (the recording takes it).
    void Captured();
    // After every cycle of the continuous shift (before pending events are processed).
    void ShiftCycleDone();
    // A device node was added under Node (the tree's owner gives it its images).
    void DeviceNodeAdded(QTreeWidgetItem *node);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildControls();
    void layoutControls();
    void showChecks(const TJTAGDevice *dev);
    void stopContinuousShift();
    void drawPicture();
    void ConnectPin(QTreeWidgetItem *item, const std::string &portName, TDrawableICPin *drawable);
    void addPinMapEntry(const PinMapEntry &entry);

    std::unique_ptr<TScanChain> FChain;
    TJTAGDevice *FPinoutDevice = nullptr;  // the device whose pins link into SelectedPinout
    TTreeImages FPinImages;
    bool FLoopRunning = false;
    bool FReleased = false;
};

// The pin a pin-tree node shows, or null.
class TJTAGPin;
TJTAGPin *nodePin(const QTreeWidgetItem *item);

}  // namespace vantrel
