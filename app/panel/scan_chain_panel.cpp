// SPDX-License-Identifier: GPL-3.0-or-later
// The scan-chain panel: building its controls, reading the chain, choosing device and instruction,
// shifting once or continuously, refreshing the display and the status line.
#include "scan_chain_panel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <chrono>
#include <exception>

#include "chain/scan_chain.h"
#include "drawing/drawable_ic_pinout.h"
#include "guarded_action.h"
#include "image_lists.h"
#include "model/bsdl_index.h"
#include "model/jtag_device.h"
#include "model/jtag_interface.h"
#include "model/pin_map.h"
#include "package_picture.h"
#include "paint_box.h"
#include "pin_search.h"
#include "tck_control.h"
#include "text/program_dir.h"
#include "text/text_utils.h"
#include "tree_update_guard.h"

namespace vantrel {
namespace {

// Design size of the panel; controls stretch with the panel as their anchors say.
constexpr int kDesignWidth = 512;
constexpr int kDesignHeight = 457;
constexpr int kStatusHeight = 22;
constexpr int kTreeWidth = 210;  // the pin tree's share of the view at first
// How often the continuous shift measures its rate.
constexpr qint64 kRateWindowMs = 500;
constexpr int kPassesPerBatchedCycle = 16;

// Images of the pin tree (see pinTypeImages and pinStateImages).
constexpr int kImageHigh = 7, kImageLow = 8, kImageOpen = 9;
constexpr int kStateHigh = 0, kStateLow = 1;

// The instructions the panel offers; every other instruction of the file is left out.
bool offeredInstruction(const std::string &name) {
    return name == "SAMPLE" || name == "BYPASS" || name == "EXTEST" || name == "INTEST";
}

// Selects the entry whose text is exactly text, or none: a drop-down list cannot hold other text.
void setComboText(QComboBox *box, const QString &text) {
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

TDrawableICPinState figureState(TJTAGPinState state) {
    switch (state) {
        case JSON:
            return ISON;
        case JSOFF:
            return ISOFF;
        case JSTRISTATE:
            return ISTRISTATE;
        default:
            return ISUNKNOWN;
    }
}

}  // namespace

bool pinDrivesOutput(const TJTAGPin &pin) {
    return pin.CanDrive();
}

bool pinHasControlCell(const TJTAGPin &pin) {
    if (pin.CellCount() < 2) return false;
    const TBoundaryCellFunction f = pin.GetCells(1).CELLFUNCTION;
    return f == BFCONTROL || f == BFCONTROLR;
}

TPinNode *pinNode(QTreeWidgetItem *item) {
    return item && item->type() == TPinNode::NodeType ? static_cast<TPinNode *>(item) : nullptr;
}

TJTAGPin *nodePin(const QTreeWidgetItem *item) {
    return item && item->type() == TPinNode::NodeType ? static_cast<const TPinNode *>(item)->Pin : nullptr;
}

TfScanChain::TfScanChain(std::unique_ptr<TJTAGInterface> intf, QWidget *parent, std::filesystem::path dataDir)
    : TfScanChain(std::make_unique<TScanChain>(std::move(intf), dataDir.empty() ? DefaultDataDir() : dataDir), parent) {
}

TfScanChain::TfScanChain(std::unique_ptr<ScanBackend> probe, QWidget *parent, std::filesystem::path dataDir)
    : TfScanChain(std::make_unique<TScanChain>(std::move(probe), dataDir.empty() ? DefaultDataDir() : dataDir),
                  parent) {}

TfScanChain::TfScanChain(std::unique_ptr<TScanChain> chain, QWidget *parent)
    : QWidget(parent), FChain(std::move(chain)), FPinImages(pinTypeImages(), pinStateImages()) {
    buildControls();
    Retranslate();
    hide();  // the adapter scan shows it once it is placed
}

TfScanChain::~TfScanChain() {
    // The tree refers to pins of the devices: empty it before the devices go.
    FPinNodes.clear();
    tvPins->clear();
    SelectedDev = nullptr;
    // The TCK control refers to the probe, which goes with the chain before the panel's children.
    delete tckControl;
    tckControl = nullptr;
}

void TfScanChain::buildControls() {
    setAutoFillBackground(true);
    resize(kDesignWidth, kDesignHeight);
    const QVector<QPixmap> actions = actionImages();

    acSingleShift = new QAction(QIcon(actions[0]), QString(), this);
    acSingleShift->setEnabled(false);
    connect(acSingleShift, &QAction::triggered, this, &TfScanChain::acSingleShiftExecute);
    acReset = new QAction(QIcon(actions[2]), QString(), this);
    connect(acReset, &QAction::triggered, this, &TfScanChain::acResetExecute);

    cbDevices = new QComboBox(this);
    connect(cbDevices, &QComboBox::activated, this, &TfScanChain::cbDevicesChange);
    lManufacturer = new QLabel(this);
    lFManufacturer = new QLabel(QStringLiteral("-"), this);
    lDeviceName = new QLabel(this);
    lFDeviceName = new QLabel(QStringLiteral("-"), this);
    lChecks = new QLabel(QStringLiteral("-"), this);
    lPinout = new QLabel(this);
    cbPinout = new QComboBox(this);
    connect(cbPinout, &QComboBox::activated, this, &TfScanChain::cbPinoutChange);
    cbOnlyJTAGablePins = new QCheckBox(this);
    cbOnlyJTAGablePins->setChecked(true);
    connect(cbOnlyJTAGablePins, &QCheckBox::clicked, this, &TfScanChain::cbOnlyJTAGablePinsChange);

    auto makeButton = [this](const QIcon &icon) {
        auto *b = new QToolButton(this);
        b->setAutoRaise(true);
        b->setIcon(icon);
        b->setIconSize(QSize(16, 16));
        return b;
    };
    SpeedButton1 = makeButton(QIcon());
    SpeedButton1->setDefaultAction(acSingleShift);
    sbContinousShift = makeButton(QIcon(actions[1]));
    sbContinousShift->setCheckable(true);
    sbContinousShift->setEnabled(false);
    connect(sbContinousShift, &QToolButton::clicked, this, &TfScanChain::sbContinousShiftClick);
    SpeedButton3 = makeButton(QIcon());
    SpeedButton3->setDefaultAction(acReset);

    lInstruction = new QLabel(this);
    cbInstruction = new QComboBox(this);
    connect(cbInstruction, &QComboBox::activated, this, &TfScanChain::cbInstructionChange);

    pView = new QWidget(this);
    auto *viewLayout = new QHBoxLayout(pView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, pView);
    Splitter1->setHandleWidth(5);
    Splitter1->setChildrenCollapsible(false);
    viewLayout->addWidget(Splitter1);

    // The tree with its search box above it.
    auto *treeSide = new QWidget(Splitter1);
    auto *treeLayout = new QVBoxLayout(treeSide);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(2);
    tvPins = new QTreeWidget(treeSide);
    treeLayout->addWidget(tvPins);
    tvPins->setHeaderHidden(true);
    tvPins->setColumnCount(1);
    tvPins->setIconSize(FPinImages.IconSize());
    tvPins->setRootIsDecorated(true);
    tvPins->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvPins->setExpandsOnDoubleClick(false);
    tvPins->setUniformRowHeights(true);
    tvPins->setContextMenuPolicy(Qt::CustomContextMenu);
    tvPins->installEventFilter(this);
    connect(tvPins, &QTreeWidget::itemDoubleClicked, this, [this] { tvPinsDblClick(); });
    connect(tvPins, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QTreeWidgetItem *item = tvPins->itemAt(pos);
        if (TJTAGPin *pin = nodePin(item)) {
            tvPins->setCurrentItem(item);
            showPinMenu(pin, tvPins->viewport()->mapToGlobal(pos));
        }
    });

