// SPDX-License-Identifier: GPL-3.0-or-later
// The scan-chain panel: building its controls and parts, wiring them, laying them out, their texts
// and the status line.
#include "scan_chain_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "chain/scan_chain.h"
#include "drawing/package_model.h"
#include "image_lists.h"
#include "model/jtag_device.h"
#include "package_picture.h"
#include "package_view.h"
#include "pin_drive_menu.h"
#include "pin_search.h"
#include "pin_tree.h"
#include "shift_controller.h"
#include "tck_control.h"
#include "text/program_dir.h"

namespace vantrel {
namespace {

// Design size of the panel; controls stretch with the panel as their anchors say.
constexpr int kDesignWidth = 512;
// The layout measures how far the panel differs from this height to stretch the bottom-anchored
// view.
constexpr int kDesignHeight = 457;
// Height reserved for the status bar at the bottom edge.
constexpr int kStatusHeight = 22;
constexpr int kTreeWidth = 210;  // the pin tree's share of the view at first

// A control named as in the form, so that it can be found by its name.
template <class Control>
Control *named(Control *control, const char *name) {
    // Sets the object name and returns the same pointer, so creation, naming and assignment fit in
    // one expression.
    control->setObjectName(QLatin1String(name));
    return control;
}

}  // namespace

// An empty dataDir falls back to DefaultDataDir. Both probe constructors end in the chain
// constructor below.
TfScanChain::TfScanChain(std::unique_ptr<TJTAGInterface> intf, QWidget *parent, const std::filesystem::path &dataDir)
    : TfScanChain(std::make_unique<TScanChain>(std::move(intf), dataDir.empty() ? DefaultDataDir() : dataDir), parent) {
}

TfScanChain::TfScanChain(std::unique_ptr<ScanBackend> probe, QWidget *parent, const std::filesystem::path &dataDir)
    : TfScanChain(std::make_unique<TScanChain>(std::move(probe), dataDir.empty() ? DefaultDataDir() : dataDir),
                  parent) {}

// The order is required. shifter_ must exist before connectParts and Retranslate. buildControls
// creates tvPins, which PinDriveMenu takes by reference. connectParts needs pinDrive_, and
// Retranslate's refreshDriveHints asks pinDrive_ for its reason.
TfScanChain::TfScanChain(std::unique_ptr<TScanChain> chain, QWidget *parent)
    : QWidget(parent), chain_(std::move(chain)) {
    shifter_ = new ShiftController(*chain_, this);
    buildControls();
    pinDrive_ = new PinDriveMenu(*ui_.tvPins, *shifter_, this);
    connectParts();
    Retranslate();
    hide();  // the adapter scan shows it once it is placed
}

TfScanChain::~TfScanChain() {
    // Tree and picture refer to pins of the devices: they let go before the devices go.
    ui_.tvPins->clearPins();
    ui_.pbPins->setModel(nullptr);
    SelectedPinout.reset();
    SelectedDev = nullptr;
    // The TCK control refers to the probe, which goes with the chain before the panel's children.
    delete ui_.tckControl;
    // The pointer is nulled right after the delete, so it no longer names the deleted control.
    ui_.tckControl = nullptr;
}

// actionImages supplies the icons by index: 0 for a single shift, 1 for continuous shifting, 2 for
// reset. Both shift controls start disabled. buildTckControl runs before layoutControls because
// the layout places the TCK control only when it exists.
void TfScanChain::buildControls() {
    setAutoFillBackground(true);
    resize(kDesignWidth, kDesignHeight);
    const QVector<QPixmap> actions = actionImages();

    ui_.acSingleShift = named(new QAction(QIcon(actions[0]), QString(), this), "acSingleShift");
    ui_.acSingleShift->setEnabled(false);
    ui_.acReset = named(new QAction(QIcon(actions[2]), QString(), this), "acReset");
    ui_.acExtestAll = named(new QAction(this), "acExtestAll");

    ui_.cbDevices = named(new QComboBox(this), "cbDevices");
    ui_.lManufacturer = named(new QLabel(this), "lManufacturer");
    ui_.lFManufacturer = named(new QLabel(QStringLiteral("-"), this), "lFManufacturer");
    ui_.lDeviceName = named(new QLabel(this), "lDeviceName");
    ui_.lFDeviceName = named(new QLabel(QStringLiteral("-"), this), "lFDeviceName");
    ui_.lChecks = named(new QLabel(QStringLiteral("-"), this), "lChecks");
    ui_.lBSDLFile = named(new QLabel(this), "lBSDLFile");
    ui_.cbBSDLFile = named(new QComboBox(this), "cbBSDLFile");
    ui_.lBSDLFile->hide();
    ui_.cbBSDLFile->hide();
    ui_.lLibraryHint = named(new QLabel(this), "lLibraryHint");
    ui_.lLibraryHint->setTextFormat(Qt::RichText);
    ui_.lLibraryHint->hide();
    ui_.lPinout = named(new QLabel(this), "lPinout");
    ui_.cbPinout = named(new QComboBox(this), "cbPinout");
    ui_.cbOnlyJTAGablePins = named(new QCheckBox(this), "cbOnlyJTAGablePins");
    // Checked by default, so the first tree leaves out pins without a boundary cell.
    ui_.cbOnlyJTAGablePins->setChecked(true);

    // Every tool button shares auto-raise and a 16-pixel icon. The buttons given an empty icon
    // take their icon from the default action set next.
    auto makeButton = [this](const QIcon &icon, const char *name) {
        auto *b = named(new QToolButton(this), name);
        b->setAutoRaise(true);
        b->setIcon(icon);
        b->setIconSize(QSize(16, 16));
        return b;
    };
    ui_.SpeedButton1 = makeButton(QIcon(), "SpeedButton1");
    ui_.SpeedButton1->setDefaultAction(ui_.acSingleShift);
    ui_.sbContinousShift = makeButton(QIcon(actions[1]), "sbContinousShift");
    ui_.sbContinousShift->setCheckable(true);
    ui_.sbContinousShift->setEnabled(false);
    ui_.SpeedButton3 = makeButton(QIcon(), "SpeedButton3");
    ui_.SpeedButton3->setDefaultAction(ui_.acReset);
    ui_.sbExtestAll = named(new QToolButton(this), "sbExtestAll");
    ui_.sbExtestAll->setDefaultAction(ui_.acExtestAll);
    ui_.sbExtestAll->setToolButtonStyle(Qt::ToolButtonTextOnly);

    ui_.lInstruction = named(new QLabel(this), "lInstruction");
    ui_.cbInstruction = named(new QComboBox(this), "cbInstruction");
    buildView();
    buildStatusBar();
    buildTckControl();
    layoutControls();
}

// The tree with its search box above it and the picture beside it, split; the hint over both.
void TfScanChain::buildView() {
    // pView holds the split view. The panel positions it by hand in layoutControls.
    ui_.pView = named(new QWidget(this), "pView");
    auto *viewLayout = new QHBoxLayout(ui_.pView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    ui_.Splitter1 = named(new QSplitter(Qt::Horizontal, ui_.pView), "Splitter1");
    ui_.Splitter1->setHandleWidth(5);
    ui_.Splitter1->setChildrenCollapsible(false);
    viewLayout->addWidget(ui_.Splitter1);

    auto *treeSide = new QWidget(ui_.Splitter1);
    auto *treeLayout = new QVBoxLayout(treeSide);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(2);
    ui_.tvPins = named(new PinTree(treeSide), "tvPins");
    treeLayout->addWidget(ui_.tvPins);
    ui_.pbPins = named(new PackageView(ui_.Splitter1), "pbPins");
    // The search box is created after both tree and picture, since its constructor connects to the
    // tree and drives the picture. Inserting it at index 0 puts it above the tree.
    ui_.edPinSearch = named(new PinSearch(ui_.tvPins, ui_.pbPins, treeSide), "edPinSearch");
    treeLayout->insertWidget(0, ui_.edPinSearch);
    ui_.Splitter1->addWidget(treeSide);
    ui_.Splitter1->addWidget(ui_.pbPins);
    // Only the picture stretches, so a wider panel widens the picture while the tree keeps its
    // width.
    ui_.Splitter1->setStretchFactor(0, 0);
    ui_.Splitter1->setStretchFactor(1, 1);
    // The tree as wide as its pin rows need; the picture gets the rest and all the panel grows.
    ui_.Splitter1->setSizes({kTreeWidth, 494 - kTreeWidth - ui_.Splitter1->handleWidth()});

    // The hint is a child of pView but in none of its layouts. It lies over the split view at the
    // geometry layoutControls gives it.
    ui_.lHint = named(new QLabel(ui_.pView), "lHint");
    ui_.lHint->setAlignment(Qt::AlignCenter);
    ui_.lHint->setWordWrap(true);
    ui_.lHint->setAutoFillBackground(true);
    ui_.lHint->hide();
}

// The instruction and the note take the left side, and the note stretches. The error and conflict
// count are permanent widgets on the right, which stay when a temporary message is shown.
void TfScanChain::buildStatusBar() {
    ui_.sbStatus = named(new QStatusBar(this), "sbStatus");
    ui_.sbStatus->setSizeGripEnabled(false);
    ui_.lStatusInstruction = named(new QLabel(ui_.sbStatus), "lStatusInstruction");
    ui_.lStatusRate = named(new QLabel(ui_.sbStatus), "lStatusRate");
    ui_.lStatusError = named(new QLabel(ui_.sbStatus), "lStatusError");
    ui_.lStatusRate->setIndent(16);
    ui_.lStatusError->setStyleSheet(QStringLiteral("color: #b00000"));
    ui_.sbStatus->addWidget(ui_.lStatusInstruction);
    ui_.sbStatus->addWidget(ui_.lStatusRate, 1);
    ui_.sbStatus->addPermanentWidget(ui_.lStatusError);
    ui_.lStatusConflicts = named(new QLabel(ui_.sbStatus), "lStatusConflicts");
    ui_.lStatusConflicts->setStyleSheet(QStringLiteral("color: %1; font-weight: bold").arg(kConflictColour.name()));
    ui_.lStatusConflicts->hide();
    ui_.sbStatus->addPermanentWidget(ui_.lStatusConflicts);
}

// Only a probe that takes a frequency gets the control; what it notes goes to the status line.
void TfScanChain::buildTckControl() {
    // A probe reporting maxTck of 0 gets no control. layoutControls places the control only when
    // it exists.
    if (chain_->Probe().capabilities().maxTck == 0) return;
    ui_.tckControl = named(new TckControl(chain_->Probe(), this), "tckControl");
    connect(ui_.tckControl, &TckControl::noted, this, &TfScanChain::note);
    connect(ui_.tckControl, &TckControl::failed, this, &TfScanChain::noteError);
    connect(ui_.tckControl, &TckControl::chosen, this, &TfScanChain::TckChanged);
}

// The controls call the panel's handlers; the parts tell each other through the panel.
void TfScanChain::connectParts() {
    connect(ui_.acSingleShift, &QAction::triggered, this, &TfScanChain::acSingleShiftExecute);
    connect(ui_.acReset, &QAction::triggered, this, &TfScanChain::acResetExecute);
    connect(ui_.acExtestAll, &QAction::triggered, this, &TfScanChain::acExtestAllExecute);
    // activated is emitted only for choices the user makes, so setting a combo box's index from
    // code does not call the handlers again.
    connect(ui_.cbDevices, &QComboBox::activated, this, &TfScanChain::cbDevicesChange);
    connect(ui_.cbPinout, &QComboBox::activated, this, &TfScanChain::cbPinoutChange);
    connect(ui_.cbBSDLFile, &QComboBox::activated, this, &TfScanChain::cbBSDLFileChange);
    connect(ui_.lLibraryHint, &QLabel::linkActivated, this, &TfScanChain::LibraryFoldersWanted);
    connect(ui_.cbOnlyJTAGablePins, &QCheckBox::clicked, this, &TfScanChain::cbOnlyJTAGablePinsChange);
    connect(ui_.cbInstruction, &QComboBox::activated, this, &TfScanChain::cbInstructionChange);
    connect(ui_.sbContinousShift, &QToolButton::clicked, this, &TfScanChain::sbContinousShiftClick);
    // Putting the button up, by hand or by the panel, ends the loop.
    connect(ui_.sbContinousShift, &QToolButton::toggled, this, [this](bool down) {
        if (!down) shifter_->stop();
    });

    PinTree *tree = ui_.tvPins;
    // Double-click drives instead of expanding, because the tree turns expansion on double-click
    // off.
    connect(tree, &QTreeWidget::itemDoubleClicked, this, [this] { tvPinsDblClick(); });
    // Rows without a pin open no menu. The row is made current first, which also moves the
    // picture's outline to the pin through PinSearch.
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint &pos) {
        QTreeWidgetItem *item = tree->itemAt(pos);
        if (TJTAGPin *pin = nodePin(item)) {
            tree->setCurrentItem(item);
            showPinMenu(pin, tree->viewport()->mapToGlobal(pos));
        }
    });
    // Keys on a pin row go first to the drive keys, then to those added with addPinKey.
    tree->setPinKeyHandler([this](TJTAGPin *pin, int key) { return handlePinKey(pin, key); });

