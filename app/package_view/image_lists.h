// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the program's image lists, drawn at start with QPainter (16x16 each).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QVector>

namespace vantrel {

// Image list of the main window: 0 refresh, 1 adapter node, 2 device node.
QVector<QPixmap> mainImages();
// Images of the pin tree: 0 no cell, 1 input, 2 output, 3 bidirectional, 4 control, 5 clock,
// 6 observe-only, 7 requested high, 8 requested low, 9 tristate or not yet known.
QVector<QPixmap> pinTypeImages();
// State images of the pin tree: 0 sampled high, 1 sampled low, 3 not yet sampled (2, 4, 5 unused),
// 6 a conflict (driven one level, read the other).
QVector<QPixmap> pinStateImages();
// Images of the panel's actions: 0 single shift, 1 continuous shift, 2 reset.
QVector<QPixmap> actionImages();

}  // namespace vantrel
