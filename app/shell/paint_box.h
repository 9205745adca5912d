// A plain paint box: a widget that hands its paint, resize and mouse events to its owner's handlers.
#pragma once

#include <QPainter>
#include <QWidget>

namespace vantrel {

class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget *parent = nullptr);

Q_SIGNALS:
    void Paint(QPainter *painter);
    void Resized();
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void DblClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

}  // namespace vantrel
