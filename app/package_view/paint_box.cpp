// SPDX-License-Identifier: GPL-3.0-or-later
// The package view's own behaviour: zoom, pan, fit, hover outline and tool tip, selected outline.
#include "paint_box.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "drawing/canvas.h"
#include "drawing/drawable_ic_pinout.h"
#include "image_lists.h"

namespace vantrel {

namespace {

// A press that moves farther than this starts a drag instead of a click.
constexpr int kDragThreshold = 4;

QString htmlColor(TColor c) {
    return QColor(colorRed(c), colorGreen(c), colorBlue(c)).name();
}

QString imageTag(const QPixmap &pixmap) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=16 height=16>")
        .arg(QString::fromLatin1(png.toBase64()));
}

// A frame with four corner marks: the whole picture in the box.
QIcon fitIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(4, 4, 7, 7);
    for (const QPoint corner : {QPoint(1, 1), QPoint(14, 1), QPoint(1, 14), QPoint(14, 14)}) {
        const int dx = corner.x() == 1 ? 1 : -1, dy = corner.y() == 1 ? 1 : -1;
        p.drawLine(corner, corner + QPoint(3 * dx, 0));
        p.drawLine(corner, corner + QPoint(0, 3 * dy));
    }
    return QIcon(pixmap);
}

}  // namespace

QString packageLegend() {
    auto swatch = [](const QString &colour, const QString &text) {
        return QStringLiteral(
                   "<tr><td><span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;&nbsp;</span></td>"
                   "<td>%2</td></tr>")
            .arg(colour, text);
    };
    QString html = QStringLiteral("<b>") +
                   QCoreApplication::translate("vantrel::PaintBox", "Farben der Pins (zuletzt gelesener Zustand)") +
                   QStringLiteral("</b><table>");
    html += swatch(htmlColor(clOn), QCoreApplication::translate("vantrel::PaintBox", "high (1)"));
    html += swatch(htmlColor(clOff), QCoreApplication::translate("vantrel::PaintBox", "low (0)"));
    html += swatch(htmlColor(clTristate), QCoreApplication::translate("vantrel::PaintBox", "hochohmig (Z)"));
    html +=
        swatch(QStringLiteral("#ffffff"),
               QCoreApplication::translate("vantrel::PaintBox", "noch nicht gelesen oder ohne Boundary-Scan-Zelle"));
    html += QStringLiteral("</table><b>") + QCoreApplication::translate("vantrel::PaintBox", "Symbole im Pin-Baum") +
            QStringLiteral("</b><table>");
    const QVector<QPixmap> types = pinTypeImages(), states = pinStateImages();
    const char *typeTexts[] = {QT_TRANSLATE_NOOP("vantrel::PaintBox", "Pin ohne Boundary-Scan-Zelle"),
                               QT_TRANSLATE_NOOP("vantrel::PaintBox", "Eingang"),
                               QT_TRANSLATE_NOOP("vantrel::PaintBox", "Ausgang"),
                               QT_TRANSLATE_NOOP("vantrel::PaintBox", "bidirektional"),
                               QT_TRANSLATE_NOOP("vantrel::PaintBox", "Steuerzelle"),
                               QT_TRANSLATE_NOOP("vantrel::PaintBox", "Takt"),
                               QT_TRANSLATE_NOOP("vantrel::PaintBox", "nur beobachtbar"),
                               QT_TRANSLATE_NOOP("vantrel::PaintBox", "Ausgang soll high treiben"),
                               QT_TRANSLATE_NOOP("vantrel::PaintBox", "Ausgang soll low treiben"),
                               QT_TRANSLATE_NOOP("vantrel::PaintBox", "Ausgang hochohmig oder noch offen")};
    for (int i = 0; i < types.size() && i < 10; ++i)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(imageTag(types[i]), QCoreApplication::translate("vantrel::PaintBox", typeTexts[i]));
    const struct {
        int index;
        const char *text;
    } stateTexts[] = {{0, QT_TRANSLATE_NOOP("vantrel::PaintBox", "zuletzt high gelesen")},
                      {1, QT_TRANSLATE_NOOP("vantrel::PaintBox", "zuletzt low gelesen")},
                      {3, QT_TRANSLATE_NOOP("vantrel::PaintBox", "noch nicht gelesen")},
                      {6, QT_TRANSLATE_NOOP("vantrel::PaintBox", "Konflikt: getrieben, anderen Pegel gelesen")}};
    for (const auto &s : stateTexts)
        if (s.index < states.size())
            html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                        .arg(imageTag(states[s.index]), QCoreApplication::translate("vantrel::PaintBox", s.text));
    html +=
        QStringLiteral("</table>") +
        QCoreApplication::translate(
            "vantrel::PaintBox", "Mausrad: zoomen &middot; Ziehen: verschieben &middot; Doppelklick: Pin umschalten");
    return html;
}