    PackageView *view = ui_.pbPins;
    connect(view, &PaintBox::MouseDown, this, &TfScanChain::pbPinsMouseDown);
    connect(view, &PaintBox::DblClick, this, &TfScanChain::pbPinsDblClick);
    connect(view, &QWidget::customContextMenuRequested, this, [this, tree, view](const QPoint &pos) {
        // The press before the menu has selected the pin under the mouse, if there was one.
        if (TJTAGPin *pin = tree->currentPin(); pin && lastPressHitPin_) showPinMenu(pin, view->mapToGlobal(pos));
    });
    // Keys in the picture reach only the keys added with addPinKey, not 1, 0, Z or the cycle keys.
    // With no current pin, no key is handled.
    view->setKeyHandler([this, tree](int key) {
        TJTAGPin *pin = tree->currentPin();
        for (const auto &[k, handler] : pinKeys_)
            if (pin && k == key) {
                handler(pin);
                return true;
            }
        return false;
    });

    connect(shifter_, &ShiftController::cycleDone, this, &TfScanChain::cycleSucceeded);
    displayTimer_.setSingleShot(true);
    // A single-shot interval of 1000 / kDisplayRate milliseconds, after which DisplayData runs.
    displayTimer_.setInterval(1000 / kDisplayRate);
    connect(&displayTimer_, &QTimer::timeout, this, &TfScanChain::DisplayData);
    connect(shifter_, &ShiftController::failed, this, &TfScanChain::shiftFailed);
    connect(shifter_, &ShiftController::statusChanged, this, &TfScanChain::updateStatus);
    // Unchecking the button also emits toggled(false), which calls stop once more. A released
    // controller makes the panel delete itself later; otherwise the status is refreshed.
    connect(shifter_, &ShiftController::loopEnded, this, [this] {
        showLatest();
        ui_.sbContinousShift->setChecked(false);
        enableShiftControls();
        if (shifter_->released())
            deleteLater();
        else
            updateStatus();
    });
    // A level asked anew: the next capture still shows the old drive (the controller counts passes
    // again before conflicts are judged), then the tree and picture show the level asked.
    connect(pinDrive_, &PinDriveMenu::driven, shifter_, &ShiftController::levelsAsked);
    // Redraws at once, so the tree and picture show the newly asked level.
    connect(pinDrive_, &PinDriveMenu::driven, this, &TfScanChain::DisplayData);
    connect(pinDrive_, &PinDriveMenu::noted, this, &TfScanChain::note);
    connect(pinDrive_, &PinDriveMenu::netWanted, this, &TfScanChain::findNet);
}

