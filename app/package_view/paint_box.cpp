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
                   QCoreApplication::translate("vantrel::TPaintBox", "Farben der Pins (zuletzt gelesener Zustand)") +
                   QStringLiteral("</b><table>");
    html += swatch(htmlColor(clOn), QCoreApplication::translate("vantrel::TPaintBox", "high (1)"));
    html += swatch(htmlColor(clOff), QCoreApplication::translate("vantrel::TPaintBox", "low (0)"));
    html += swatch(htmlColor(clTristate), QCoreApplication::translate("vantrel::TPaintBox", "hochohmig (Z)"));
    html +=
        swatch(QStringLiteral("#ffffff"),
               QCoreApplication::translate("vantrel::TPaintBox", "noch nicht gelesen oder ohne Boundary-Scan-Zelle"));
    html += QStringLiteral("</table><b>") + QCoreApplication::translate("vantrel::TPaintBox", "Symbole im Pin-Baum") +
            QStringLiteral("</b><table>");
    const QVector<QPixmap> types = pinTypeImages(), states = pinStateImages();
    const char *typeTexts[] = {QT_TRANSLATE_NOOP("vantrel::TPaintBox", "Pin ohne Boundary-Scan-Zelle"),
                               QT_TRANSLATE_NOOP("vantrel::TPaintBox", "Eingang"),
                               QT_TRANSLATE_NOOP("vantrel::TPaintBox", "Ausgang"),
                               QT_TRANSLATE_NOOP("vantrel::TPaintBox", "bidirektional"),
                               QT_TRANSLATE_NOOP("vantrel::TPaintBox", "Steuerzelle"),
                               QT_TRANSLATE_NOOP("vantrel::TPaintBox", "Takt"),
                               QT_TRANSLATE_NOOP("vantrel::TPaintBox", "nur beobachtbar"),
                               QT_TRANSLATE_NOOP("vantrel::TPaintBox", "Ausgang soll high treiben"),
                               QT_TRANSLATE_NOOP("vantrel::TPaintBox", "Ausgang soll low treiben"),
                               QT_TRANSLATE_NOOP("vantrel::TPaintBox", "Ausgang hochohmig oder noch offen")};
    for (int i = 0; i < types.size() && i < 10; ++i)
        html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(imageTag(types[i]), QCoreApplication::translate("vantrel::TPaintBox", typeTexts[i]));
    const struct {
        int index;
        const char *text;
    } stateTexts[] = {{0, QT_TRANSLATE_NOOP("vantrel::TPaintBox", "zuletzt high gelesen")},
                      {1, QT_TRANSLATE_NOOP("vantrel::TPaintBox", "zuletzt low gelesen")},
                      {3, QT_TRANSLATE_NOOP("vantrel::TPaintBox", "noch nicht gelesen")}};
    for (const auto &s : stateTexts)
        if (s.index < states.size())
            html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                        .arg(imageTag(states[s.index]), QCoreApplication::translate("vantrel::TPaintBox", s.text));
    html +=
        QStringLiteral("</table>") +
        QCoreApplication::translate(
            "vantrel::TPaintBox", "Mausrad: zoomen &middot; Ziehen: verschieben &middot; Doppelklick: Pin umschalten");
    return html;
}

TPaintBox::TPaintBox(QWidget *parent) : QWidget(parent) {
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
    FitButton = makeButton(QString(), QString());
    FitButton->setIcon(fitIcon());
    connect(FitButton, &QToolButton::clicked, this, &TPaintBox::Fit);
    HelpButton = makeButton(QStringLiteral("?"), QString());
    retranslate();
}

void TPaintBox::retranslate() {
    FitButton->setToolTip(tr("Einpassen: das ganze Gehäuse zeigen"));
    HelpButton->setToolTip(packageLegend());
    placeButtons();
}

void TPaintBox::changeEvent(QEvent *event) {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
}

void TPaintBox::placeButtons() {
    const QSize help = HelpButton->sizeHint(), fit = FitButton->sizeHint();
    HelpButton->setGeometry(width() - help.width() - 2, 2, help.width(), help.height());
    FitButton->setGeometry(HelpButton->x() - fit.width() - 2, 2, fit.width(), fit.height());
    FitButton->setVisible(Zoom() > 1.0);
}

TRect TPaintBox::PictureRect() const {
    const int x = static_cast<int>(std::lround(FX.PixelOf(0.0, width())));
    const int y = static_cast<int>(std::lround(FY.PixelOf(0.0, height())));
    return {x, y, x + static_cast<int>(std::lround(width() * Zoom())),
            y + static_cast<int>(std::lround(height() * Zoom()))};
}

void TPaintBox::clampView() {
    FX.KeepWithin(0.0, 1.0);
    FY.KeepWithin(0.0, 1.0);
}

void TPaintBox::ZoomAt(QPointF pos, double factor) {
    // The picture point under pos stays under pos; zoom 1..kMaxZoom is a span of 1..1/kMaxZoom.
    const TViewWindow beforeX = FX;
    FX.ZoomAround(pos.x(), std::max(1, width()), 1.0 / factor, 1.0 / kMaxZoom, 1.0);
    if (FX.Span == beforeX.Span) {
        FX = beforeX;
        return;
    }
    FY.ZoomAround(pos.y(), std::max(1, height()), 1.0 / factor, 1.0 / kMaxZoom, 1.0);
    clampView();
    placeButtons();
    setHovered(nullptr);
    Q_EMIT ViewChanged();
}