PaintBox::PaintBox(QWidget *parent) : QWidget(parent) {
    // The picture covers the whole box; no background fill is needed between bitmap copies.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    auto makeButton = [this](const QString &text, const QString &tip) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        b->setAutoRaise(false);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    fitButton_ = makeButton(QString(), QString());
    fitButton_->setIcon(fitIcon());
    connect(fitButton_, &QToolButton::clicked, this, &PaintBox::Fit);
    helpButton_ = makeButton(QStringLiteral("?"), QString());
    retranslate();
}

void PaintBox::retranslate() {
    fitButton_->setToolTip(tr("Einpassen: das ganze Gehäuse zeigen"));
    helpButton_->setToolTip(packageLegend());
    placeButtons();
}

void PaintBox::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void PaintBox::placeButtons() {
    const QSize help = helpButton_->sizeHint(), fit = fitButton_->sizeHint();
    helpButton_->setGeometry(width() - help.width() - 2, 2, help.width(), help.height());
    fitButton_->setGeometry(helpButton_->x() - fit.width() - 2, 2, fit.width(), fit.height());
    fitButton_->setVisible(Zoom() > 1.0);
}

TRect PaintBox::PictureRect() const {
    const int x = static_cast<int>(std::lround(x_.PixelOf(0.0, width())));
    const int y = static_cast<int>(std::lround(y_.PixelOf(0.0, height())));
    return {x, y, x + static_cast<int>(std::lround(width() * Zoom())),
            y + static_cast<int>(std::lround(height() * Zoom()))};
}

void PaintBox::clampView() {
    x_.KeepWithin(0.0, 1.0);
    y_.KeepWithin(0.0, 1.0);
}

void PaintBox::ZoomAt(QPointF pos, double factor) {
    // The picture point under pos stays under pos; zoom 1..kMaxZoom is a span of 1..1/kMaxZoom.
    const ViewWindow beforeX = x_;
    x_.ZoomAround(pos.x(), std::max(1, width()), 1.0 / factor, 1.0 / kMaxZoom, 1.0);
    if (x_.Span == beforeX.Span) {
        x_ = beforeX;
        return;
    }
    y_.ZoomAround(pos.y(), std::max(1, height()), 1.0 / factor, 1.0 / kMaxZoom, 1.0);
    clampView();
    placeButtons();
    setHovered(nullptr);
    Q_EMIT ViewChanged();
}

void PaintBox::PanBy(QPoint delta) {
    const ViewWindow beforeX = x_, beforeY = y_;
    // The picture follows delta: the view moves the other way.
    x_.PanBy(-delta.x(), std::max(1, width()));
    y_.PanBy(-delta.y(), std::max(1, height()));
    clampView();
    if (x_ != beforeX || y_ != beforeY) Q_EMIT ViewChanged();
}

void PaintBox::Fit() {
    if (x_ == ViewWindow{} && y_ == ViewWindow{}) return;
    x_ = y_ = ViewWindow{};
    placeButtons();
    setHovered(nullptr);
    Q_EMIT ViewChanged();
}

