// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the recording features in demo mode into PNG files for the documentation:
// recording_screenshot <output folder> writes waveform.png (watched clock and counter of U4, zoomed in,
// cursor set) and snapshot-compare.png (a driven pin of U1 changed since the snapshot, marked in tree,
// picture and the differences dialog).
#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTreeWidgetItemIterator>
#include <cstdio>

#include "demo_screenshot.h"
#include "main_window.h"
#include "model/jtag_pins.h"
#include "panel_recording.h"
#include "record/snapshot.h"
#include "scan_chain_panel.h"
#include "snapshot_dialog.h"
#include "waveform_dock.h"

namespace {

using namespace vantrel;

TJTAGPin *pinOf(TfScanChain &panel, const char *label, QTreeWidgetItem **item = nullptr) {
    const QString prefix = QString::fromLatin1(label) + QStringLiteral(" [");
    for (QTreeWidgetItemIterator it(panel.ui().tvPins); *it; ++it)
        if ((*it)->text(0).startsWith(prefix)) {
            if (item) *item = *it;
            return nodePin(*it);
        }
    return nullptr;
}

// The waveform of the watched clock and counter of U4, then the comparison with a snapshot.
int renderRecording(TfMain &main, TfScanChain &panel, const QDir &out) {
    auto *dock = main.findChild<WaveformDock *>();
    if (!dock) {
        std::fprintf(stderr, "no waveform dock\n");
        return 1;
    }
    int result = 0;
    chooseInPanel(main, panel, 3, QStringLiteral("TQFP100"), QStringLiteral("SAMPLE"));
    dock->Update();
    PanelRecording *recording = dock->Current();
    for (const char *label : {"CLK", "DIN0", "DIN1", "DIN2", "DIN3", "PA0"})
        recording->SetWatched(pinOf(panel, label), true);
    QTreeWidgetItem *clk = nullptr;
    pinOf(panel, "CLK", &clk);
    panel.ui().tvPins->setCurrentItem(clk);
    for (int i = 0; i < 400; ++i) {
        panel.acSingleShiftExecute();
        if (i % 50 == 0) QCoreApplication::processEvents();
    }
    dock->Update();
    WaveformView *view = dock->View();
    QCoreApplication::processEvents();
    view->ZoomToFit();
    view->Zoom(0.12, 150 + (view->width() - 150) * 3 / 4);
    const TRecording &rec = recording->Recording();
    view->SetCursorTime(rec.Time(rec.CaptureAtOrBefore(view->ViewStart() + view->ViewSpan() / 3)));
    QCoreApplication::processEvents();
    if (!main.grab().save(out.filePath(QStringLiteral("waveform.png")))) result = 1;

    // A snapshot with U1 driving port B, then one pin of it changed.
    QTemporaryDir files;
    const QString golden = files.filePath(QStringLiteral("golden.json"));
    chooseInPanel(main, panel, 0, QStringLiteral("DIP40"), QStringLiteral("EXTEST"));
    for (const char *label : {"PB0", "PB3", "PB5"}) pinOf(panel, label)->SetState(JSON);
    panel.acSingleShiftExecute();
    dock->SaveSnapshot(golden);
    TSnapshot snapshot = loadSnapshot(golden.toStdString());
    for (auto &pin : snapshot.chips[3].pins) pin.dontCare = pin.port == "CLK" || pin.port.rfind("DIN(", 0) == 0;
    saveSnapshot(golden.toStdString(), snapshot);
    pinOf(panel, "PB3")->SetState(JSOFF);
    panel.acSingleShiftExecute();
    dock->CompareSnapshot(golden, false);
    QCoreApplication::processEvents();
    QImage shot = main.grab().toImage();
    TfSnapshotDifferences dialog(TSnapshotComparison{recording->Differences(), {}, 0}, golden, &main);
    dialog.show();
    QCoreApplication::processEvents();
    {
        QPainter painter(&shot);
        // Over the waveform dock's right half, clear of the tree and the picture.
        const QImage picture = dialog.grab().toImage();
        painter.drawImage(shot.width() - picture.width() - 12, shot.height() - picture.height() - 12, picture);
    }
    if (!shot.save(out.filePath(QStringLiteral("snapshot-compare.png")))) result = 1;
    return result;
}

}  // namespace

int main(int argc, char **argv) {
    return runDemoScreenshots(argc, argv, "recording_screenshot", QSize(1100, 900), renderRecording);
}
