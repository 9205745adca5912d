// SPDX-License-Identifier: GPL-3.0-or-later
// The waveform view: each watched pin as a digital trace over the host's time, like a logic analyser.
// Drawn by pixel column: each column asks the recording for the levels over the captures it covers,
// so a million captures cost no more than a few hundred.
#pragma once

#include <QWidget>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "record/recording.h"
#include "view_window.h"

namespace vantrel {

// Colours and sizes shared by the view and its benchmark.
struct WaveformStyle {
    int nameWidth = 150;  // the column of pin names and cursor values
    int axisHeight = 22;  // the time axis at the top
    int rowHeight = 24;
};

// Draws the traces of `signals` over [start, start + span) nanoseconds into `area` (names and axis
// included), with the cursor at `cursor` (none when negative or outside). `indexes` holds each signal's
// change index, up to date (same order; a missing one makes that trace read every capture).
void paintWaveform(QPainter &painter, const QRect &area, const TRecording &recording, const std::vector<int> &signals,
                   const std::vector<const TChangeIndex *> &indexes, std::int64_t start, std::int64_t span,
                   std::int64_t cursor, const WaveformStyle &style = {});

// "12.5 ms", "3.000 s", "250 µs": a time span as the axis and the cursor show it.
QString timeText(std::int64_t nanoseconds, std::int64_t resolution);

class WaveformView : public QWidget {
    Q_OBJECT
public:
    explicit WaveformView(QWidget *parent = nullptr);

    // The recording shown (not owned; null for none) and the signals drawn, top to bottom.
    void SetRecording(const TRecording *recording, std::vector<int> signals);
    // Called after new captures: a view that shows the newest capture keeps following it.
    void Refresh();
    // The whole recording in the view.
    void ZoomToFit();
    // Zooms by `factor` (< 1 zooms in) around the time at pixel x of the trace area.
    void Zoom(double factor, int x);
    void Pan(int pixels);
    void SetCursorTime(std::int64_t nanoseconds);

    std::int64_t ViewStart() const { return std::llround(view_.Start); }
    std::int64_t ViewSpan() const { return std::llround(view_.Span); }
    std::int64_t CursorTime() const { return cursor_; }
    const std::vector<int> &Signals() const { return signals_; }
    // The time axis and every trace (room for two at the least).
    QSize sizeHint() const override;

Q_SIGNALS:
    void CursorMoved();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int traceWidth() const;
    std::int64_t timeAt(int x) const;
    std::int64_t first() const;
    std::int64_t last() const;
    void clampView();

    const TRecording *recording_ = nullptr;
    std::vector<int> signals_;
    std::vector<std::unique_ptr<TChangeIndex>> indexes_;  // one per signal
    WaveformStyle style_;
    ViewWindow view_{0.0, 1e9};  // the time in view, in nanoseconds
    std::int64_t cursor_ = -1;
    std::uint64_t seenEnd_ = 0;   // End() at the last refresh
    std::int64_t seenFirst_ = 0;  // the oldest capture's time then
    bool follow_ = true;          // the view's right edge stays on the newest capture
    bool dragging_ = false, dragged_ = false;
    int dragX_ = 0;
};

}  // namespace vantrel
