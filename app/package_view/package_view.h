// SPDX-License-Identifier: GPL-3.0-or-later
// The package view of a panel: the picture of one package model with the levels last read, drawn
// off-screen and again only when a figure changed, and an overlay others paint over it.
#pragma once

#include <QImage>
#include <functional>
#include <utility>
#include <vector>

#include "model/pin_conflict.h"
#include "paint_box.h"
#include "qt_canvas.h"

namespace vantrel {

class PackageModel;
class TJTAGPin;

class PackageView : public PaintBox {
    Q_OBJECT
public:
    explicit PackageView(QWidget *parent = nullptr);

    // The package shown (not owned; null: none), drawn anew. Clear it before the model goes.
    void setModel(PackageModel *model);
    PackageModel *model() const { return model_; }
    // The figures take the levels read (unknown while not captured); the picture is drawn again
    // when one of them changed. True when it was drawn. underDrive: the capture was taken while the
    // chip drove its pins as asked now, so pins in conflict are marked (see pinConflict).
    bool showLevels(bool captured, bool underDrive = false);
    // The pin's conflict as last shown.
    PinConflict conflictOf(const TDrawableICPin &figure) const;
    // The boundary-scan pin under the point (widget coordinates), or none.
    TJTAGPin *pinAt(int x, int y) const;
    // The picture as last drawn, the size of the view.
    const QImage &picture() const { return picture_; }

    // Painted over the picture, under the outlines of the hovered and the selected pin.
    using Overlay = std::function<void(QPainter &)>;
    void setOverlay(Overlay overlay);
    // The overlay changed: painted again with the picture as it is.
    void repaintOverlay() { update(); }
    // A key pressed over the view (no modifier), handed on; true: handled.
    using KeyHandler = std::function<bool(int key)>;
    void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void draw();

    PackageModel *model_ = nullptr;
    QImage picture_;
    QtCanvas::TextCache textCache_;  // fonts and labels, kept between shifts
    bool captured_ = false;
    bool dirty_ = true;                                                      // draw at the next showLevels
    std::vector<std::pair<const TDrawableICPin *, PinConflict>> conflicts_;  // marked over the picture
    Overlay overlay_;
    KeyHandler keyHandler_;
};

}  // namespace vantrel
