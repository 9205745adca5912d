// SPDX-License-Identifier: GPL-3.0-or-later
// The program's speed: shifting a 100-pin TQFP chip and the ball-grid demo chip through the
// simulated adapter with the pin tree and the package picture refreshed after every pass (the grid
// also zoomed in), the continuous shift's loop with and without a clock on the board, and start-up
// to the shown window.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <memory>
#include <string>

#include "error_application.h"
#include "link/libusb_binding.h"
#include "main_window.h"
#include "paint_box.h"
#include "pin_drive_menu.h"
#include "scan_chain_panel.h"
#include "shift_controller.h"
#include "vantrel_usbsim.h"

namespace {

using namespace vantrel;

constexpr const char *kChain = "chip U4 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt100q.bsd";
constexpr const char *kGridChain = "chip U5 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt64b.bsd";

// The window at its default size with the first chip of its panel shown in the package, under the
// instruction.
TfScanChain &showFirstChip(TfMain &main, const char *package, const char *instruction) {
    main.resize(1100, 760);
    main.show();
    TfScanChain &panel = *main.Panels().first();
    main.tvMain->setCurrentItem(panel.node()->child(0));
    panel.ui().cbPinout->setCurrentIndex(panel.ui().cbPinout->findText(QString::fromLatin1(package)));
    panel.cbPinoutChange();
    panel.ui().cbInstruction->setCurrentIndex(panel.ui().cbInstruction->findText(QString::fromLatin1(instruction)));
    panel.cbInstructionChange();
    return panel;
}

// Single shifts one after the other, as the single-shift button runs them: shift, refresh tree and
// picture where something changed, then the events (the paint, when the picture asked for one). The
// continuous shift leaves refreshing to its display timer (continuousLoop below). Zoom 1 shows the
// whole package; a larger zoom draws the picture into a larger rectangle. With toggledPin set, that
// input of the chip changes at every cycle, so one tree row and the picture change each time.
void continuousShift(benchmark::State &state, const char *chain, const char *chip, const char *package, double zoom,
                     const char *toggledPin = nullptr) {
    vsim_reset();
    vsim_add_adapter(VSIM_FIRMWARE_JTAG, chain);
    QTemporaryDir config;
    TfMain main(MainPaths{config.path(), {}, {}, {}});
    TfScanChain &panel = showFirstChip(main, package, "EXTEST");
    if (zoom > 1)
        panel.ui().pbPins->ZoomAt(QPointF(panel.ui().pbPins->width() / 2.0, panel.ui().pbPins->height() / 2.0), zoom);
    QCoreApplication::processEvents();
    int level = 0;
    for (auto _ : state) {
        if (toggledPin) {
            vsim_drive_pin(chip, toggledPin, level);
            level = 1 - level;
        }
        panel.acSingleShiftExecute();
        QCoreApplication::processEvents();
    }
    state.counters["cycles/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ContinuousShiftTQFP100(benchmark::State &state) {
    continuousShift(state, kChain, "U4", "TQFP100", 1);
}
BENCHMARK(BM_ContinuousShiftTQFP100)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ContinuousShiftTQFP100Toggling(benchmark::State &state) {
    continuousShift(state, kChain, "U4", "TQFP100", 1, "DIN(0)");
}
BENCHMARK(BM_ContinuousShiftTQFP100Toggling)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ContinuousShiftBGA64(benchmark::State &state) {
    continuousShift(state, kGridChain, "U5", "BGA64", static_cast<double>(state.range(0)));
}
BENCHMARK(BM_ContinuousShiftBGA64)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The continuous shift as its button runs it: the loop inside the click, every pass recorded, tree
// and picture shown at display rate. The chip is in SAMPLE; each cycle of the loop is an iteration
// (the loop asks the benchmark after every cycle whether to go on). With a clock on the board (the
// chip's CLK input toggling at every capture), a tree row and the picture change at every pass; the
// shift rate should hardly notice.
void continuousLoop(benchmark::State &state, bool clockToggling) {
    vsim_reset();
    const std::string chain = std::string(kChain) + (clockToggling ? "; toggle U4.CLK every=1" : "");
    if (vsim_add_adapter(VSIM_FIRMWARE_JTAG, chain.c_str()) != 0) {
        state.SkipWithError(vsim_last_error());
        return;
    }
    QTemporaryDir config;
    TfMain main(MainPaths{config.path(), {}, {}, {}});
    TfScanChain &panel = showFirstChip(main, "TQFP100", "SAMPLE");
    QCoreApplication::processEvents();
    bool done = false;
    const auto connection = QObject::connect(&panel.shifter(), &ShiftController::cycleDone, &panel, [&] {
        if (done || state.KeepRunning()) return;
        done = true;
        panel.StopShifting();
    });
    panel.ui().sbContinousShift->click();
    QObject::disconnect(connection);
    state.counters["cycles/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ContinuousLoopSampleSteady(benchmark::State &state) {
    continuousLoop(state, false);
}
BENCHMARK(BM_ContinuousLoopSampleSteady)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

void BM_ContinuousLoopSampleClockToggling(benchmark::State &state) {
    continuousLoop(state, true);
}
BENCHMARK(BM_ContinuousLoopSampleClockToggling)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

// Start-up to the shown, usable window: settings, first adapter scan of the demo board, the info
// dialog (its clock is measured on a thread of its own and shown when ready). Closing the window,
// which waits for that measurement, is not part of the start-up.
void BM_StartupToShownWindow(benchmark::State &state) {
    for (auto _ : state) {
        vsim_reset();
        vsim_load_default();
        QTemporaryDir config;
        auto main = std::make_unique<TfMain>(MainPaths{config.path(), {}, {}, {}});
        main->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        main.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv(vantrel::libusbOverrideVariable, VANTREL_USBSIM_LIB, 1);
    vantrel::LoadDLL();
    vantrel::TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vantrel::UnloadDLL();
    return 0;
}
