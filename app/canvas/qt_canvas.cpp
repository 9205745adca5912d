// SPDX-License-Identifier: GPL-3.0-or-later
// QPainter drawing with the core canvas's pixel rules: exact rectangles, text cells, rotated text.
#include "qt_canvas.h"

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// The window colour of the default palette, for drawing before (or without) an application.
const QColor defaultWindowColor(239, 239, 239);

// Keeps a coordinate pair inside the image (plus a margin) so that degenerate layouts cannot
// overflow QRect arithmetic; the visible result is the same.
QRect clippedRect(long long x1, long long y1, long long x2, long long y2, const QImage &image) {
    const long long maxX = image.width() + 1LL, maxY = image.height() + 1LL;
    x1 = std::clamp(x1, -1LL, maxX);
    x2 = std::clamp(x2, -1LL, maxX);
    y1 = std::clamp(y1, -1LL, maxY);
    y2 = std::clamp(y2, -1LL, maxY);
    return QRect(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2 - x1), static_cast<int>(y2 - y1));
}

}  // namespace

QtCanvas::QtCanvas(QImage &image) : QtCanvas(image, ownCache_) {}

QtCanvas::QtCanvas(QImage &image, TextCache &cache)
    : image_(image),
      painter_(&image),
      window_(qGuiApp ? QGuiApplication::palette().color(QPalette::Window) : defaultWindowColor),
      cache_(cache) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    SetVisibleArea(TRect{0, 0, image.width(), image.height()});
}

QtCanvas::~QtCanvas() = default;

QFont QtCanvas::labelFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QColor QtCanvas::toQColor(TColor color) const {
    if (color == clWindow) return window_;
    return QColor(colorRed(color), colorGreen(color), colorBlue(color));
}

// The largest pixel size whose line height still fits the requested cell height.
QtCanvas::Face &QtCanvas::face() {
    const int cell = std::max(1, FFont.Height);
    auto it = cache_.faces.find(cell);
    if (it != cache_.faces.end()) return *it->second;
    QFont font = labelFont();
    // Without kerning a text is as wide as the sum of its characters, which TextWidth uses.
    font.setKerning(false);
    font.setPixelSize(100);
    // Start just above the proportional estimate and step down to the first size that fits.
    int size = std::max(1, cell * 100 / std::max(1, QFontMetrics(font).height()) + 1);
    for (;;) {
        font.setPixelSize(size);
        if (size == 1 || QFontMetrics(font).height() <= cell) break;
        --size;
    }
    auto face = std::make_unique<Face>(Face{font, QFontMetrics(font), {}, {}});
    face->advance.fill(-1);
    return *cache_.faces.emplace(cell, std::move(face)).first->second;
}

// A label shaped once and drawn from its layout afterwards; the store is emptied when it grows
// past what any package picture needs.
const QStaticText &QtCanvas::laidOut(Face &f, const QString &text) {
    constexpr qsizetype maxTexts = 4096;
    if (auto it = f.texts.constFind(text); it != f.texts.cend()) return *it;
    if (f.texts.size() >= maxTexts) f.texts.clear();
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), f.font);
    return *f.texts.insert(text, laid);
}

void QtCanvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) return;
    const QImage &image = image_;
    const QRect r = clippedRect(x1, y1, x2, y2, image);
    if (r.isEmpty()) return;
    const QColor pen = toQColor(FPen);
    painter_.fillRect(r, toQColor(FBrush));
    if (FPen == FBrush) return;
    // The outline covers the border pixels of the filled box itself.
    painter_.fillRect(clippedRect(x1, y1, x2, y1 + 1LL, image), pen);
    painter_.fillRect(clippedRect(x1, y2 - 1LL, x2, y2, image), pen);
    painter_.fillRect(clippedRect(x1, y1, x1 + 1LL, y2, image), pen);
    painter_.fillRect(clippedRect(x2 - 1LL, y1, x2, y2, image), pen);
}

void QtCanvas::TextOut(int x, int y, const std::string &text) {
    Face &f = face();
    const int cell = std::max(1, FFont.Height);
    const int width = TextWidth(text);
    // The glyphs sit in the middle of the cell when the face's line is lower than the cell; a laid-out
    // text is placed by the top of its line, whose baseline lies one ascent lower.
    const int lineTop = (cell - f.metrics.height()) / 2;
    const QStaticText &laid = laidOut(f, QString::fromStdString(text));
    painter_.setFont(f.font);
    painter_.setPen(Qt::black);
    if (FFont.Escapement == 0) {
        painter_.fillRect(QRect(x, y, width, cell), toQColor(FBrush));
        painter_.drawStaticText(QPoint(x, y + lineTop), laid);
        return;
    }
    // Turned about the cell's top-left corner; a positive escapement turns counter-clockwise on screen.
    painter_.translate(x, y);
    painter_.rotate(-FFont.Escapement / 10.0);
    painter_.fillRect(QRect(0, 0, width, cell), toQColor(FBrush));
    painter_.drawStaticText(QPoint(0, lineTop), laid);
    painter_.resetTransform();
}

// Labels are measured far more often than drawn (every label for the sizing, again for placing),
// so ASCII text is summed from cached character advances instead of being shaped each time.
int QtCanvas::TextWidth(const std::string &text) {
    Face &f = face();
    int width = 0;
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 128) return f.metrics.horizontalAdvance(QString::fromStdString(text));
        int &advance = f.advance[code];
        if (advance < 0) advance = f.metrics.horizontalAdvance(QChar(code));
        width += advance;
    }
    return width;
}

void QtCanvas::Arc(int x1, int y1, int x2, int y2, int start, int length) {
    if (x2 <= x1 || y2 <= y1) return;
    painter_.setPen(QPen(toQColor(FPen), 0));
    painter_.setBrush(Qt::NoBrush);
    painter_.drawArc(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1), start, length);
}

}  // namespace vantrel

namespace vantrel {

// Balls are drawn smooth (the only anti-aliased shape of the canvas): each size and colour pair
// once into a small transparent image, which is then copied for every ball of that look.
void QtCanvas::Ellipse(int x1, int y1, int x2, int y2) {
    if (x2 <= x1 || y2 <= y1) return;
    if (!Visible(TRect{x1, y1, x2, y2})) return;
    const int w = x2 - x1, h = y2 - y1;
    if (w > 4096 || h > 4096) {
        Rectangle(x1, y1, x2, y2);  // a ball larger than any screen: its box is as good
        return;
    }
    const std::array<std::uint32_t, 4> key{static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), FBrush, FPen};
    auto it = cache_.balls.find(key);
    if (it == cache_.balls.end()) {
        constexpr size_t maxBalls = 256;
        if (cache_.balls.size() >= maxBalls) cache_.balls.clear();
        QImage ball(w, h, QImage::Format_ARGB32_Premultiplied);
        ball.fill(Qt::transparent);
        QPainter p(&ball);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(FPen == FBrush ? QPen(Qt::NoPen) : QPen(toQColor(FPen), 1));
        p.setBrush(toQColor(FBrush));
        p.drawEllipse(QRectF(0.5, 0.5, w - 1.0, h - 1.0));
        p.end();
        it = cache_.balls.emplace(key, std::move(ball)).first;
    }
    painter_.drawImage(x1, y1, it->second);
}

}  // namespace vantrel