    pbPins = new TPaintBox(Splitter1);
    pbPins->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pbPins, &TPaintBox::Paint, this, &TfScanChain::pbPinsPaint);
    connect(pbPins, &TPaintBox::Resized, this, &TfScanChain::pbPinsResize);
    connect(pbPins, &TPaintBox::MouseDown, this, &TfScanChain::pbPinsMouseDown);
    connect(pbPins, &TPaintBox::DblClick, this, &TfScanChain::pbPinsDblClick);
    connect(pbPins, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The press before the menu has selected the pin under the mouse, if there was one.
        if (TJTAGPin *pin = nodePin(tvPins->currentItem()); pin && FLastPressHitPin)
            showPinMenu(pin, pbPins->mapToGlobal(pos));
    });
    connect(pbPins, &TPaintBox::ViewChanged, this, [this] {
        drawPicture();
        pbPins->update();
    });
    pbPins->SetPinSource([this] { return static_cast<const TDrawableICPinout *>(SelectedPinout.get()); },
                         [this](const TDrawableICPin &pin) { return pinToolTip(pin, SelectedDev, FCaptured); });
    edPinSearch = new TPinSearch(tvPins, pbPins, treeSide);
    treeLayout->insertWidget(0, edPinSearch);
    Splitter1->addWidget(treeSide);
    Splitter1->addWidget(pbPins);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    // The tree as wide as its pin rows need; the picture gets the rest and all the panel grows.
    Splitter1->setSizes({kTreeWidth, 494 - kTreeWidth - Splitter1->handleWidth()});

    lHint = new QLabel(pView);
    lHint->setAlignment(Qt::AlignCenter);
    lHint->setWordWrap(true);
    lHint->setAutoFillBackground(true);
    lHint->hide();

    sbStatus = new QStatusBar(this);
    sbStatus->setSizeGripEnabled(false);
    lStatusInstruction = new QLabel(sbStatus);
    lStatusRate = new QLabel(sbStatus);
    lStatusError = new QLabel(sbStatus);
    lStatusRate->setIndent(16);
    lStatusError->setStyleSheet(QStringLiteral("color: #b00000"));
    sbStatus->addWidget(lStatusInstruction);
    sbStatus->addWidget(lStatusRate, 1);
    sbStatus->addPermanentWidget(lStatusError);

    buildTckControl();
    layoutControls();
}

