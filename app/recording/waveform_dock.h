// SPDX-License-Identifier: GPL-3.0-or-later
// The dock below the panels: the waveform of the watched pins of the panel on show, saving the
// recording as a value change dump, saving and comparing snapshots of the chain, and the chain
// saved as an SVF file.
#pragma once

#include <QDockWidget>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "panel_recording.h"
#include "waveform_view.h"

namespace vantrel {

class TfScanChain;

class WaveformDock : public QDockWidget {
    Q_OBJECT
public:
    // `panels` lists the scan-chain panels of the window; the dock follows the one on show.
    explicit WaveformDock(std::function<QList<TfScanChain *>()> panels, QWidget *parent = nullptr);

    WaveformView *View() const { return view_; }
    // The recording of the panel on show, or null (attaches one to every panel it sees).
    PanelRecording *Current();

    QToolButton *btSaveRecording;
    QToolButton *btClear;
    QToolButton *btFit;
    QToolButton *btSaveSnapshot;
    QToolButton *btCompareSnapshot;
    QToolButton *btSaveSvf;
    QLabel *lStatus;

public Q_SLOTS:
    // Follows the panel on show and draws what is new (a timer calls it while anything records).
    void Update();
    // Writes the recording (watched pins, all pins when none are watched) to `file`; false and a
    // message in the status line when it cannot be written (the recording stays).
    bool SaveRecording(const QString &file);
    // Writes a snapshot of the board, a stopped chain shifted once first; false when that shift
    // failed (the panel says why) or the file cannot be written (the status line says so).
    bool SaveSnapshot(const QString &file);
    // Compares the live chain with the file, marks the differences, and shows them in a dialog
    // (when `showDialog`). Returns the number of differences, -1 when nothing could be compared.
    int CompareSnapshot(const QString &file, bool showDialog = true);
    // Writes the panel's chain as an SVF file that sets it up and checks it as it is now: the window
    // sends Test-Logic-Reset, every chip's instruction again (preloaded as ever) and two passes, and
    // the file holds exactly that, with the TDO read. False, with the status line saying why, while
    // the continuous shift runs or when the file cannot be written or the probe failed.
    bool SaveSvf(const QString &file);

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void askSaveRecording();
    void askSaveSnapshot();
    void askCompareSnapshot();
    void askSaveSvf();
    bool freshCapture(PanelRecording *recording);
    // Runs a button's work; what it throws is noted in the dock's status and shown.
    void guarded(const std::function<void()> &work);
    void showStatus(const QString &text, bool error);
    void growToTraces();

    std::function<QList<TfScanChain *>()> panels_;
    WaveformView *view_;
    QPointer<PanelRecording> shown_;
    QTimer timer_;
    std::uint64_t shownEnd_ = ~std::uint64_t{0};
    int shownWatch_ = -1;
    QString message_;
};

}  // namespace vantrel
