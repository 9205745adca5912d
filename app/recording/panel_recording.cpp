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
const QColor kIgnoredText(140, 140, 140);  // a pin left out of comparisons

}  // namespace

PanelRecording *PanelRecording::of(TfScanChain *panel) {
    if (auto *existing = panel->findChild<PanelRecording *>(QString(), Qt::FindDirectChildrenOnly)) return existing;
    return new PanelRecording(panel);
}

PanelRecording::PanelRecording(TfScanChain *panel, std::size_t capacity)
    : QObject(panel), panel_(panel), recording_(std::make_unique<TRecording>(capacity)) {
    connect(&panel->shifter(), &ShiftController::passCaptured, this, &PanelRecording::Capture);
    connect(&panel->pinDrive(), &PinDriveMenu::menuAboutToShow, this, [this](QMenu *menu, TJTAGPin *pin) {
        menu->addSeparator();
        AddMenuEntry(menu, pin);
        AddIgnoreEntry(menu, pin);
    });
    panel->packageView().setOverlay([this](QPainter &painter) { paintMarks(painter); });
    panel->pinTree().setDecorator([this](const TJTAGPin &pin) { return decorationOf(pin); });
    // The key B on the current pin, in the tree and over the picture.
    panel->addPinKey(Qt::Key_B, [this](TJTAGPin *pin) { ToggleWatched(pin); });
}

PanelRecording::~PanelRecording() = default;

std::vector<const TJTAGDevice *> PanelRecording::chainDevices() const {
    std::vector<const TJTAGDevice *> devices;
    for (int i = 0; panel_->GetDevices(i); ++i) devices.push_back(panel_->GetDevices(i));
    return devices;
}

// Chips that show a package are recorded; another package, another chain or another chip's package
// starts a new recording (the old one no longer fits the pins).
void PanelRecording::restartIfChanged() {
    std::vector<Layout> layout;
    for (const TJTAGDevice *device : chainDevices())
        if (device->FPins && device->FPins->Count() > 0)
            layout.push_back({device, device->FPins.get(), device->FPins->FPinout, device->FPins->Count(),
                              device->FPins->FBoundaryRegister.size()});
    if (layout == layout_) return;
    layout_ = layout;
    std::vector<const TJTAGDevice *> devices;
    std::vector<std::string> names;
    const auto chain = chainDevices();
    for (const Layout &entry : layout) {
        const TJTAGDevice *device = entry.device;
        devices.push_back(device);
        const auto index = std::find(chain.begin(), chain.end(), device) - chain.begin();
        names.push_back(std::to_string(index + 1).insert(0, 1, 'U'));
    }
    recording_->Start(devices, names);
}

void PanelRecording::Capture(qint64 nanoseconds) {
    restartIfChanged();
    recording_->CaptureAt(nanoseconds);
    Q_EMIT Changed();
}

void PanelRecording::Clear() {
    recording_->Clear();
    Q_EMIT Changed();
}

PanelRecording::PinKey PanelRecording::keyOf(const TJTAGPin *pin) {
    return {pin && pin->FParent ? pin->FParent->FParent : nullptr, pin ? pin->FName : std::string()};
}

bool PanelRecording::IsWatched(const TJTAGPin *pin) const {
    return pin && std::find(watched_.begin(), watched_.end(), keyOf(pin)) != watched_.end();
}

void PanelRecording::SetWatched(const TJTAGPin *pin, bool watched) {
    if (!pin || IsWatched(pin) == watched) return;
    const PinKey key = keyOf(pin);
    if (watched)
        watched_.push_back(key);
    else
        watched_.erase(std::find(watched_.begin(), watched_.end(), key));
    ++watchGeneration_;
    MarkTree();
    Q_EMIT Changed();
}

void PanelRecording::ToggleWatched(const TJTAGPin *pin) {
    SetWatched(pin, !IsWatched(pin));
}

std::vector<int> PanelRecording::WatchedSignals() const {
    std::vector<int> signals;
    // Pins of chips that a new reading of the chain freed stay on the list but are never touched.
    const auto live = chainDevices();
    for (const auto &[device, name] : watched_) {
        if (std::find(live.begin(), live.end(), device) == live.end() || !device->FPins) continue;
        for (int p = 0; p < device->FPins->Count(); ++p) {
            if (device->FPins->Get(p)->FName != name) continue;
            if (const int s = recording_->SignalOf(device, p); s >= 0) signals.push_back(s);
            break;
        }
    }
    return signals;
}