// Only a probe that takes a frequency gets the control; what it notes goes to the status line.
void TfScanChain::buildTckControl() {
    if (FChain->Probe().capabilities().maxTck == 0) return;
    tckControl = new TckControl(FChain->Probe(), this);
    connect(tckControl, &TckControl::noted, this, [this](const QString &note) {
        FNote = note;
        updateStatus();
    });
    connect(tckControl, &TckControl::failed, this, &TfScanChain::noteError);
    connect(tckControl, &TckControl::chosen, this, &TfScanChain::TckChanged);
}

void TfScanChain::Retranslate() {
    lManufacturer->setText(tr("Hersteller"));
    lDeviceName->setText(tr("Gerät"));
    lPinout->setText(tr("Pinout"));
    cbOnlyJTAGablePins->setText(tr("Nur Pins anzeigen die JTAG-fähig sind"));
    cbOnlyJTAGablePins->setToolTip(
        tr("Blendet Pins ohne Boundary-Scan-Zelle aus, etwa Versorgung und Masse. Sie bleiben im Bild."));
    lInstruction->setText(tr("Instruktion"));
    acSingleShift->setText(tr("Einmal schieben"));
    acSingleShift->setToolTip(
        tr("Einmal schieben: liest alle Pins ein und gibt die vorgegebenen Pegel aus (nur mit geladener "
           "Instruktion)."));
    sbContinousShift->setToolTip(
        tr("Dauernd schieben: liest und schreibt die Pins fortlaufend, bis Sie diesen Knopf erneut "
           "drücken."));
    acReset->setText(tr("TAP-Reset"));
    acReset->setToolTip(
        tr("TAP-Reset: setzt die Testlogik aller Bausteine zurück (sie laden IDCODE), beendet das "
           "Dauerschieben und gibt die Pins frei."));
    cbDevices->setToolTip(tr("Die Bausteine der Kette, der TDO-nächste zuerst."));
    cbPinout->setToolTip(tr("Das Gehäuse, dessen Pin-Belegung Baum und Bild zeigen."));
    cbInstruction->setToolTip(
        tr("Die Instruktion, die im Baustein gilt. EXTEST treibt die vorgegebenen Pegel an die Pins, "
           "SAMPLE liest nur, BYPASS überbrückt den Baustein."));
    tvPins->setToolTip(QString());
    pbPins->setToolTip(tr("Das Gehäuse mit den gelesenen Pegeln. Rechtsklick auf einen Pin: Pegel vorgeben."));
    if (FReadError)
        lHint->setText(tr("Die Kette ließ sich nicht lesen: %1").arg(coreErrorText(*FReadError)));
    else
        lHint->setText(cbDevices->count() > 0 ? tr("Wählen Sie oben oder im Baum links einen Baustein der Kette.")
                                              : tr("Keine Bausteine in der Kette gefunden."));
    showChecks(SelectedDev);
    refreshDriveHints();
    updateStatus();
}

