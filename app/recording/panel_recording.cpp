// SPDX-License-Identifier: GPL-3.0-or-later
// A panel's recording: restarting it when the chips' packages change, the watch list with its menu
// entry and key, snapshots of the chain, and the marks in the tree and the picture.
#include "panel_recording.h"

#include <QMenu>
#include <QPainter>
#include <algorithm>

#include "drawing/drawable_ic_pinout.h"
#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "package_view.h"
#include "pin_drive_menu.h"
#include "pin_tree.h"
#include "scan_chain_panel.h"
#include "shift_controller.h"

namespace vantrel {

namespace {

const QColor kWatchedText(20, 80, 200);
const QColor kDifferentBackground(255, 190, 190);
const QColor kDifferentMark(220, 0, 0);
const QColor kWatchedMark(20, 80, 200);

}  // namespace

TPanelRecording *TPanelRecording::of(TfScanChain *panel) {
    if (auto *existing = panel->findChild<TPanelRecording *>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    return new TPanelRecording(panel);
}

TPanelRecording::TPanelRecording(TfScanChain *panel, std::size_t capacity)
    : QObject(panel), FPanel(panel), FRecording(std::make_unique<TRecording>(capacity)) {
    connect(&panel->shifter(), &ShiftController::passCaptured, this, &TPanelRecording::Capture);
    connect(&panel->pinDrive(), &PinDriveMenu::menuAboutToShow, this, [this](QMenu *menu, TJTAGPin *pin) {
        menu->addSeparator();
        AddMenuEntry(menu, pin);
    });
    panel->ui().pbPins->setOverlay([this](QPainter &painter) { paintMarks(painter); });
    panel->ui().tvPins->setDecorator([this](const TJTAGPin &pin) { return decorationOf(pin); });
    // The key B on the current pin, in the tree and over the picture.
    panel->addPinKey(Qt::Key_B, [this](TJTAGPin *pin) { ToggleWatched(pin); });
}

TPanelRecording::~TPanelRecording() = default;

std::vector<const TJTAGDevice *> TPanelRecording::chainDevices() const {
    std::vector<const TJTAGDevice *> devices;
    for (int i = 0; FPanel->GetDevices(i); ++i) devices.push_back(FPanel->GetDevices(i));
    return devices;
}

// Chips that show a package are recorded; another package, another chain or another chip's package
// starts a new recording (the old one no longer fits the pins).
void TPanelRecording::restartIfChanged() {
    std::vector<Layout> layout;
    for (const TJTAGDevice *device : chainDevices())
        if (device->FPins && device->FPins->Count() > 0)
            layout.push_back({device, device->FPins.get(), device->FPins->FPinout, device->FPins->Count(),
                              device->FPins->FBoundaryRegister.size()});
    if (layout == FLayout) return;
    FLayout = layout;
    std::vector<const TJTAGDevice *> devices;
    std::vector<std::string> names;
    const auto chain = chainDevices();
    for (const Layout &entry : layout) {
        const TJTAGDevice *device = entry.device;
        devices.push_back(device);
        const auto index = std::find(chain.begin(), chain.end(), device) - chain.begin();
        names.push_back(std::to_string(index + 1).insert(0, 1, 'U'));
    }
    FRecording->Start(devices, names);
}

void TPanelRecording::Capture(qint64 nanoseconds) {
    restartIfChanged();
    FRecording->CaptureAt(nanoseconds);
    Q_EMIT Changed();
}

void TPanelRecording::Clear() {
    FRecording->Clear();
    Q_EMIT Changed();
}

TPanelRecording::PinKey TPanelRecording::keyOf(const TJTAGPin *pin) {
    return {pin && pin->FParent ? pin->FParent->FParent : nullptr, pin ? pin->FName : std::string()};
}

bool TPanelRecording::IsWatched(const TJTAGPin *pin) const {
    return pin && std::find(FWatched.begin(), FWatched.end(), keyOf(pin)) != FWatched.end();
}

void TPanelRecording::SetWatched(const TJTAGPin *pin, bool watched) {
    if (!pin || IsWatched(pin) == watched) return;
    const PinKey key = keyOf(pin);
    if (watched)
        FWatched.push_back(key);
    else
        FWatched.erase(std::find(FWatched.begin(), FWatched.end(), key));
    ++FWatchGeneration;
    MarkTree();
    Q_EMIT Changed();
}

void TPanelRecording::ToggleWatched(const TJTAGPin *pin) {
    SetWatched(pin, !IsWatched(pin));
}

std::vector<int> TPanelRecording::WatchedSignals() const {
    std::vector<int> signals;
    // Pins of chips that a new reading of the chain freed stay on the list but are never touched.
    const auto live = chainDevices();
    for (const auto &[device, name] : FWatched) {
        if (std::find(live.begin(), live.end(), device) == live.end() || !device->FPins) continue;
        for (int p = 0; p < device->FPins->Count(); ++p) {
            if (device->FPins->Get(p)->FName != name) continue;
            if (const int s = FRecording->SignalOf(device, p); s >= 0) signals.push_back(s);
            break;
        }
    }
    return signals;
}

void TPanelRecording::AddMenuEntry(QMenu *menu, const TJTAGPin *pin) {
    QAction *action = menu->addAction(tr("Beobachten"));
    action->setCheckable(true);
    action->setChecked(IsWatched(pin));
    action->setShortcut(QKeySequence(Qt::Key_B));
    action->setEnabled(pin != nullptr);
    connect(action, &QAction::toggled, this, [this, pin](bool on) { SetWatched(pin, on); });
}

TSnapshot TPanelRecording::TakeSnapshot() const {
    std::vector<std::uint32_t> idcodes;
    const auto devices = chainDevices();
    for (int i = 0; i < static_cast<int>(devices.size()); ++i) idcodes.push_back(FPanel->IDCode(i));
    return takeSnapshot(devices, idcodes);
}

void TPanelRecording::SetDifferences(std::vector<TSnapshotDifference> differences) {
    FDifferences = std::move(differences);
    FDifferent.clear();
    const auto devices = chainDevices();
    for (const auto &d : FDifferences)
        if (!d.port.empty() && d.chip >= 0 && d.chip < static_cast<int>(devices.size()))
            FDifferent.insert({devices[static_cast<size_t>(d.chip)], d.port});
    MarkTree();
}

bool TPanelRecording::IsDifferent(const TJTAGPin *pin) const {
    return pin && FDifferent.count(keyOf(pin)) > 0;
}

void TPanelRecording::MarkTree() {
    FPanel->ui().tvPins->redecorate();
    FPanel->ui().pbPins->update();
}

PinDecoration TPanelRecording::decorationOf(const TJTAGPin &pin) const {
    PinDecoration look;
    look.bold = IsWatched(&pin);
    if (look.bold) look.text = QBrush(kWatchedText);
    if (IsDifferent(&pin)) look.background = QBrush(kDifferentBackground);
    return look;
}

// Over the panel's picture: a blue ring round watched pins, a red one round differing pins.
void TPanelRecording::paintMarks(QPainter &painter) const {
    if (FWatched.empty() && FDifferent.empty()) return;
    const TJTAGDevice *device = FPanel->selectedDevice();
    if (!device || !device->FPins) return;
    painter.setBrush(Qt::NoBrush);
    for (int p = 0; p < device->FPins->Count(); ++p) {
        const TJTAGPin *pin = device->FPins->Get(p);
        if (!pin->FDrawable) continue;
        const TRect &r = pin->FDrawable->FRect;
        const QRect rect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
        if (IsDifferent(pin)) {
            painter.setPen(QPen(kDifferentMark, 3));
            painter.drawRect(rect.adjusted(-3, -3, 3, 3));
        }
        if (IsWatched(pin)) {
            painter.setPen(QPen(kWatchedMark, 2));
            painter.drawRect(rect.adjusted(-1, -1, 1, 1));
        }
    }
}

}  // namespace vantrel