// Because the drive keys are tried first, an added key with the code 1, 0, Z, Space, Return or
// Enter never runs from the tree.
bool TfScanChain::handlePinKey(TJTAGPin *pin, int key) {
    if (pinDrive_->handleKey(pin, key)) return true;
    for (const auto &[k, handler] : pinKeys_)
        if (k == key) {
            handler(pin);
            return true;
        }
    return false;
}

// Keys are appended, not replaced. For duplicate codes the first handler added wins, since both
// loops stop at the first match.
void TfScanChain::addPinKey(int key, std::function<void(TJTAGPin *)> handler) {
    pinKeys_.emplace_back(key, std::move(handler));
}

// exec blocks until the menu closes. The unique_ptr then deletes the menu that menuFor handed
// over.
void TfScanChain::showPinMenu(TJTAGPin *pin, const QPoint &globalPos) {
    std::unique_ptr<QMenu> menu(pinDrive_->menuFor(pin, this));
    menu->exec(globalPos);
}

// Static texts come first. Then every part whose text depends on state is shown again in the new
// language: hint, checks, library row, drive hints, status.
void TfScanChain::Retranslate() {
    ui_.lManufacturer->setText(tr("Hersteller"));
    ui_.lDeviceName->setText(tr("Gerät"));
    ui_.lPinout->setText(tr("Pinout"));
    ui_.cbOnlyJTAGablePins->setText(tr("Nur Pins anzeigen die JTAG-fähig sind"));
    ui_.cbOnlyJTAGablePins->setToolTip(
        tr("Blendet Pins ohne Boundary-Scan-Zelle aus, etwa Versorgung und Masse. Sie bleiben im Bild."));
    ui_.lInstruction->setText(tr("Instruktion"));
    ui_.acSingleShift->setText(tr("Einmal schieben"));
    ui_.acSingleShift->setToolTip(
        tr("Einmal schieben: liest alle Pins ein und gibt die vorgegebenen Pegel aus (nur mit geladener "
           "Instruktion)."));
    ui_.sbContinousShift->setToolTip(
        tr("Dauernd schieben: liest und schreibt die Pins fortlaufend, bis Sie diesen Knopf erneut "
           "drücken."));
    ui_.acExtestAll->setText(tr("Alle: EXTEST, aus"));
    ui_.acExtestAll->setToolTip(
        tr("Alle Bausteine: EXTEST, Ausgänge aus. Jeder Baustein mit Boundary-Register geht in EXTEST, "
           "keiner treibt einen Pin (der sichere Anfang jeder Netzprüfung)."));
    ui_.acReset->setText(tr("TAP-Reset"));
    ui_.acReset->setToolTip(
        tr("TAP-Reset: setzt die Testlogik aller Bausteine zurück (sie laden IDCODE), beendet das "
           "Dauerschieben und gibt die Pins frei."));
    ui_.cbDevices->setToolTip(tr("Die Bausteine der Kette, der TDO-nächste zuerst."));
    ui_.cbPinout->setToolTip(tr("Das Gehäuse, dessen Pin-Belegung Baum und Bild zeigen."));
    ui_.cbInstruction->setToolTip(
        tr("Die Instruktion, die im Baustein gilt. EXTEST treibt die vorgegebenen Pegel an die Pins, "
           "SAMPLE liest nur, BYPASS überbrückt den Baustein. Jeder Eintrag sagt, was er tut."));
    describeInstructions();
    ui_.tvPins->setToolTip(QString());
    ui_.pbPins->setToolTip(tr("Das Gehäuse mit den gelesenen Pegeln. Rechtsklick auf einen Pin: Pegel vorgeben."));
    // A read error takes precedence over the hint about choosing a device or finding none.
    if (readError_)
        ui_.lHint->setText(tr("Die Kette ließ sich nicht lesen: %1").arg(coreErrorText(*readError_)));
    else
        ui_.lHint->setText(ui_.cbDevices->count() > 0
                               ? tr("Wählen Sie oben oder im Baum links einen Baustein der Kette.")
                               : tr("Keine Bausteine in der Kette gefunden."));
    ui_.lStatusConflicts->setToolTip(
        tr("Pins, die der Baustein treibt, lesen den anderen Pegel: ein Kurzschluss oder ein zweiter Treiber "
           "auf dem Netz. Baum und Bild markieren sie."));
    showConflictCount(ui_.tvPins->conflictCount());
    showChecks(SelectedDev);
    showLibraryChoice(SelectedDev);
    refreshDriveHints();
    updateStatus();
}