// Places the controls at their design positions; those anchored right or bottom follow the size.
void TfScanChain::layoutControls() {
    const int dw = width() - kDesignWidth;
    const int dh = height() - kDesignHeight;
    cbDevices->setGeometry(8, 16, 496 + dw, 24);
    lManufacturer->setGeometry(8, 48, 90, 16);
    lFManufacturer->setGeometry(104, 48, 400 + dw, 16);
    lDeviceName->setGeometry(8, 64, 90, 16);
    lFDeviceName->setGeometry(104, 64, 400 + dw, 16);
    const int cy = 16;  // the checks line
    lChecks->setGeometry(104, 80, 400 + dw, 16);
    lPinout->setGeometry(8, 88 + cy, 90, 16);
    cbPinout->setGeometry(104, 84 + cy, 400 + dw, 24);
    cbOnlyJTAGablePins->setGeometry(104, 112 + cy, 400 + dw, 20);
    SpeedButton1->setGeometry(7, 136 + cy, 32, 32);
    sbContinousShift->setGeometry(44, 136 + cy, 32, 32);
    SpeedButton3->setGeometry(80, 136 + cy, 32, 32);
    lInstruction->setGeometry(128, 132 + cy, 132, 15);
    cbInstruction->setGeometry(128, 147 + cy, 132, 22);
    if (tckControl) tckControl->setGeometry(272, 132 + cy, 110, 37);
    pView->setGeometry(8, 172 + cy, 494 + dw, qMax(0, 277 + dh - cy - kStatusHeight));
    // A hint that says why the chain could not be read may need more lines.
    lHint->setGeometry(0, 0, pView->width(), qMin(pView->height(), qMax(60, lHint->heightForWidth(pView->width()))));
    sbStatus->setGeometry(0, height() - kStatusHeight, width(), kStatusHeight);
}

void TfScanChain::resizeEvent(QResizeEvent *) {
    layoutControls();
}

void TfScanChain::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QWidget::changeEvent(event);
}

