// The core's drawing canvas implemented with QPainter on a QImage.
#pragma once

#include "drawing/canvas.h"

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <array>
#include <map>
#include <memory>

class QImage;

namespace vantrel {

// Draws on an image for as long as it lives (one QPainter). Text needs a QGuiApplication.
// clWindow is the application palette's window colour (a default palette without an application).
class QtCanvas : public Canvas {
public:
    explicit QtCanvas(QImage &image);
    ~QtCanvas() override;

    void Rectangle(int x1, int y1, int x2, int y2) override;
    void TextOut(int x, int y, const std::string &text) override;
    int TextWidth(const std::string &text) override;
    void Arc(int x1, int y1, int x2, int y2, int start, int length) override;

    QColor toQColor(TColor color) const;
    // The face the labels use (a clear sans face; the system's sans-serif when it is missing).
    static QFont labelFont();

private:
    struct Face {
        QFont font;
        QFontMetrics metrics;
        std::array<int, 128> advance;  // per ASCII character, -1 until measured
    };
    Face &face();

    QImage &FImage;
    QPainter FPainter;
    QColor FWindow;
    std::map<int, std::unique_ptr<Face>> FFaces;  // by cell height
};

}  // namespace vantrel