void TPaintBox::PanBy(QPoint delta) {
    const TViewWindow beforeX = FX, beforeY = FY;
    // The picture follows delta: the view moves the other way.
    FX.PanBy(-delta.x(), std::max(1, width()));
    FY.PanBy(-delta.y(), std::max(1, height()));
    clampView();
    if (FX != beforeX || FY != beforeY) Q_EMIT ViewChanged();
}

void TPaintBox::Fit() {
    if (FX == TViewWindow{} && FY == TViewWindow{}) return;
    FX = FY = TViewWindow{};
    placeButtons();
    setHovered(nullptr);
    Q_EMIT ViewChanged();
}

void TPaintBox::ShowPin(const TDrawableICPin *pin) {
    if (!pin || pin->FRect == TRect{}) return;
    const TRect &r = pin->FRect;
    const QRect area(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
    if (rect().contains(area)) return;
    // Centre the pin in the box.
    PanBy((rect().center() - area.center()));
}

void TPaintBox::SetPinSource(std::function<const TDrawableICPinout *()> pinout,
                             std::function<QString(const TDrawableICPin &)> toolTip) {
    FPinout = std::move(pinout);
    FToolTip = std::move(toolTip);
}

void TPaintBox::SetSelectedPin(const TDrawableICPin *pin) {
    if (pin == FSelected) return;
    FSelected = pin;
    update();
}

void TPaintBox::ForgetPins() {
    FHovered = FSelected = nullptr;
    update();
}

const TDrawableICPin *TPaintBox::pinAt(QPoint pos) const {
    const TDrawableICPinout *pinout = FPinout ? FPinout() : nullptr;
    return pinout ? pinout->GetPinAt(pos.x(), pos.y()) : nullptr;
}

void TPaintBox::setHovered(const TDrawableICPin *pin) {
    if (pin == FHovered) return;
    FHovered = pin;
    update();
}

// A pin pointer is followed only while it belongs to the owner's current pin-out.
bool TPaintBox::current(const TDrawableICPin *pin) const {
    const TDrawableICPinout *pinout = pin && FPinout ? FPinout() : nullptr;
    if (!pinout) return false;
    for (int i = 0; i < pinout->Count(); ++i)
        if (pinout->Get(i) == pin) return true;
    return false;
}

void TPaintBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    Q_EMIT Paint(&painter);
    if (!current(FSelected)) FSelected = nullptr;
    if (!current(FHovered)) FHovered = nullptr;
    // Outlines over the picture: the selected pin in blue, the hovered one in black, two pixels
    // outside the pin's area so that its state colour stays visible.
    auto outline = [&painter](const TDrawableICPin *pin, const QColor &colour) {
        if (!pin || pin->FRect == TRect{}) return;
        const TRect &r = pin->FRect;
        painter.setPen(QPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(r.Left - 2, r.Top - 2, r.Right - r.Left + 3, r.Bottom - r.Top + 3));
    };
    outline(FSelected, QColor(0, 90, 220));
    outline(FHovered, Qt::black);
}

void TPaintBox::resizeEvent(QResizeEvent *) {
    // A zoomed view keeps its zoom and the picture point at the box's centre: the window is kept
    // in shares of the picture, which a new size does not change.
    placeButtons();
    Q_EMIT Resized();
}

void TPaintBox::mousePressEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    FPressPos = FLastDragPos = pos;
    FPressed = event->button() == Qt::LeftButton;
    FDragging = false;
    Q_EMIT MouseDown(event->button(), event->modifiers(), pos.x(), pos.y());
}

void TPaintBox::mouseMoveEvent(QMouseEvent *event) {
    const QPoint pos = event->position().toPoint();
    if (FPressed && (event->buttons() & Qt::LeftButton)) {
        if (!FDragging && (pos - FPressPos).manhattanLength() > kDragThreshold && Zoom() > 1.0) {
            FDragging = true;
            setCursor(Qt::ClosedHandCursor);
        }
        if (FDragging) {
            PanBy(pos - FLastDragPos);
            FLastDragPos = pos;
            return;
        }
    }
    const TDrawableICPin *pin = pinAt(pos);
    setHovered(pin);
    if (!pin) QToolTip::hideText();
}

void TPaintBox::mouseReleaseEvent(QMouseEvent *) {
    if (FDragging) unsetCursor();
    FPressed = FDragging = false;
}

void TPaintBox::mouseDoubleClickEvent(QMouseEvent *) {
    Q_EMIT DblClick();
}

void TPaintBox::wheelEvent(QWheelEvent *event) {
    const int steps = event->angleDelta().y();
    if (steps == 0) return;
    // One notch (120) zooms by a quarter.
    ZoomAt(event->position(), std::pow(1.25, steps / 120.0));
    event->accept();
}

void TPaintBox::leaveEvent(QEvent *) {
    setHovered(nullptr);
}

bool TPaintBox::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const TDrawableICPin *pin = pinAt(help->pos());
        setHovered(pin);
        if (pin && FToolTip) {
            const TRect &r = pin->FRect;
            QToolTip::showText(help->globalPos(), FToolTip(*pin), this,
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