void PaintBox::ShowPin(const TDrawableICPin *pin) {
    if (!pin || pin->FRect == TRect{}) return;
    const TRect &r = pin->FRect;
    const QRect area(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    if (rect().contains(area)) return;
    // Centre the pin in the box.
    PanBy((rect().center() - area.center()));
}

void PaintBox::SetPinSource(std::function<const TDrawableICPinout *()> pinout,
                            std::function<QString(const TDrawableICPin &)> toolTip) {
    pinout_ = std::move(pinout);
    toolTip_ = std::move(toolTip);
}

void PaintBox::SetSelectedPin(const TDrawableICPin *pin) {
    if (pin == selected_) return;
    selected_ = pin;
    update();
}

void PaintBox::ForgetPins() {
    hovered_ = selected_ = nullptr;
    update();
}

const TDrawableICPin *PaintBox::pinAt(QPoint pos) const {
    const TDrawableICPinout *pinout = pinout_ ? pinout_() : nullptr;
    return pinout ? pinout->GetPinAt(pos.x(), pos.y()) : nullptr;
}

void PaintBox::setHovered(const TDrawableICPin *pin) {
    if (pin == hovered_) return;
    hovered_ = pin;
    update();
}

// A pin pointer is followed only while it belongs to the owner's current pin-out.
bool PaintBox::current(const TDrawableICPin *pin) const {
    const TDrawableICPinout *pinout = pin && pinout_ ? pinout_() : nullptr;
    if (!pinout) return false;
    for (int i = 0; i < pinout->Count(); ++i)
        if (pinout->Get(i) == pin) return true;
    return false;
}

void PaintBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    Q_EMIT Paint(&painter);
    if (!current(selected_)) selected_ = nullptr;
    if (!current(hovered_)) hovered_ = nullptr;
    // Outlines over the picture: the selected pin in blue, the hovered one in black, two pixels
    // outside the pin's area so that its state colour stays visible.
    auto outline = [&painter](const TDrawableICPin *pin, const QColor &colour) {
        if (!pin || pin->FRect == TRect{}) return;
        const TRect &r = pin->FRect;
        painter.setPen(QPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(r.Left - 2, r.Top - 2, r.Right - r.Left + 3, r.Bottom - r.Top + 3));
    };
    outline(selected_, QColor(0, 90, 220));
    outline(hovered_, Qt::black);
}

void PaintBox::resizeEvent(QResizeEvent *) {
    // A zoomed view keeps its zoom and the picture point at the box's centre: the window is kept
    // in shares of the picture, which a new size does not change.
    placeButtons();
    Q_EMIT Resized();
}

void PaintBox::mousePressEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    pressPos_ = lastDragPos_ = pos;
    pressed_ = event->button() == Qt::LeftButton;
    dragging_ = false;
    Q_EMIT MouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
}

void PaintBox::mouseMoveEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    if (pressed_ && (event->buttons() & Qt::LeftButton)) {
        if (!dragging_ && (pos - pressPos_).manhattanLength() > kDragThreshold && Zoom() > 1.0) {
            dragging_ = true;
            setCursor(Qt::ClosedHandCursor);
        }
        if (dragging_) {
            PanBy(pos - lastDragPos_);
            lastDragPos_ = pos;
            return;
        }
    }
    const TDrawableICPin *pin = pinAt(pos);
    setHovered(pin);
    if (!pin) QToolTip::hideText();
}

void PaintBox::mouseReleaseEvent(QMouseEvent *) {
    if (dragging_) unsetCursor();
    pressed_ = dragging_ = false;
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent *) {
    Q_EMIT DblClick();
}

void PaintBox::wheelEvent(QWheelEvent *event) {
    const int steps = event->angleDelta().y();
    if (steps == 0) return;
    // One notch (120) zooms by a quarter.
    ZoomAt(event->position(), std::pow(1.25, steps / 120.0));
    event->accept();
}

void PaintBox::leaveEvent(QEvent *) {
    setHovered(nullptr);
}

bool PaintBox::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const TDrawableICPin *pin = pinAt(help->pos());
        setHovered(pin);
        if (pin && toolTip_) {
            const TRect &r = pin->FRect;
            QToolTip::showText(help->globalPos(), toolTip_(*pin), this,
                               QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top));
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

}  // namespace vantrel
