// The paint box forwards its events as signals; the panel does the drawing and hit testing.
#include "paint_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace vantrel {

TPaintBox::TPaintBox(QWidget *parent) : QWidget(parent) {
    // The picture covers the whole box; no background fill is needed between bitmap copies.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    Q_EMIT Paint(&painter);
}

void TPaintBox::resizeEvent(QResizeEvent *) {
    Q_EMIT Resized();
}

void TPaintBox::mousePressEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    Q_EMIT MouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent *) {
    Q_EMIT DblClick();
}

}  // namespace vantrel
