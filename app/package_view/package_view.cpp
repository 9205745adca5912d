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
    SetPinSource(
        [this]() -> const TDrawableICPinout * { return model_ ? &model_->pinout() : nullptr; },
        [this](const TDrawableICPin &pin) { return pinToolTip(pin, model_ ? model_->device() : nullptr, captured_); });
}

void PackageView::setModel(PackageModel *model) {
    ForgetPins();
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

bool PackageView::showLevels(bool captured) {
    captured_ = captured;
    if (!model_) return false;
    bool changed = dirty_;
    for (const PackagePin &line : model_->figuredPins()) {
        const TDrawableICPinState wanted = figureState(captured ? line.pin->GetInState() : JSUNKNOWN);
        if (line.figure->FState == wanted) continue;
        line.figure->FState = wanted;
        changed = true;
    }
    if (!changed) return false;
    draw();
    update();
    return true;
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
