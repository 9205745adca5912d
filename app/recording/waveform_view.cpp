// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the traces by pixel column, the time axis and the cursor; zoom, pan and cursor by mouse and keys.
#include "waveform_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

const QColor kBackground(20, 24, 28);
const QColor kGrid(60, 66, 72);
const QColor kText(220, 224, 228);
const QColor kHigh(80, 220, 120);    // a trace at 1 or 0
const QColor kZ(240, 180, 60);       // released: a line in the middle
const QColor kUnknown(150, 40, 40);  // unknown: a filled band
const QColor kBusy(50, 150, 80);     // a change in every column: a filled block
const QColor kCursor(90, 170, 255);

constexpr double kMaxSpan = 86'400'000'000'000.0;  // a day in nanoseconds

// A step of 1, 2 or 5 times a power of ten, at least `minimum`.
std::int64_t niceStep(double minimum) {
    // Grows step to the largest power of ten not above minimum, then takes the first of 1, 2, 5 or
    // 10 times it that reaches minimum. For example, a minimum of 340 gives 100, and 100 and 200
    // fall short, so 500 is returned. A minimum below 10 leaves step at 1.
    double step = 1;
    while (step * 10 <= minimum) step *= 10;
    for (const double f : {1.0, 2.0, 5.0, 10.0})
        if (step * f >= minimum) return static_cast<std::int64_t>(step * f);
    return static_cast<std::int64_t>(step * 10);
}

}  // namespace

