// SPDX-License-Identifier: GPL-3.0-or-later
// The core's drawing canvas implemented with QPainter on a QImage.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <array>
#include <map>
#include <memory>

#include "drawing/canvas.h"

namespace vantrel {

// Draws on an image for as long as it lives (one QPainter). Text needs a QGuiApplication.
// clWindow is the application palette's window colour (a default palette without an application).
class QtCanvas : public Canvas {
    struct Face;

public:
    // Faces and laid-out labels kept from one picture to the next by whoever redraws the same
    // picture often (the panel, every shift): drawing then skips choosing fonts and shaping text.
    class TextCache {
        friend class QtCanvas;
        std::map<int, std::unique_ptr<Face>> faces;  // by cell height
        // Balls drawn once per size and colours, then copied: (width, height, brush, pen).
        std::map<std::array<std::uint32_t, 4>, QImage> balls;
    };

    explicit QtCanvas(QImage &image);
    QtCanvas(QImage &image, TextCache &cache);
    ~QtCanvas() override;

    void Rectangle(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const std::string &text) override;
    int TextWidth(const std::string &text) override;
    void Arc(int x1, int y1, int x2, int y2, int start, int length) override;
    void Ellipse(int x1, int y1, int x2, int y2) override;

    QColor toQColor(TColor color) const;
    // The face the labels use (a clear sans face; the system's sans-serif when it is missing).
    static QFont labelFont();

private:
    struct Face {
        QFont font;
        QFontMetrics metrics;
        std::array<int, 128> advance;       // per ASCII character, -1 until measured
        QHash<QString, QStaticText> texts;  // labels laid out in this face
    };
    Face &face();
    const QStaticText &laidOut(Face &f, const QString &text);

    QImage &image_;
    QPainter painter_;
    QColor window_;
    TextCache ownCache_;  // when no cache is handed in
    TextCache &cache_;
};

}  // namespace vantrel
