// SPDX-License-Identifier: GPL-3.0-or-later
// The package view: a paint box that hands its paint, resize and mouse events to its owner's
// handlers, and itself zooms (wheel, around the pointer), pans (dragging), fits, outlines the
// hovered and the selected pin and shows a tool tip for the pin under the pointer.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "model/drawable_ic_pin.h"
#include "view_window.h"

namespace vantrel {

class TDrawableICPinout;

class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(QWidget *parent = nullptr);

    // Where the picture is laid out, in widget coordinates: the whole box at zoom 1, larger and
    // shifted when zoomed in. The owner draws the pin-out into this rectangle.
    TRect PictureRect() const;
    double Zoom() const { return 1.0 / x_.Span; }
    // Zooms by factor (1..kMaxZoom overall) keeping the picture point under pos in place.
    void ZoomAt(QPointF pos, double factor);
    // Moves the picture by delta pixels, as far as it still covers the box.
    void PanBy(QPoint delta);
    // Back to the whole picture in the box.
    void Fit();
    // Pans a zoomed picture so that the pin's area is in view (nothing when it already is).
    void ShowPin(const TDrawableICPin *pin);

    // The owner's pin-out (asked on every hover, may be null) and the tool tip of a pin.
    void SetPinSource(std::function<const TDrawableICPinout *()> pinout,
                      std::function<QString(const TDrawableICPin &)> toolTip);
    // The pin under the pointer, or null; the pin outlined as selected, or null.
    const TDrawableICPin *HoveredPin() const { return hovered_; }
    void SetSelectedPin(const TDrawableICPin *pin);
    const TDrawableICPin *SelectedPin() const { return selected_; }
    // Forgets hovered and selected pins (before the owner's pin-out goes).
    void ForgetPins();

    static constexpr double kMaxZoom = 40.0;
    QToolButton *fitButton() const { return fitButton_; }    // "Einpassen"
    QToolButton *helpButton() const { return helpButton_; }  // "?": what the colours and the tree's icons mean

Q_SIGNALS:
    void Paint(QPainter *painter);
    void Resized();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void DblClick();
    // Zoom or pan changed: the picture has to be drawn again into PictureRect().
    void ViewChanged();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void clampView();
    bool current(const TDrawableICPin *pin) const;
    void setHovered(const TDrawableICPin *pin);
    const TDrawableICPin *pinAt(QPoint pos) const;
    void placeButtons();
    void retranslate();

    // The part of the picture in view, across and down, in shares of the picture (0..1): the
    // same zoom both ways, and unchanged when the box is resized.
    ViewWindow x_, y_;
    QPoint pressPos_, lastDragPos_;
    bool dragging_ = false, pressed_ = false;
    const TDrawableICPin *hovered_ = nullptr;
    const TDrawableICPin *selected_ = nullptr;
    std::function<const TDrawableICPinout *()> pinout_;
    std::function<QString(const TDrawableICPin &)> toolTip_;
    QToolButton *fitButton_;
    QToolButton *helpButton_;
};

// The text of the view's help button: the pin colours and the pin tree's icons (rich text).
QString packageLegend();

}  // namespace vantrel
