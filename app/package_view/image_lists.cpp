// SPDX-License-Identifier: GPL-3.0-or-later
// Our own small pictures for the image lists: simple shapes, legible at 16x16.
#include "image_lists.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

#include "package_picture.h"

namespace vantrel {
namespace {

constexpr int kSize = 16;
const QColor kHigh(220, 40, 40);
const QColor kLow(40, 90, 220);
const QColor kGrey(130, 130, 130);
const QColor kInk(40, 40, 40);

QPixmap draw(const std::function<void(QPainter &)> &paint) {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return pm;
}

QPixmap arrow(bool right, const QColor &c) {
    return draw([&](QPainter &p) {
        p.setPen(QPen(c, 2));
        p.drawLine(2, 8, 14, 8);
        p.setBrush(c);
        QPolygon head = right ? QPolygon({QPoint(14, 8), QPoint(9, 4), QPoint(9, 12)})
                              : QPolygon({QPoint(2, 8), QPoint(7, 4), QPoint(7, 12)});
        p.drawPolygon(head);
    });
}

QPixmap dot(const QColor &c) {
    return draw([&](QPainter &p) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(c);
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    });
}

QPixmap letter(const QString &text, const QColor &c) {
    return draw([&](QPainter &p) {
        p.setPen(QPen(c, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
        QFont f = p.font();
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, text);
    });
}

QPixmap chip(const QColor &body) {
    return draw([&](QPainter &p) {
        p.setPen(QPen(kInk, 1));
        for (int x = 4; x <= 12; x += 4) {
            p.drawLine(x, 1, x, 3);
            p.drawLine(x, 13, x, 15);
        }
        p.setBrush(body);
        p.drawRect(QRectF(2.5, 3.5, 11, 9));
    });
}

}  // namespace

QVector<QPixmap> mainImages() {
    QPixmap refresh = draw([](QPainter &p) {
        p.setPen(QPen(QColor(30, 130, 60), 2));
        p.drawArc(QRectF(3, 3, 10, 10), 90 * 16, 270 * 16);
        p.setBrush(QColor(30, 130, 60));
        p.drawPolygon(QPolygon({QPoint(8, 0), QPoint(12, 3), QPoint(8, 6)}));
    });
    QPixmap adapter = draw([](QPainter &p) {
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(60, 60, 70));
        p.drawRoundedRect(QRectF(1.5, 4.5, 10, 7), 1, 1);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(11.5, 6.5, 4, 3));
    });
    return {refresh, adapter, chip(QColor(70, 70, 80))};
}

QVector<QPixmap> pinTypeImages() {
    return {
        draw([](QPainter &p) {  // 0: no boundary-scan cell
            p.setPen(QPen(kGrey, 2));
            p.drawLine(3, 8, 13, 8);
        }),
        arrow(true, QColor(30, 130, 60)),    // 1: input
        arrow(false, QColor(200, 110, 20)),  // 2: output
        draw([](QPainter &p) {               // 3: bidirectional
            p.setPen(QPen(QColor(120, 60, 160), 2));
            p.drawLine(3, 8, 13, 8);
            p.setBrush(QColor(120, 60, 160));
            p.drawPolygon(QPolygon({QPoint(1, 8), QPoint(5, 5), QPoint(5, 11)}));
            p.drawPolygon(QPolygon({QPoint(15, 8), QPoint(11, 5), QPoint(11, 11)}));
        }),
        letter(QStringLiteral("C"), kInk),  // 4: control cell
        draw([](QPainter &p) {              // 5: clock
            p.setPen(QPen(kInk, 1.5));
            p.drawPolyline(
                QPolygon({QPoint(1, 12), QPoint(5, 12), QPoint(5, 4), QPoint(10, 4), QPoint(10, 12), QPoint(15, 12)}));
        }),
        draw([](QPainter &p) {  // 6: observe-only
            p.setPen(QPen(kInk, 1));
            p.setBrush(Qt::white);
            p.drawEllipse(QRectF(1.5, 4.5, 13, 7));
            p.setBrush(kInk);
            p.drawEllipse(QRectF(6, 6, 4, 4));
        }),
        letter(QStringLiteral("1"), kHigh),  // 7: requested high
        letter(QStringLiteral("0"), kLow),   // 8: requested low
        letter(QStringLiteral("Z"), kGrey),  // 9: tristate or unknown
    };
}

QVector<QPixmap> pinStateImages() {
    QPixmap none = draw([](QPainter &) {});
    QPixmap unsampled = draw([](QPainter &p) {
        p.setPen(QPen(kGrey, 1));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    });
    QPixmap conflict = draw([](QPainter &p) { paintConflictTriangle(p, QRectF(0.5, 0.5, 15, 15)); });
    return {dot(kHigh), dot(kLow), none, unsampled, none, none, conflict};
}

QVector<QPixmap> actionImages() {
    QPixmap single = draw([](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 130, 60));
        p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(13, 8), QPoint(4, 14)}));
    });
    QPixmap continuous = draw([](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 130, 60));
        p.drawPolygon(QPolygon({QPoint(1, 2), QPoint(8, 8), QPoint(1, 14)}));
        p.drawPolygon(QPolygon({QPoint(8, 2), QPoint(15, 8), QPoint(8, 14)}));
    });
    // Reset: an arrow turning back round a circle, the usual sign for starting over.
    QPixmap reset = draw([](QPainter &p) {
        const QColor ink(40, 90, 200);
        p.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 100 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(3.5, 0.5), QPointF(9.5, 2.5), QPointF(4.5, 7.0)}));
    });
    return {single, continuous, reset};
}

}  // namespace vantrel
