// The program's speed: continuous shifting of a 100-pin TQFP chip and of the ball-grid demo chip
// through the simulated adapter with the pin tree and the package picture refreshed every cycle
// (the grid also zoomed in), and start-up to the shown window.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdlib>

#include "error_application.h"
#include "link/libusb_binding.h"
#include "main_window.h"
#include "paint_box.h"
#include "scan_chain_panel.h"
#include "vantrel_usbsim.h"

namespace {

using namespace vantrel;

constexpr const char *kChain = "chip U4 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt100q.bsd";
constexpr const char *kGridChain = "chip U5 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt64b.bsd";

// One shift cycle of the continuous shift: shift, refresh tree and picture, paint, run the events.
// Zoom 1 shows the whole package; a larger zoom draws the picture into a larger rectangle.
void continuousShift(benchmark::State &state, const char *chain, const char *package, double zoom) {
    vsim_reset();
    vsim_add_adapter(VSIM_FIRMWARE_JTAG, chain);
    QTemporaryDir config;
    TfMain main(TMainPaths{config.path(), {}});
    main.resize(1100, 760);
    main.show();
    TfScanChain &panel = *main.Panels().first();
    main.tvMain->setCurrentItem(panel.Node->child(0));
    panel.cbPinout->setCurrentIndex(panel.cbPinout->findText(QString::fromLatin1(package)));
    panel.cbPinoutChange();
    panel.cbInstruction->setCurrentIndex(panel.cbInstruction->findText(QStringLiteral("EXTEST")));
    panel.cbInstructionChange();
    if (zoom > 1) panel.pbPins->ZoomAt(QPointF(panel.pbPins->width() / 2.0, panel.pbPins->height() / 2.0), zoom);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        panel.acSingleShiftExecute();
        panel.pbPins->repaint();
        QCoreApplication::processEvents();
    }
    state.counters["cycles/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_ContinuousShiftTQFP100(benchmark::State &state) {
    continuousShift(state, kChain, "TQFP100", 1);
}
BENCHMARK(BM_ContinuousShiftTQFP100)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ContinuousShiftBGA64(benchmark::State &state) {
    continuousShift(state, kGridChain, "BGA64", static_cast<double>(state.range(0)));
}
BENCHMARK(BM_ContinuousShiftBGA64)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Start-up: settings, first adapter scan of the demo board, info dialog (with its clock measurement).
void BM_StartupToShownWindow(benchmark::State &state) {
    for (auto _ : state) {
        vsim_reset();
        vsim_load_default();
        QTemporaryDir config;
        TfMain main(TMainPaths{config.path(), {}});
        main.show();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_StartupToShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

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
