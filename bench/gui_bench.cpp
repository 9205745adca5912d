// The program's speed: continuous shifting of a 100-pin TQFP chip through the simulated adapter with
// the pin tree and the package picture refreshed every cycle, and start-up to the shown window.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "error_application.h"
#include "link/libusb_binding.h"
#include "main_window.h"
#include "paint_box.h"
#include "scan_chain_panel.h"
#include "vantrel_usbsim.h"

namespace {

using namespace vantrel;

constexpr const char *kChain = "chip U4 bsdl=" VANTREL_SOURCE_DATA_DIR "/vt100q.bsd";

// The VT100Q under EXTEST in a shown main window, its TQFP100 package chosen.
struct ShiftSetup {
    QTemporaryDir config;
    TfMain main{TMainPaths{config.path(), {}, {}, {}}};
    TfScanChain *panel = nullptr;
    ShiftSetup() {
        main.resize(1100, 760);
        main.show();
        panel = main.Panels().first();
        main.tvMain->setCurrentItem(panel->Node->child(0));
        panel->cbPinout->setCurrentIndex(panel->cbPinout->findText(QStringLiteral("TQFP100")));
        panel->cbPinoutChange();
        panel->cbInstruction->setCurrentIndex(panel->cbInstruction->findText(QStringLiteral("EXTEST")));
        panel->cbInstructionChange();
        QCoreApplication::processEvents();
    }
};

// One cycle of the continuous shift as the panel runs it: shift, refresh tree and picture where
// something changed, then the events (the paint, when the picture asked for one).
void BM_ContinuousShiftTQFP100(benchmark::State &state) {
    vsim_reset();
    vsim_add_adapter(VSIM_FIRMWARE_JTAG, kChain);
    ShiftSetup setup;
    for (auto _ : state) {
        setup.panel->acSingleShiftExecute();
        QCoreApplication::processEvents();
    }
    state.counters["cycles/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ContinuousShiftTQFP100)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same with an input that changes at every cycle: one tree row and the picture change each
// time, so the picture is drawn and painted at every cycle.
void BM_ContinuousShiftTQFP100Toggling(benchmark::State &state) {
    vsim_reset();
    vsim_add_adapter(VSIM_FIRMWARE_JTAG, kChain);
    ShiftSetup setup;
    int level = 0;
    for (auto _ : state) {
        vsim_drive_pin("U4", "DIN(0)", level);
        level = 1 - level;
        setup.panel->acSingleShiftExecute();
        QCoreApplication::processEvents();
    }
    state.counters["cycles/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ContinuousShiftTQFP100Toggling)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Start-up to the shown, usable window: settings, first adapter scan of the demo board, the info
// dialog (its clock is measured on a thread of its own and shown when ready). Closing the window,
// which waits for that measurement, is not part of the start-up.
void BM_StartupToShownWindow(benchmark::State &state) {
    for (auto _ : state) {
        vsim_reset();
        vsim_load_default();
        QTemporaryDir config;
        auto main = std::make_unique<TfMain>(TMainPaths{config.path(), {}, {}, {}});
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
