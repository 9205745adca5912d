// SPDX-License-Identifier: GPL-3.0-or-later
// The package view: drawing the model's picture, its levels, tool tips and overlay.
#include "package_view.h"

#include <QKeyEvent>

#include "drawing/package_model.h"
#include "model/jtag_pins.h"
#include "package_picture.h"

namespace vantrel {
namespace {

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

PackageView::PackageView(QWidget *parent) : PaintBox(parent) {
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &PaintBox::Paint, this, [this](QPainter *painter) {
        painter->fillRect(rect(), kPictureBackground);
        painter->drawImage(0, 0, picture_);
        for (const auto &[figure, conflict] : conflicts_) {
            const TRect &r = figure->FRect;
            paintConflictMark(*painter, QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)));
        }
        if (overlay_) {
            painter->save();
            overlay_(*painter);
            painter->restore();
        }
    });
    connect(this, &PaintBox::Resized, this, [this] {
        picture_ = QImage(size(), QImage::Format_RGB32);
        picture_.fill(kPictureBackground);
        draw();
    });
    connect(this, &PaintBox::ViewChanged, this, [this] {
        draw();
        update();
    });
    SetPinSource([this]() -> const TDrawableICPinout * { return model_ ? &model_->pinout() : nullptr; },
                 [this](const TDrawableICPin &pin) {
                     return pinToolTip(pin, model_ ? model_->device() : nullptr, captured_, conflictOf(pin));
                 });
}

void PackageView::setModel(PackageModel *model) {
    ForgetPins();
    conflicts_.clear();
    model_ = model;
    dirty_ = true;
    draw();
    update();
}

void PackageView::draw() {
    if (model_ && !picture_.isNull()) {
        drawPinout(model_->pinout(), picture_, textCache_, PictureRect());
        dirty_ = false;
    }
}

// The conflict marks are painted over the picture, not into it: another set of them only paints again.
bool PackageView::showLevels(bool captured, bool underDrive) {
    captured_ = captured;
    if (!model_) return false;
    bool changed = dirty_;
    std::vector<std::pair<const TDrawableICPin *, PinConflict>> conflicts;
    for (const PackagePin &line : model_->figuredPins()) {
        if (const PinConflict conflict = pinConflict(*line.pin, captured && underDrive); conflict != PinConflict::None)
            conflicts.emplace_back(line.figure, conflict);
        const TDrawableICPinState wanted = figureState(captured ? line.pin->GetInState() : JSUNKNOWN);
        if (line.figure->FState == wanted) continue;
        line.figure->FState = wanted;
        changed = true;
    }
    const bool marksChanged = conflicts != conflicts_;
    conflicts_ = std::move(conflicts);
    if (marksChanged && !changed) update();
    if (!changed) return false;
    draw();
    update();
    return true;
}

PinConflict PackageView::conflictOf(const TDrawableICPin &figure) const {
    for (const auto &[marked, conflict] : conflicts_)
        if (marked == &figure) return conflict;
    return PinConflict::None;
}

TJTAGPin *PackageView::pinAt(int x, int y) const {
    return model_ ? model_->pinOf(model_->pinout().GetPinAt(x, y)) : nullptr;
}

void PackageView::setOverlay(Overlay overlay) {
    overlay_ = std::move(overlay);
    update();
}

void PackageView::keyPressEvent(QKeyEvent *event) {
    if (event->modifiers() == Qt::NoModifier && keyHandler_ && keyHandler_(event->key())) return;
    PaintBox::keyPressEvent(event);
}

}  // namespace vantrel