// Places the controls at their design positions; those anchored right or bottom follow the size.
void TfScanChain::layoutControls() {
    // dw and dh are the growth beyond the design size. Example: a panel 612 wide gives dw 100, so
    // cbDevices becomes 596 wide.
    const int dw = width() - kDesignWidth;
    const int dh = height() - kDesignHeight;
    ui_.cbDevices->setGeometry(8, 16, 496 + dw, 24);
    ui_.lManufacturer->setGeometry(8, 48, 90, 16);
    ui_.lFManufacturer->setGeometry(104, 48, 400 + dw, 16);
    ui_.lDeviceName->setGeometry(8, 64, 90, 16);
    ui_.lFDeviceName->setGeometry(104, 64, 400 + dw, 16);
    // The row of candidate files, when shown, pushes everything below it down.
    const int fy = fileRowShown() ? 24 : 0;
    ui_.lBSDLFile->setGeometry(8, 83, 90, 16);
    ui_.cbBSDLFile->setGeometry(104, 80, 400 + dw, 22);
    // Example: with the file row shown, fy is 24 and cy is 40, so lPinout sits at y 128 instead of
    // 104.
    const int cy = 16 + fy;  // the checks line
    ui_.lChecks->setGeometry(104, 80 + fy, 400 + dw, 16);
    ui_.lLibraryHint->setGeometry(8, 80 + fy, 496 + dw, 16);  // the whole row: its link must show
    ui_.lPinout->setGeometry(8, 88 + cy, 90, 16);
    ui_.cbPinout->setGeometry(104, 84 + cy, 400 + dw, 24);
    ui_.cbOnlyJTAGablePins->setGeometry(104, 112 + cy, 400 + dw, 20);
    ui_.SpeedButton1->setGeometry(7, 136 + cy, 32, 32);
    ui_.sbContinousShift->setGeometry(44, 136 + cy, 32, 32);
    ui_.SpeedButton3->setGeometry(80, 136 + cy, 32, 32);
    ui_.lInstruction->setGeometry(128, 132 + cy, 132, 15);
    ui_.cbInstruction->setGeometry(128, 147 + cy, 132, 22);
    if (ui_.tckControl) ui_.tckControl->setGeometry(272, 132 + cy, 110, 37);
    ui_.sbExtestAll->setGeometry(390, 145 + cy, 130, 26);
    // The view fills the rest down to the status bar, never with negative height. At design size
    // without the file row it is 277 - 16 - 22 = 239 high.
    ui_.pView->setGeometry(8, 172 + cy, 494 + dw, qMax(0, 277 + dh - cy - kStatusHeight));
    // A hint that says why the chain could not be read may need more lines.
    ui_.lHint->setGeometry(0, 0, ui_.pView->width(),
                           qMin(ui_.pView->height(), qMax(60, ui_.lHint->heightForWidth(ui_.pView->width()))));
    // The status bar always spans the full width at the bottom edge.
    ui_.sbStatus->setGeometry(0, height() - kStatusHeight, width(), kStatusHeight);
}