// Picks seconds, milliseconds or microseconds by the size of ns, or by resolution when that is
// coarse. digits counts the powers of ten from resolution up to the unit, at most 6, so one step
// of resolution still shows. For example, ns = 2'500'000 with resolution 500'000 gives one
// decimal, "2.5 ms".
QString timeText(std::int64_t ns, std::int64_t resolution) {
    const double v = static_cast<double>(ns);
    auto digits = [&](std::int64_t unit) {
        int d = 0;
        for (std::int64_t r = resolution; r < unit && d < 6; r *= 10) ++d;
        return d;
    };
    if (std::llabs(ns) >= 1'000'000'000 || resolution >= 100'000'000)
        return QStringLiteral("%1 s").arg(v / 1e9, 0, 'f', digits(1'000'000'000));
    if (std::llabs(ns) >= 1'000'000 || resolution >= 100'000)
        return QStringLiteral("%1 ms").arg(v / 1e6, 0, 'f', digits(1'000'000));
    return QStringLiteral("%1 µs").arg(v / 1e3, 0, 'f', digits(1'000));
}

// Paints the time axis, one trace row per entry of signals, the names and the cursor, for start to
// start + span in ns. indexes[row], when present and not null, is passed to the bit-change search
// for signals[row].
void paintWaveform(QPainter &painter, const QRect &area, const TRecording &rec, const std::vector<int> &signals,
                   const std::vector<const TChangeIndex *> &indexes, std::int64_t start, std::int64_t span,
                   std::int64_t cursor, const WaveformStyle &style) {
    painter.fillRect(area, kBackground);
    const int traceLeft = area.left() + style.nameWidth;
    // Kept at least 1 so nsPerPixel never divides by zero, even when the name column fills the
    // area.
    const int width = std::max(1, area.right() + 1 - traceLeft);
    const int top = area.top() + style.axisHeight;
    span = std::max<std::int64_t>(span, 1);
    const double nsPerPixel = static_cast<double>(span) / width;
    // Floors the pixel offset, so times before start map to the left of traceLeft.
    auto xOf = [&](std::int64_t t) { return traceLeft + static_cast<int>(std::floor((t - start) / nsPerPixel)); };

    // Time axis: labels relative to the oldest kept capture.
    const std::int64_t origin = rec.Empty() ? 0 : rec.Time(rec.Begin());
    // Ticks at least 90 pixels apart. At 10 ns per pixel the minimum is 900, so the step is 1000
    // ns.
    const std::int64_t step = niceStep(nsPerPixel * 90);
    painter.setPen(kGrid);
    painter.drawLine(traceLeft, top - 1, area.right(), top - 1);
    // Aligns ticks to multiples of step from origin. Integer division can put the first one before
    // start (start − origin = 250 with step 100 gives 200); the x check in the loop skips such
    // ticks.
    const std::int64_t firstTick = ((start - origin) / step) * step + origin;
    for (std::int64_t t = firstTick; t < start + span; t += step) {
        const int x = xOf(t);
        if (x < traceLeft) continue;
        painter.setPen(kGrid);
        painter.drawLine(x, top - 5, x, area.bottom());
        painter.setPen(kText);
        // The tick step is the resolution, so labels carry just the decimals that tell
        // neighbouring ticks apart.
        painter.drawText(x + 3, area.top() + style.axisHeight - 7, timeText(t - origin, step));
    }

    // Columns: the captures each one covers, found once for every signal.
    const bool any = !rec.Empty();
    const std::int64_t firstTime = any ? rec.Time(rec.Begin()) : 0;
    const std::int64_t lastTime = any ? rec.Time(rec.End() - 1) : -1;
    // from and to are the captures at or before a column's first and last nanosecond. valid is
    // false for columns outside the recorded time, which are left blank.
    struct Column {
        std::uint64_t from, to;
        bool valid;
    };
    std::vector<Column> columns(static_cast<size_t>(width));
    for (int c = 0; c < width; ++c) {
        // Column c covers t0 to t1 inclusive. At 2.5 ns per pixel, column 1 covers start+2 to
        // start+4.
        const auto t0 = start + static_cast<std::int64_t>(std::floor(c * nsPerPixel));
        const auto t1 = start + static_cast<std::int64_t>(std::floor((c + 1) * nsPerPixel)) - 1;
        if (!any || t1 < firstTime || t0 > lastTime) {
            columns[static_cast<size_t>(c)] = {0, 0, false};
            continue;
        }
        // max guards the case of under 1 ns per pixel, where t1 comes out one below t0.
        const std::uint64_t from = rec.CaptureAtOrBefore(t0), to = rec.CaptureAtOrBefore(std::max(t0, t1));
        columns[static_cast<size_t>(c)] = {from, to, true};
    }

    // The latest capture any column reaches; it bounds how far the bit-change search walks.
    std::uint64_t lastInView = 0;
    for (const Column &col : columns)
        if (col.valid) lastInView = std::max(lastInView, col.to);
    std::vector<QLine> levelLines, edgeLines, zLines, rowLines;
    std::vector<QRect> unknown, busy;
    for (size_t row = 0; row < signals.size(); ++row) {
        const int y0 = top + static_cast<int>(row) * style.rowHeight;
        // Rows that start below the area are not drawn; this applies to every later row as well.
        if (y0 > area.bottom()) break;
        const int yHigh = y0 + 5, yLow = y0 + style.rowHeight - 5, yMid = (yHigh + yLow) / 2;
        // Z and Unknown both sit at mid height.
        auto yOf = [&](TLevel l) { return l == TLevel::High ? yHigh : l == TLevel::Low ? yLow : yMid; };
        const int signal = signals[row];
        const TChangeIndex *index = row < indexes.size() ? indexes[row] : nullptr;
        std::uint64_t nextChange = 0;  // the first level-bit change after the columns drawn so far
        // All ones means no column has been read yet, so the first lookup is never skipped.
        std::uint64_t lastSeq = ~std::uint64_t{0};
        TLevel lastLevel = TLevel::Unknown;
        int runStart = -1;  // a run of columns at the same steady level, drawn as one line
        TLevel runLevel = TLevel::Low, previous = TLevel::Unknown;
        bool havePrevious = false;
        int busyStart = -1;  // a run of columns that each hold a change: one filled block
        // Closes an open busy run before endColumn. A single column becomes a vertical edge over
        // the whole row; a longer run becomes one filled block.
        auto endBusy = [&](int endColumn) {
            if (busyStart < 0) return;
            const int x0 = traceLeft + busyStart;
            if (endColumn - busyStart == 1)
                edgeLines.emplace_back(x0, yHigh, x0, yLow);
            else
                busy.emplace_back(x0, yHigh, endColumn - busyStart, yLow - yHigh + 1);
            busyStart = -1;
        };
        // Closes the busy run first, then the steady run. Unknown is drawn as a filled band, Z as
        // a middle line, and 0 or 1 as a line at its height.
        auto endRun = [&](int endColumn) {
            endBusy(endColumn);
            if (runStart < 0) return;
            const int x0 = traceLeft + runStart, x1 = traceLeft + endColumn - 1;
            if (runLevel == TLevel::Unknown)
                unknown.emplace_back(QPoint(x0, yHigh), QPoint(x1, yLow));
            else if (runLevel == TLevel::Z)
                zLines.emplace_back(x0, yMid, x1, yMid);
            else
                levelLines.emplace_back(x0, yOf(runLevel), x1, yOf(runLevel));
            runStart = -1;
        };
        for (int c = 0; c < width; ++c) {
            const Column &col = columns[static_cast<size_t>(c)];
            // A gap in the recording ends both runs and forgets the previous level, so no edge is
            // drawn across the gap.
            if (!col.valid) {
                endRun(c);
                havePrevious = false;
                continue;
            }
            // The levels at both ends, and whether anything changes between: side records (Z,
            // unknown) looked up, level bits walked from change to change across the columns.
            // (A column usually starts at the capture the one before ended with.)
            const TLevel first = col.from == lastSeq ? lastLevel : rec.Level(signal, col.from);
            lastSeq = col.to;
            lastLevel = col.to == col.from ? first : rec.Level(signal, col.to);
            TLevelSpan s{first, lastLevel, false};
            // A change inside a column is only possible when it spans more than one capture.
            if (col.to > col.from) {
                if (rec.SideChanges(signal, col.from, col.to)) {
                    s.changes = true;
                } else if (s.first == TLevel::Low || s.first == TLevel::High) {
                    // The found change is kept across columns and searched again, from col.from,
                    // only once it lies at or before col.from. A change found at capture 40 thus
                    // serves every column up to the one that reaches it.
                    if (nextChange <= col.from) nextChange = rec.NextBitChange(signal, col.from, lastInView, index);
                    s.changes = nextChange <= col.to;
                }
            }
            const int x = traceLeft + c;
            if (s.changes || s.first != s.last) {
                // Several levels in one column: an edge over the whole row, or a block over several.
                if (busyStart < 0) {
                    endRun(c);
                    busyStart = c;
                }
                // A column with an unknown end also gets a red strip, painted above the busy
                // block.
                if (s.first == TLevel::Unknown || s.last == TLevel::Unknown)
                    unknown.emplace_back(x, yHigh, 1, yLow - yHigh + 1);
                previous = s.last;
                havePrevious = true;
                continue;
            }
            // A steady column ends any busy run, and its edge or block is emitted before the level
            // line resumes.
            endBusy(c);
            // The level moved between columns without a change inside either: an edge is drawn
            // where the new level starts.
            if (havePrevious && previous != s.first) {
                endRun(c);
                edgeLines.emplace_back(x, yOf(previous), x, yOf(s.first));
            }
            // A steady run also breaks when the level differs with no edge drawn, e.g. after a
            // busy run.
            if (runStart >= 0 && runLevel != s.first) endRun(c);
            if (runStart < 0) {
                runStart = c;
                runLevel = s.first;
            }
            previous = s.last;
            havePrevious = true;
        }
        // Closes whatever run reaches the right edge.
        endRun(width);
        rowLines.emplace_back(area.left(), y0 + style.rowHeight - 1, area.right(), y0 + style.rowHeight - 1);
    }
    // Everything of one colour is drawn in one call. The order puts busy blocks over level lines,
    // and Z lines and unknown bands over both.
    painter.setPen(kGrid);
    painter.drawLines(rowLines.data(), static_cast<int>(rowLines.size()));
    painter.setPen(QPen(kHigh, 1));
    painter.drawLines(levelLines.data(), static_cast<int>(levelLines.size()));
    painter.drawLines(edgeLines.data(), static_cast<int>(edgeLines.size()));
    for (const QRect &r : busy) painter.fillRect(r, kBusy);
    painter.setPen(QPen(kZ, 1));
    painter.drawLines(zLines.data(), static_cast<int>(zLines.size()));
    for (const QRect &r : unknown) painter.fillRect(r, kUnknown);

    // Names, and each value at the cursor.
    const bool cursorShown = any && cursor >= start && cursor < start + span;
    const std::uint64_t atCursor = cursorShown ? rec.CaptureAtOrBefore(cursor) : 0;
    // Blanks the name column, except its last 4 pixels, over the row lines that run across it.
    painter.fillRect(QRect(area.left(), area.top(), style.nameWidth - 4, area.height()), kBackground);
    painter.setPen(kText);
    for (size_t row = 0; row < signals.size(); ++row) {
        const int y0 = top + static_cast<int>(row) * style.rowHeight;
        if (y0 > area.bottom()) break;
        const TRecordedSignal &sig = rec.Signal(signals[row]);
        QString label = QString::fromStdString(sig.chip + " " + sig.name);
        // No value is shown for a cursor before the oldest kept capture.
        if (cursorShown && cursor >= rec.Time(rec.Begin()))
            label +=
                QStringLiteral(" = ") + QString::fromLatin1(levelText(rec.Level(signals[row], atCursor)).data(), 1);
        painter.drawText(QRect(area.left() + 4, y0, style.nameWidth - 10, style.rowHeight),
                         Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(label, Qt::ElideMiddle, style.nameWidth - 10));
    }
    if (cursorShown) {
        const int x = xOf(cursor);
        painter.setPen(QPen(kCursor, 1));
        painter.drawLine(x, area.top(), x, area.bottom());
        // The cursor time replaces the axis corner above the names.
        painter.fillRect(QRect(area.left(), area.top(), style.nameWidth - 4, style.axisHeight - 2), kBackground);
        painter.drawText(
            QRect(area.left() + 4, area.top(), style.nameWidth - 8, style.axisHeight - 2),
            Qt::AlignVCenter | Qt::AlignLeft,
            QStringLiteral("t = ") +
                timeText(cursor - origin, std::max<std::int64_t>(1, static_cast<std::int64_t>(nsPerPixel))));
    }
}

WaveformView::WaveformView(QWidget *parent) : QWidget(parent) {
    // Strong focus lets clicks and tabbing give the view the keys handled in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, which is all the drag
    // needs.
    setMouseTracking(false);
    // paintEvent fills the whole rect in both branches, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize WaveformView::sizeHint() const {
    // Height for the axis and at least two rows, so an empty view keeps some height.
    return {800, style_.axisHeight + style_.rowHeight * std::max<int>(2, static_cast<int>(signals_.size()))};
}

void WaveformView::SetRecording(const TRecording *recording, std::vector<int> signals) {
    const bool sameRecording = recording == recording_;
    if (!sameRecording || signals != signals_) {
        // Indexes of signals still drawn are kept; a new one reads the recording once.
        std::vector<std::unique_ptr<TChangeIndex>> indexes;
        for (const int s : signals) {
            // A reused index is moved out, leaving null, hence the null check. A signal listed
            // twice gets a fresh index the second time.
            auto kept =
                std::find_if(indexes_.begin(), indexes_.end(), [&](const auto &i) { return i && i->Signal() == s; });
            if (sameRecording && kept != indexes_.end())
                indexes.push_back(std::move(*kept));
            else
                indexes.push_back(recording ? std::make_unique<TChangeIndex>(*recording, s) : nullptr);
        }
        indexes_ = std::move(indexes);
    }
    recording_ = recording;
    signals_ = std::move(signals);
    // A different recording resumes following its newest captures.
    if (!sameRecording) follow_ = true;
    updateGeometry();
    Refresh();
}

// first and last are 0 with no or an empty recording.
std::int64_t WaveformView::first() const {
    return recording_ && !recording_->Empty() ? recording_->Time(recording_->Begin()) : 0;
}
std::int64_t WaveformView::last() const {
    return recording_ && !recording_->Empty() ? recording_->Time(recording_->End() - 1) : 0;
}

int WaveformView::traceWidth() const {
    return std::max(1, width() - style_.nameWidth);
}

std::int64_t WaveformView::timeAt(int x) const {
    // View offsets are relative to the trace area, so the name column is taken off x first.
    return std::llround(view_.At(x - style_.nameWidth, traceWidth()));
}

void WaveformView::clampView() {
    // At least 1 ns per pixel column, at most a day in view; never far beyond the recorded time.
    view_.Span = std::clamp<double>(view_.Span, traceWidth(), kMaxSpan);
    // The view may reach 5% of its span beyond either end of the recording.
    const double margin = view_.Span / 20;
    view_.KeepWithin(static_cast<double>(first()) - margin, static_cast<double>(last()) + margin);
}

void WaveformView::Refresh() {
    // A recording cleared or started again: the old view and cursor mean nothing in it.
    const std::uint64_t end = recording_ ? recording_->End() : 0;
    // End falling below what was seen means the recording was cleared. A first time that moved
    // while Dropped() is 0 is also taken as a fresh start.
    if (end < seenEnd_ ||
        (recording_ && !recording_->Empty() && first() != seenFirst_ && seenEnd_ > 0 && recording_->Dropped() == 0)) {
        follow_ = true;
        cursor_ = -1;
        view_.Span = std::max<double>(view_.Span, traceWidth());
    }
    seenEnd_ = end;
    // Kept to detect the next restart.
    seenFirst_ = first();
    if (follow_ && recording_ && !recording_->Empty()) {
        const auto recorded = static_cast<double>(last() - first());
        if (recorded < view_.Span) {
            view_.Start = static_cast<double>(first());  // everything fits: keep it all in view from the left
        } else {
            // Keeps the newest capture 1/50 of the span from the right edge. With span 1000 and
            // last 5000, the view starts at 4020 and ends at 5020.
            view_.Start = static_cast<double>(last()) - view_.Span + view_.Span / 50;
        }
    }
    update();
}

void WaveformView::ZoomToFit() {
    // The recorded time plus 5%, never below traceWidth. For example, 2000 ns recorded gives a
    // span of 2100.
    view_.Span = static_cast<double>(std::max<std::int64_t>(last() - first() + (last() - first()) / 20, traceWidth()));
    view_.Start = static_cast<double>(first());
    follow_ = true;
    update();
}

void WaveformView::Zoom(double factor, int x) {
    view_.ZoomAround(x - style_.nameWidth, traceWidth(), factor, traceWidth(), kMaxSpan);
    // A manual zoom stops Refresh from moving the view.
    follow_ = false;
    clampView();
    update();
}

void WaveformView::Pan(int pixels) {
    view_.PanBy(pixels, traceWidth());
    clampView();
    // Following resumes once the view reaches the newest capture.
    follow_ = view_.Start + view_.Span >= static_cast<double>(last());
    update();
}

void WaveformView::SetCursorTime(std::int64_t nanoseconds) {
    cursor_ = nanoseconds;
    update();
    Q_EMIT CursorMoved();
}

void WaveformView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    if (!recording_) {
        painter.fillRect(rect(), kBackground);
        return;
    }
    std::vector<const TChangeIndex *> indexes;
    for (const auto &index : indexes_) {
        // Each index takes in captures added since the last paint before drawing.
        index->Update();
        indexes.push_back(index.get());
    }
    paintWaveform(painter, rect(), *recording_, signals_, indexes, ViewStart(), ViewSpan(), cursor_, style_);
}

void WaveformView::wheelEvent(QWheelEvent *event) {
    // 120 units per notch; smaller deltas, as some touchpads send, are dropped by the integer
    // division.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return;
    const int x = static_cast<int>(event->position().x());
    if (event->modifiers() & Qt::ShiftModifier)
        Pan(-steps * traceWidth() / 8);
    else
        Zoom(std::pow(0.8, steps), x);
    event->accept();
}

void WaveformView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) return;
    dragging_ = true;
    dragged_ = false;
    dragX_ = static_cast<int>(event->position().x());
}

void WaveformView::mouseMoveEvent(QMouseEvent *event) {
    if (!dragging_) return;
    const int x = static_cast<int>(event->position().x());
    // Movement under 4 pixels keeps the press a click, so the cursor can still be placed on
    // release.
    if (!dragged_ && std::abs(x - dragX_) < 4) return;
    dragged_ = true;
    // Pans by the movement since the last event, so the trace follows the mouse.
    Pan(dragX_ - x);
    dragX_ = x;
}

void WaveformView::mouseReleaseEvent(QMouseEvent *event) {
    if (!dragging_) return;
    dragging_ = false;
    const int x = static_cast<int>(event->position().x());
    // A click without a drag, over the traces, places the cursor; clicks on the names are ignored.
    if (!dragged_ && x >= style_.nameWidth) SetCursorTime(timeAt(x));
}

void WaveformView::keyPressEvent(QKeyEvent *event) {
    // Zoom keys act around the middle of the trace area.
    const int mid = style_.nameWidth + traceWidth() / 2;
    switch (event->key()) {
        case Qt::Key_Plus:
            Zoom(0.5, mid);
            break;
        case Qt::Key_Minus:
            Zoom(2.0, mid);
            break;
        case Qt::Key_Left:
            Pan(-traceWidth() / 8);
            break;
        case Qt::Key_Right:
            Pan(traceWidth() / 8);
            break;
        case Qt::Key_0:
            ZoomToFit();
            break;
        default:
            QWidget::keyPressEvent(event);
    }
}

}  // namespace vantrel