void PanelRecording::AddMenuEntry(QMenu *menu, const TJTAGPin *pin) {
    QAction *action = menu->addAction(tr("Beobachten"));
    action->setCheckable(true);
    action->setChecked(IsWatched(pin));
    action->setShortcut(QKeySequence(Qt::Key_B));
    action->setEnabled(pin != nullptr);
    connect(action, &QAction::toggled, this, [this, pin](bool on) { SetWatched(pin, on); });
}

bool PanelRecording::IsIgnored(const TJTAGPin *pin) const {
    return pin && ignored_.count(keyOf(pin)) > 0;
}

void PanelRecording::SetIgnored(const TJTAGPin *pin, bool ignored) {
    if (!pin) return;
    if (ignored)
        ignored_.insert(keyOf(pin));
    else
        ignored_.erase(keyOf(pin));
    MarkTree();
}

void PanelRecording::AddIgnoreEntry(QMenu *menu, const TJTAGPin *pin) {
    const bool ignored = IsIgnored(pin);
    QAction *action = menu->addAction(ignored ? tr("Im Vergleich beachten") : tr("Im Vergleich ignorieren"));
    action->setEnabled(pin != nullptr);
    connect(action, &QAction::triggered, this, [this, pin, ignored] { SetIgnored(pin, !ignored); });
}

void PanelRecording::AdoptDontCare(TSnapshot &golden, const std::string &file) {
    const auto devices = chainDevices();
    const std::size_t chips = std::min(devices.size(), golden.chips.size());
    if (file != adoptedFile_) {
        adoptedFile_ = file;
        for (std::size_t c = 0; c < chips; ++c)
            for (const TSnapshotPin &pin : golden.chips[c].pins)
                if (pin.dontCare) ignored_.insert({devices[c], pin.port});
        MarkTree();
    }
    for (std::size_t c = 0; c < chips; ++c)
        for (TSnapshotPin &pin : golden.chips[c].pins) pin.dontCare = ignored_.count({devices[c], pin.port}) > 0;
}

TSnapshot PanelRecording::TakeSnapshot() const {
    std::vector<std::uint32_t> idcodes;
    const auto devices = chainDevices();
    idcodes.reserve(devices.size());
    for (int i = 0; i < static_cast<int>(devices.size()); ++i) idcodes.push_back(panel_->IDCode(i));
    TSnapshot snapshot = takeSnapshot(devices, idcodes);
    for (std::size_t c = 0; c < devices.size(); ++c)
        for (TSnapshotPin &pin : snapshot.chips[c].pins) pin.dontCare = ignored_.count({devices[c], pin.port}) > 0;
    return snapshot;
}

void PanelRecording::SetDifferences(std::vector<TSnapshotDifference> differences) {
    differences_ = std::move(differences);
    different_.clear();
    const auto devices = chainDevices();
    for (const auto &d : differences_)
        if (!d.port.empty() && d.chip >= 0 && d.chip < static_cast<int>(devices.size()))
            different_.insert({devices[static_cast<size_t>(d.chip)], d.port});
    MarkTree();
}

bool PanelRecording::IsDifferent(const TJTAGPin *pin) const {
    return pin && different_.count(keyOf(pin)) > 0;
}

void PanelRecording::MarkTree() {
    panel_->pinTree().redecorate();
    panel_->packageView().repaintOverlay();
}

PinDecoration PanelRecording::decorationOf(const TJTAGPin &pin) const {
    PinDecoration look;
    look.bold = IsWatched(&pin);
    if (look.bold) look.text = QBrush(kWatchedText);
    if (IsDifferent(&pin)) look.background = QBrush(kDifferentBackground);
    if (IsIgnored(&pin) && !look.bold) look.text = QBrush(kIgnoredText);
    return look;
}

// Over the panel's picture: a blue ring round watched pins, a red one round differing pins.
void PanelRecording::paintMarks(QPainter &painter) const {
    if (watched_.empty() && different_.empty()) return;
    const TJTAGDevice *device = panel_->selectedDevice();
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