// Positions are fixed coordinates, so every resize lays everything out again.
void TfScanChain::resizeEvent(QResizeEvent *) {
    layoutControls();
}

void TfScanChain::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) Retranslate();
    QWidget::changeEvent(event);
}

// One line: all in order, or what differs from the file (red; a note alone in the normal colour);
// the tool tip lists every check with what the file says and what the chip showed.
void TfScanChain::showChecks(const TJTAGDevice *dev) {
    // Style and tool tip are reset first, so a previous device's red text or tip does not carry
    // over.
    ui_.lChecks->setStyleSheet(QString());
    ui_.lChecks->setToolTip(QString());
    if (!dev || dev->FChecks.empty()) {
        ui_.lChecks->setText(QStringLiteral("-"));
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
        // A failed check marked as a note goes to the notes list, which is shown in the normal
        // colour. Any other failure goes to the red list.
        if (!check.ok) (check.note ? notes : failed) << QStringLiteral("%1 %2 \u2260 %3").arg(name, file, chip);
    }
    ui_.lChecks->setToolTip(tr("Abgleich mit der BSDL-Datei") + QLatin1Char('\n') + tip.join(QLatin1Char('\n')));
    if (failed.isEmpty() && notes.isEmpty()) {
        ui_.lChecks->setText(tr("Stimmt mit der BSDL-Datei überein"));
        return;
    }
    QString text;
    if (!failed.isEmpty()) {
        text = tr("BSDL-Datei weicht ab: ") + failed.join(QStringLiteral(", "));
        ui_.lChecks->setStyleSheet(QStringLiteral("color: #c00000;"));
    }
    // Example: one failure and one note give "BSDL-Datei weicht ab: IR-Länge 8 ≠ 6; Hinweis: …" in
    // red.
    if (!notes.isEmpty())
        text +=
            (text.isEmpty() ? QString() : QStringLiteral("; ")) + tr("Hinweis: ") + notes.join(QStringLiteral(", "));
    ui_.lChecks->setText(text);
}

