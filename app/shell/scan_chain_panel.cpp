// The scan-chain panel: building its controls, reading the chain, choosing device and instruction,
// shifting once or continuously and refreshing the display.
#include "scan_chain_panel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include "chain/scan_chain.h"
#include "drawing/drawable_ic_pinout.h"
#include "image_lists.h"
#include "model/bsdl_index.h"
#include "model/jtag_device.h"
#include "model/jtag_interface.h"
#include "model/pin_map.h"
#include "package_picture.h"
#include "paint_box.h"
#include "pin_search.h"
#include "text/program_dir.h"
#include "text/text_utils.h"
#include "tree_update_guard.h"

namespace vantrel {
namespace {

// Design size of the panel; controls stretch with the panel as their anchors say.
constexpr int kDesignWidth = 512;
constexpr int kDesignHeight = 457;
// The instructions the panel offers; every other instruction of the file is left out.
bool offeredInstruction(const std::string &name) {
    return name == "SAMPLE" || name == "BYPASS" || name == "EXTEST" || name == "INTEST";
}

// Selects the entry whose text is exactly text, or none: a drop-down list cannot hold other text.
void setComboText(QComboBox *box, const QString &text) {
    box->setCurrentIndex(box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

}  // namespace

TJTAGPin *nodePin(const QTreeWidgetItem *item) {
    return item ? reinterpret_cast<TJTAGPin *>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

TfScanChain::TfScanChain(std::unique_ptr<TJTAGInterface> intf, QWidget *parent)
    : QWidget(parent),
      FChain(std::make_unique<TScanChain>(std::move(intf), DefaultDataDir())),
      FPinImages(pinTypeImages(), pinStateImages()) {
    buildControls();
    hide();  // the adapter scan shows it once it is placed
}

TfScanChain::~TfScanChain() {
    // The tree refers to pins of the devices: empty it before the devices go.
    tvPins->clear();
    SelectedDev = nullptr;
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
    lManufacturer = new QLabel(QStringLiteral("Hersteller"), this);
    lFManufacturer = new QLabel(QStringLiteral("-"), this);
    lDeviceName = new QLabel(QStringLiteral("Gerät"), this);
    lFDeviceName = new QLabel(QStringLiteral("-"), this);
    lChecks = new QLabel(QStringLiteral("-"), this);
    lPinout = new QLabel(QStringLiteral("Pinout"), this);
    cbPinout = new QComboBox(this);
    connect(cbPinout, &QComboBox::activated, this, &TfScanChain::cbPinoutChange);
    cbOnlyJTAGablePins = new QCheckBox(QStringLiteral("Nur Pins anzeigen die JTAG fähig sind"), this);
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

    lInstruction = new QLabel(QStringLiteral("Istruktion"), this);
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
    connect(tvPins, &QTreeWidget::itemDoubleClicked, this, [this] { tvPinsDblClick(); });

    pbPins = new TPaintBox(Splitter1);
    connect(pbPins, &TPaintBox::Paint, this, &TfScanChain::pbPinsPaint);
    connect(pbPins, &TPaintBox::Resized, this, &TfScanChain::pbPinsResize);
    connect(pbPins, &TPaintBox::MouseDown, this, &TfScanChain::pbPinsMouseDown);
    connect(pbPins, &TPaintBox::DblClick, this, &TfScanChain::pbPinsDblClick);
    connect(pbPins, &TPaintBox::ViewChanged, this, [this] {
        drawPicture();
        pbPins->update();
    });
    pbPins->SetPinSource([this] { return static_cast<const TDrawableICPinout *>(SelectedPinout.get()); },
                         [this](const TDrawableICPin &pin) { return pinToolTip(pin, SelectedDev); });
    edPinSearch = new TPinSearch(tvPins, pbPins, treeSide);
    treeLayout->insertWidget(0, edPinSearch);
    Splitter1->addWidget(treeSide);
    Splitter1->addWidget(pbPins);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({286, 494 - 286 - 5});

    layoutControls();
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
    pView->setGeometry(8, 172 + cy, 494 + dw, 277 + dh - cy);
}

void TfScanChain::resizeEvent(QResizeEvent *) {
    layoutControls();
}

int TfScanChain::DeviceCount() const {
    return FChain->DeviceCount;
}
TJTAGInterface *TfScanChain::JTAGInterface() const {
    return FChain->JTAGInterface();
}
TJTAGDevice *TfScanChain::GetDevices(int idx) const {
    return FChain->GetDevices(idx);
}
std::uint32_t TfScanChain::IDCode(int idx) const {
    return FChain->IDCode(idx);
}

void TfScanChain::Enumerate() {
    stopContinuousShift();
    // The display lets go of the old devices before they are freed.
    cbDevices->clear();
    cbDevicesChange();
    if (Node) qDeleteAll(Node->takeChildren());
    if (!FChain->Enumerate()) return;
    for (int i = 0; i < FChain->Count(); ++i) {
        TJTAGDevice *dev = FChain->GetDevices(i);
        if (!dev) continue;
        const QString name = QString::fromStdString(dev->FName);
        cbDevices->addItem(name);
        if (Node) {
            auto *child = new QTreeWidgetItem(Node, QStringList(name));
            Q_EMIT DeviceNodeAdded(child);
        }
    }
    if (Node) Node->setExpanded(true);
    cbDevices->setCurrentIndex(-1);
}

void TfScanChain::SetLibrary(const QStringList &folders) {
    if (folders.isEmpty()) return;
    std::vector<std::filesystem::path> library{DefaultDataDir()};
    for (const QString &folder : folders) library.emplace_back(folder.toStdString());
    FChain->SetLibrary(library, defaultBSDLIndexFile(library));
}

void TfScanChain::cbDevicesChange() {
    // The shift controls go off with the device they were set up for; a running loop ends with them.
    acSingleShift->setEnabled(false);
    stopContinuousShift();
    sbContinousShift->setEnabled(false);
    TJTAGDevice *dev = GetDevices(cbDevices->currentIndex());
    if (!dev) {
        lFManufacturer->setText(QStringLiteral("-"));
        lFDeviceName->setText(QStringLiteral("-"));
        showChecks(nullptr);
        SelectedDev = nullptr;
        cbPinoutChange();
        return;
    }
    lFManufacturer->setText(QString::fromStdString(dev->FVendorName));
    SelectedDev = dev;
    lFDeviceName->setText(QString::fromStdString(dev->FName));
    showChecks(dev);
    cbPinout->clear();
    if (!dev->FBSDLFile) return;
    for (const std::string &name :
         pinMapNames(dev->FBSDLDevice ? *dev->FBSDLDevice : *dev->FBSDLFile->GetDeviceByIndex(0)))
        cbPinout->addItem(QString::fromStdString(name));
    setComboText(cbPinout, QString::fromStdString(trimmedCopy(dev->FDefaultPinout)));
    cbPinoutChange();
    cbInstruction->clear();
    for (const TJTAGInstruction &ins : dev->FInstructions)
        if (offeredInstruction(ins.NAME)) cbInstruction->addItem(QString::fromStdString(ins.NAME));
    setComboText(cbInstruction, QString::fromStdString(dev->FInstruction));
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
    QStringList failed, notes, tip;
    for (const TDeviceCheck &check : dev->FChecks) {
        const QString name = QString::fromStdString(check.check), file = QString::fromStdString(check.expected),
                      chip = QString::fromStdString(check.measured);
        tip << (check.ok ? QStringLiteral("\u2713 ") : QStringLiteral("\u2717 ")) +
                   QStringLiteral("%1: Datei %2, Baustein %3").arg(name, file, chip);
        if (!check.ok) (check.note ? notes : failed) << QStringLiteral("%1 %2 \u2260 %3").arg(name, file, chip);
    }
    lChecks->setToolTip(QStringLiteral("Abgleich mit der BSDL-Datei\n") + tip.join(QLatin1Char('\n')));
    if (failed.isEmpty() && notes.isEmpty()) {
        lChecks->setText(QStringLiteral("Stimmt mit der BSDL-Datei überein"));
        return;
    }
    QString text;
    if (!failed.isEmpty()) {
        text = QStringLiteral("BSDL-Datei weicht ab: ") + failed.join(QStringLiteral(", "));
        lChecks->setStyleSheet(QStringLiteral("color: #c00000;"));
    }
    if (!notes.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("Hinweis: ") +
                notes.join(QStringLiteral(", "));
    lChecks->setText(text);
}

void TfScanChain::cbInstructionChange() {
    if (!SelectedDev) return;
    SelectedDev->SetInstruction(cbInstruction->currentText().toStdString());
    setComboText(cbInstruction, QString::fromStdString(SelectedDev->FInstruction));
    const bool chosen = cbInstruction->currentIndex() >= 0;
    acSingleShift->setEnabled(chosen);
    sbContinousShift->setEnabled(chosen);
}

void TfScanChain::acResetExecute() {
    FChain->Reset();
    cbInstruction->setCurrentIndex(-1);
}

void TfScanChain::acSingleShiftExecute() {
    if (!SelectedDev) return;
    SelectedDev->ShiftInOut();
    Q_EMIT Captured();
    DisplayData();
}

// The loop runs inside this handler and lets the event loop run after every cycle, so every other
// handler (device choice, re-reading the chain, an adapter scan removing this panel) can run in
// between. Each cycle therefore takes the device afresh, and the panel is deleted only after the
// loop has ended.
void TfScanChain::sbContinousShiftClick() {
    if (FLoopRunning) return;  // the click that puts the button up: the running loop sees it
    FLoopRunning = true;
    struct LoopEnd {
        TfScanChain *panel;
        ~LoopEnd() {
            panel->FLoopRunning = false;
            panel->sbContinousShift->setChecked(false);
            if (panel->FReleased) panel->deleteLater();
        }
    } loopEnd{this};
    while (sbContinousShift->isChecked() && !FReleased && SelectedDev) {
        SelectedDev->ShiftInOut();
        Q_EMIT Captured();
        DisplayData();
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

void TfScanChain::DisplayData() {
    if (!SelectedDev) return;
    {
        TTreeUpdateGuard guard(tvPins);
        for (QTreeWidgetItemIterator it(tvPins); *it; ++it) {
            QTreeWidgetItem *item = *it;
            const TJTAGPin *pin = nodePin(item);
            if (!pin) continue;
            const TBoundaryCellFunction type = pin->GetType();
            if (type == BFOUTPUT2 || type == BFOUTPUT3 || type == BFBIDIR) {
                switch (pin->GetState()) {
                    case JSON:
                        FPinImages.SetImageIndex(item, 7);
                        break;
                    case JSOFF:
                        FPinImages.SetImageIndex(item, 8);
                        break;
                    default:
                        FPinImages.SetImageIndex(item, 9);
                        break;
                }
            }
            FPinImages.SetSelectedIndex(item, TTreeImages::ImageIndex(item));
            switch (pin->GetInState()) {
                case JSON:
                    FPinImages.SetStateIndex(item, 0);
                    break;
                case JSOFF:
                    FPinImages.SetStateIndex(item, 1);
                    break;
                default:
                    break;
            }
        }
        drawPicture();
    }
    pbPins->update();
}

}  // namespace vantrel