// Keys on the selected pin: 1, 0 and Z drive it, Space and Enter cycle it like a double-click.
bool TfScanChain::eventFilter(QObject *watched, QEvent *event) {
    if (watched == tvPins && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        TJTAGPin *pin = nodePin(tvPins->currentItem());
        if (pin && key->modifiers() == Qt::NoModifier) {
            switch (key->key()) {
                case Qt::Key_1:
                    DrivePin(pin, JSON);
                    return true;
                case Qt::Key_0:
                    DrivePin(pin, JSOFF);
                    return true;
                case Qt::Key_Z:
                    DrivePin(pin, JSTRISTATE);
                    return true;
                case Qt::Key_Space:
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    tvPinsDblClick();
                    return true;
                default:
                    break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

int TfScanChain::DeviceCount() const {
    return FChain->DeviceCount;
}
TJTAGInterface *TfScanChain::JTAGInterface() const {
    return FChain->JTAGInterface();
}
ScanBackend &TfScanChain::Probe() const {
    return FChain->Probe();
}
TJTAGDevice *TfScanChain::GetDevices(int idx) const {
    return FChain->GetDevices(idx);
}
std::uint32_t TfScanChain::IDCode(int idx) const {
    return FChain->IDCode(idx);
}

void TfScanChain::Enumerate() {
    stopContinuousShift();
    FNote.clear();
    FLastError.reset();
    // The display lets go of the old devices before they are freed.
    cbDevices->clear();
    cbDevicesChange();
    if (Node) qDeleteAll(Node->takeChildren());
    if (tckControl) {
        try {
            tckControl->applyPreferred();
        } catch (const std::exception &) {
            // The probe failed: reading the chain below fails too and says why.
        }
    }
    FReadError.reset();
    const bool read = FChain->Enumerate();
    if (!read) FReadError = CoreError{FChain->MessageInfo, QString::fromStdString(FChain->Message), {}};
    if (tckControl) tckControl->showActual();
    for (int i = 0; read && i < FChain->Count(); ++i) {
        TJTAGDevice *dev = FChain->GetDevices(i);
        if (!dev) continue;
        const QString name = QString::fromStdString(dev->FName);
        cbDevices->addItem(name);
        if (Node) {
            auto *child = new QTreeWidgetItem(Node, QStringList(name));
            Q_EMIT DeviceNodeAdded(child, dev);
        }
    }
    if (Node) Node->setExpanded(true);
    cbDevices->setCurrentIndex(-1);
    Retranslate();  // the hint depends on whether the chain has devices and why it could not be read
    layoutControls();
    lHint->setVisible(true);
    // A chain that could not be read says why (stuck TDO, a failed transfer, impossible data).
    if (!read && !FChain->Message.empty()) noteError(*FReadError);
}

void TfScanChain::SetLibrary(const QStringList &folders) {
    if (folders.isEmpty()) return;
    std::vector<std::filesystem::path> library{DefaultDataDir()};
    for (const QString &folder : folders) library.emplace_back(folder.toStdString());
    FChain->SetLibrary(library, defaultBSDLIndexFile(library));
}

void TfScanChain::cbDevicesChange() {
    // A running loop ends with the device it was set up for; the status line says why.
    if (FLoopRunning && sbContinousShift->isChecked())
        FNote = tr("Dauerschieben angehalten: ein anderer Baustein wurde gewählt.");
    stopContinuousShift();
    forgetLevels();
    TJTAGDevice *dev = GetDevices(cbDevices->currentIndex());
    SelectedDev = dev;
    cbPinout->clear();
    cbInstruction->clear();
    if (!dev) {
        lFManufacturer->setText(QStringLiteral("-"));
        lFDeviceName->setText(QStringLiteral("-"));
    } else {
        lFManufacturer->setText(QString::fromStdString(dev->FVendorName));
        lFDeviceName->setText(QString::fromStdString(dev->FName));
        if (dev->FBSDLFile) {
            for (const std::string &name :
                 pinMapNames(dev->FBSDLDevice ? *dev->FBSDLDevice : *dev->FBSDLFile->GetDeviceByIndex(0)))
                cbPinout->addItem(QString::fromStdString(name));
            setComboText(cbPinout, QString::fromStdString(trimmedCopy(dev->FDefaultPinout)));
            for (const TJTAGInstruction &ins : dev->FInstructions)
                if (offeredInstruction(ins.NAME)) cbInstruction->addItem(QString::fromStdString(ins.NAME));
            setComboText(cbInstruction, QString::fromStdString(dev->FInstruction));
        }
    }
    showChecks(dev);
    lHint->setVisible(!dev);
    // The box shows the instruction in force, and the shift controls agree with it.
    enableShiftControls();
    cbPinoutChange();
    updateStatus();
}

// One line: all in order, or what differs from the file (red; a note alone in the normal colour);
// the tool tip lists every check with what the file says and what the chip showed.
void TfScanChain::showChecks(const TJTAGDevice *dev) {
    lChecks->setStyleSheet(QString());
    lChecks->setToolTip(QString());
    if (!dev || dev->FChecks.empty()) {
        lChecks->setText(QStringLiteral("-"));
        return;
    }
    // The chain names its checks in German; these are their names for the translation.
    [[maybe_unused]] static constexpr const char *checkNames[] = {
        QT_TR_NOOP("IR-Länge"), QT_TR_NOOP("IR-Capture"), QT_TR_NOOP("Boundary-Länge"), QT_TR_NOOP("IDCODE-Version")};
    QStringList failed, notes, tip;
    for (const TDeviceCheck &check : dev->FChecks) {
        const QString name = tr(check.check.c_str()), file = QString::fromStdString(check.expected),
                      chip = QString::fromStdString(check.measured);
        tip << (check.ok ? QStringLiteral("\u2713 ") : QStringLiteral("\u2717 ")) +
                   tr("%1: Datei %2, Baustein %3").arg(name, file, chip);
        if (!check.ok) (check.note ? notes : failed) << QStringLiteral("%1 %2 \u2260 %3").arg(name, file, chip);
    }
    lChecks->setToolTip(tr("Abgleich mit der BSDL-Datei") + QLatin1Char('\n') + tip.join(QLatin1Char('\n')));
    if (failed.isEmpty() && notes.isEmpty()) {
        lChecks->setText(tr("Stimmt mit der BSDL-Datei überein"));
        return;
    }
    QString text;
    if (!failed.isEmpty()) {
        text = tr("BSDL-Datei weicht ab: ") + failed.join(QStringLiteral(", "));
        lChecks->setStyleSheet(QStringLiteral("color: #c00000;"));
    }
    if (!notes.isEmpty())
        text +=
            (text.isEmpty() ? QString() : QStringLiteral("; ")) + tr("Hinweis: ") + notes.join(QStringLiteral(", "));
    lChecks->setText(text);
}

void TfScanChain::cbInstructionChange() {
    if (!SelectedDev) return;
    const std::string before = SelectedDev->FInstruction;
    try {
        SelectedDev->SetInstruction(cbInstruction->currentText().toStdString());
    } catch (const std::exception &e) {
        forgetLevels();
        stopContinuousShift();
        const CoreError error = coreErrorOf(e);
        noteError(error);
        setComboText(cbInstruction, QString::fromStdString(SelectedDev->FInstruction));
        enableShiftControls();
        DisplayData();
        reportError(error);  // the box; the status line has it already
        return;
    }
    if (SelectedDev->FInstruction != before) forgetLevels();
    setComboText(cbInstruction, QString::fromStdString(SelectedDev->FInstruction));
    enableShiftControls();
    refreshDriveHints();
    updateStatus();
    DisplayData();
}

void TfScanChain::enableShiftControls() {
    const bool chosen = cbInstruction->currentIndex() >= 0;
    acSingleShift->setEnabled(chosen);
    sbContinousShift->setEnabled(chosen);
}

void TfScanChain::acResetExecute() {
    if (FLoopRunning && sbContinousShift->isChecked()) FNote = tr("Dauerschieben angehalten: TAP-Reset.");
    stopContinuousShift();
    if (!runGuarded([this] { FChain->Reset(); }, [this](const CoreError &error) { noteError(error); })) return;
    forgetLevels();
    cbInstruction->setCurrentIndex(-1);
    enableShiftControls();
    refreshDriveHints();
    updateStatus();
    DisplayData();
}

void TfScanChain::acSingleShiftExecute() {
    if (!SelectedDev) return;
    shiftPasses(1);
    DisplayData();
}

// Between two passes of one call nothing changes, so a probe that clocks bits takes them in one
// batch; each pass's capture is told with the time it was taken.
void TfScanChain::shiftPasses(int passes) {
    try {
        FChain->ShiftDataPathRepeated(passes, [this](std::chrono::steady_clock::time_point at) {
            FCaptured = SelectedDev->SelectsBoundaryRegister();
            Q_EMIT Captured(std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count());
        });
    } catch (const std::exception &e) {
        forgetLevels();
        stopContinuousShift();
        const CoreError error = coreErrorOf(e);
        noteError(error);
        DisplayData();
        reportError(error);  // the box; the status line has it already
        return;
    }
    // Only a boundary-register instruction captures the pins; BYPASS and IDCODE read other registers.
    FCaptured = SelectedDev->SelectsBoundaryRegister();
    if (FLastError) {
        FLastError.reset();
        updateStatus();
    }
}

// A probe that clocks bits gets several passes to a batch, few enough that the window answers
// between them at once; one that walks named states gets one pass at a time.
int TfScanChain::passesPerCycle() const {
    return FChain->Probe().capabilities().clocksBits ? kPassesPerBatchedCycle : 1;
}

void TfScanChain::forgetLevels() {
    FCaptured = false;
}

// The loop runs inside this handler and lets the event loop run after every cycle, so every other
// handler (device choice, re-reading the chain, an adapter scan removing this panel) can run in
// between. Each cycle therefore takes the device afresh, and the panel is deleted only after the
// loop has ended.
void TfScanChain::sbContinousShiftClick() {
    if (FLoopRunning) return;  // the click that puts the button up: the running loop sees it
    FLoopRunning = true;
    FNote.clear();
    struct LoopEnd {
        TfScanChain *panel;
        ~LoopEnd() {
            panel->FLoopRunning = false;
            panel->sbContinousShift->setChecked(false);
            panel->FCycleRate = 0;
            if (panel->FReleased)
                panel->deleteLater();
            else
                panel->updateStatus();
        }
    } loopEnd{this};
    FCycleRate = 0;
    FRateCycles = 0;
    FRateClock.start();
    updateStatus();
    while (sbContinousShift->isChecked() && !FReleased && SelectedDev) {
        const int passes = passesPerCycle();
        shiftPasses(passes);
        if (FLastError) break;  // the shift failed, and has said so
        DisplayData();
        FRateCycles += passes;
        if (const qint64 ms = FRateClock.elapsed(); ms >= kRateWindowMs) {
            FCycleRate = FRateCycles * 1000.0 / static_cast<double>(ms);
            FRateCycles = 0;
            FRateClock.restart();
            updateStatus();
        }
        Q_EMIT ShiftCycleDone();
        QCoreApplication::processEvents();
    }
}

void TfScanChain::stopContinuousShift() {
    sbContinousShift->setChecked(false);
}

void TfScanChain::Release() {
    FReleased = true;
    stopContinuousShift();
    Node = nullptr;
    hide();
    if (!FLoopRunning) delete this;
}

void TfScanChain::noteError(const CoreError &error) {
    FLastError = error;
    updateStatus();
}

void TfScanChain::updateStatus() {
    if (!SelectedDev)
        lStatusInstruction->setText(tr("Kein Baustein gewählt"));
    else if (SelectedDev->FInstruction.empty())
        lStatusInstruction->setText(tr("Keine Instruktion geladen"));
    else
        lStatusInstruction->setText(tr("Instruktion: %1").arg(QString::fromStdString(SelectedDev->FInstruction)));
    if (FLoopRunning)
        lStatusRate->setText(FCycleRate > 0 ? tr("Dauerschieben: %1 Zyklen/s").arg(qRound(FCycleRate))
                                            : tr("Dauerschieben läuft"));
    else
        lStatusRate->setText(FNote);
    lStatusRate->setToolTip(lStatusRate->text());  // a long note is cut off at the panel's edge
    const QString error = FLastError ? coreErrorText(*FLastError) : QString();
    lStatusError->setText(error.isEmpty() ? QString() : tr("Fehler: %1").arg(error));
    lStatusError->setToolTip(error);
}

// The refresh after a shift or a pin change: first the tree's nodes, then the picture's pin states,
// each touched only where its state changed; the picture is drawn again only when one of its pins
// changed.
void TfScanChain::DisplayData() {
    FLastChangedNodes = 0;
    FLastPictureDrawn = false;
    if (!SelectedDev) return;
    bool pictureChanged = FPictureDirty;
    for (TPinNode *node : FPinNodes) {
        const TJTAGPin *pin = node->Pin;
        const int imageBefore = TTreeImages::ImageIndex(node);
        const int stateBefore = TTreeImages::StateIndex(node);
        if (pinDrivesOutput(*pin)) {
            switch (pin->GetState()) {
                case JSON:
                    FPinImages.SetImageIndex(node, kImageHigh);
                    break;
                case JSOFF:
                    FPinImages.SetImageIndex(node, kImageLow);
                    break;
                default:
                    FPinImages.SetImageIndex(node, kImageOpen);
                    break;
            }
        }
        FPinImages.SetSelectedIndex(node, TTreeImages::ImageIndex(node));
        const TJTAGPinState sampled = FCaptured ? pin->GetInState() : JSUNKNOWN;
        if (!FCaptured)
            FPinImages.SetStateIndex(node, node->FirstStateIndex);
        else if (sampled == JSON)
            FPinImages.SetStateIndex(node, kStateHigh);
        else if (sampled == JSOFF)
            FPinImages.SetStateIndex(node, kStateLow);
        if (TTreeImages::ImageIndex(node) != imageBefore || TTreeImages::StateIndex(node) != stateBefore)
            ++FLastChangedNodes;
        // The picture's step: the figure shows the level just read, or unknown.
        if (node->Figure) {
            const TDrawableICPinState wanted = figureState(sampled);
            if (node->Figure->FState != wanted) {
                node->Figure->FState = wanted;
                pictureChanged = true;
            }
        }
    }
    if (pictureChanged) {
        drawPicture();
        pbPins->update();
        FLastPictureDrawn = true;
    }
}

bool TfScanChain::DrivingAvailable() const {
    return DrivingUnavailableReason().isEmpty();
}

QString TfScanChain::DrivingUnavailableReason() const {
    if (!SelectedDev) return tr("Kein Baustein gewählt.");
    const std::string &ins = SelectedDev->FInstruction;
    if (ins == "SAMPLE" || ins == "BYPASS")
        return tr("Unter %1 treibt der Baustein keine Pins: wählen Sie EXTEST, um Pegel vorzugeben.")
            .arg(QString::fromStdString(ins));
    return {};
}

bool TfScanChain::DrivePin(TJTAGPin *pin, TJTAGPinState state) {
    if (!pin || pin->CellCount() == 0) return false;
    if (const QString reason = DrivingUnavailableReason(); !reason.isEmpty()) {
        FNote = reason;
        updateStatus();
        return false;
    }
    if (state == JSTRISTATE && !pinHasControlCell(*pin)) {
        FNote = tr("%1 hat keine Steuerzelle und kann nicht hochohmig werden.").arg(QString::fromStdString(pin->FName));
        updateStatus();
        return false;
    }
    pin->SetState(state);
    DisplayData();
    return true;
}

bool TfScanChain::DriveAsRead(TJTAGPin *pin) {
    if (!pin || !FCaptured) return false;
    const TJTAGPinState read = pin->GetInState();
    if (read != JSON && read != JSOFF) return false;
    return DrivePin(pin, read);
}

std::vector<TJTAGPin *> TfScanChain::PinsSharingControl(const TJTAGPin *pin) const {
    std::vector<TJTAGPin *> others;
    if (!pin || !pinHasControlCell(*pin)) return others;
    const std::int32_t control = pin->GetCells(1).CELLNUMBER;
    const TJTAGPins &pins = *pin->FParent;
    for (int i = 0; i < pins.Count(); ++i) {
        TJTAGPin *other = pins.Get(i);
        if (other != pin && pinHasControlCell(*other) && other->GetCells(1).CELLNUMBER == control)
            others.push_back(other);
    }
    return others;
}

}  // namespace vantrel