// isHidden reports the row's own visibility. It stays correct while the panel itself is hidden, as
// it is after construction.
bool TfScanChain::fileRowShown() const {
    return !ui_.cbBSDLFile->isHidden();
}

// The files in the device's order, the one in use first; each entry's tool tip is its whole path.
// The hint on BSDL folders takes the checks' row while it stands for an unknown chip.
void TfScanChain::showLibraryChoice(const TJTAGDevice *dev) {
    const bool wasShown = fileRowShown();
    ui_.cbBSDLFile->clear();
    // The file row appears only when more than one candidate file exists.
    const int count = dev ? static_cast<int>(dev->CandidateFiles().size()) : 0;
    if (count > 1) {
        for (const auto &file : dev->CandidateFiles()) {
            ui_.cbBSDLFile->addItem(QString::fromStdString(file.filename().string()));
            ui_.cbBSDLFile->setItemData(ui_.cbBSDLFile->count() - 1,
                                        QDir::toNativeSeparators(QString::fromStdString(file.string())),
                                        Qt::ToolTipRole);
        }
        ui_.cbBSDLFile->setCurrentIndex(0);
        ui_.lBSDLFile->setText(tr("%1 Dateien").arg(count));
        const QString tip =
            tr("%1 Dateien der BSDL-Bibliothek passen zum IDCODE dieses Bausteins, etwa eine je Gehäuse. Benutzt "
               "wird:\n%2\nWählen Sie die Datei Ihres Bausteins: die Kette wird neu gelesen, nichts wird "
               "getrieben. Die Wahl gilt für diese Sonde und diese Stelle der Kette, auch in vantrelscan.")
                .arg(count)
                .arg(QDir::toNativeSeparators(QString::fromStdString(dev->MatchedFile().string())));
        ui_.cbBSDLFile->setToolTip(tip);
        ui_.lBSDLFile->setToolTip(tip);
    }
    ui_.lBSDLFile->setVisible(count > 1);
    ui_.cbBSDLFile->setVisible(count > 1);

    bool unknownChips = false;
    // The hint is wanted only if some chip in the chain has an IDCODE but no BSDL file, and only
    // while the device list is not empty.
    for (int i = 0; i < chain_->Count() && ui_.cbDevices->count() > 0; ++i)
        if (const TJTAGDevice *chip = chain_->GetDevices(i); chip->FHasIDCode && !chip->FBSDLFile) unknownChips = true;
    // The hint shows only without a user library, and only for no selection or for a selected chip
    // that is itself unknown.
    const bool hint = unknownChips && !userLibrary_ && (!dev || (dev->FHasIDCode && !dev->FBSDLFile));
    ui_.lLibraryHint->setText(tr("Unbekannte Bausteine brauchen einen BSDL-Ordner: <a href=\"folders\">wählen…</a>"));
    ui_.lLibraryHint->setToolTip(
        tr("Ohne eigenen BSDL-Ordner kennt das Programm nur die mitgelieferten Beispielbausteine. Legen Sie einen "
           "Ordner mit den BSDL-Dateien Ihrer Bausteine fest; er wird mit seinen Unterordnern durchsucht."));
    ui_.lLibraryHint->setVisible(hint);
    // The hint and the checks line share one row, so exactly one of them is visible.
    ui_.lChecks->setVisible(!hint);
    // The controls are laid out again only when the file row appeared or disappeared, since only
    // that moves the lower rows.
    if (fileRowShown() != wasShown) layoutControls();
}

// Rows of pins that can be driven carry a tool tip; where the instruction drives no pins they are
// greyed and the tool tip says why.
void TfScanChain::refreshDriveHints() {
    // The tree greys its drivable rows and explains why whenever the menu reports a reason.
    ui_.tvPins->showDriveHints(pinDrive_->unavailableReason());
}

// The note is shown only while continuous shifting is not running, because the rate takes its
// place.
void TfScanChain::note(const QString &text) {
    note_ = text;
    updateStatus();
}

void TfScanChain::noteError(const CoreError &error) {
    lastError_ = error;
    updateStatus();
}

void TfScanChain::updateStatus() {
    if (!SelectedDev)
        ui_.lStatusInstruction->setText(tr("Kein Baustein gewählt"));
    else if (SelectedDev->FInstruction.empty())
        ui_.lStatusInstruction->setText(tr("Keine Instruktion geladen"));
    else
        ui_.lStatusInstruction->setText(tr("Instruktion: %1").arg(QString::fromStdString(SelectedDev->FInstruction)));
    // A rate of 0 gives only "Dauerschieben läuft", without a number.
    if (shifter_->running())
        ui_.lStatusRate->setText(shifter_->cycleRate() > 0
                                     ? tr("Dauerschieben: %1 Zyklen/s").arg(qRound(shifter_->cycleRate()))
                                     : tr("Dauerschieben läuft"));
    else
        ui_.lStatusRate->setText(note_);
    ui_.lStatusRate->setToolTip(ui_.lStatusRate->text());  // a long note is cut off at the panel's edge
    // With no stored error, the error label and its tool tip are emptied.
    const QString error = lastError_ ? coreErrorText(*lastError_) : QString();
    ui_.lStatusError->setText(error.isEmpty() ? QString() : tr("Fehler: %1").arg(error));
    ui_.lStatusError->setToolTip(error);
}

}  // namespace vantrel
