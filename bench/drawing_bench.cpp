// Package drawing speed: a 256-pin TQFP into a full-HD image, and hit testing on it.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <memory>
#include <string>

#include "drawing/drawable_ic_pinout.h"
#include "qt_canvas.h"

namespace {

using namespace vantrel;

void ensureGuiApp() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "drawing_bench";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);  // lives until the process ends
}

std::unique_ptr<TDrawableICPinout> tqfp256() {
    auto pinout = std::make_unique<TDrawableICPinout>("TQFP256");
    for (int i = 1; i <= 256; ++i) {
        std::string name = "P";
        name.append(1, static_cast<char>('A' + i % 12)).append(std::to_string(i % 8));
        auto pin = std::make_unique<TDrawableICPin>(i, name);
        pin->FState = static_cast<TDrawableICPinState>(i % 4);
        pinout->Add(std::move(pin));
    }
    return pinout;
}

// One redraw as the panel does it: a canvas over its off-screen image, the whole picture drawn.
void BM_DrawTqfp256FullHD(benchmark::State &state) {
    ensureGuiApp();
    auto pinout = tqfp256();
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        QtCanvas canvas(image);
        pinout->Draw(canvas, TRect{0, 0, 1920, 1080});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawTqfp256FullHD)->Unit(benchmark::kMillisecond);

// A hit on the last pin in list order and a miss: both scan the whole list.
void BM_GetPinAtTqfp256(benchmark::State &state) {
    ensureGuiApp();
    auto pinout = tqfp256();
    QImage image(1920, 1080, QImage::Format_RGB32);
    {
        QtCanvas canvas(image);
        pinout->Draw(canvas, TRect{0, 0, 1920, 1080});
    }
    const TRect last = pinout->Get(255)->FRect;
    const int hitX = (last.Left + last.Right) / 2, hitY = (last.Top + last.Bottom) / 2;
    const bool miss = state.range(0) == 0;
    for (auto _ : state) {
        const TDrawableICPin *pin = miss ? pinout->GetPinAt(960, 540) : pinout->GetPinAt(hitX, hitY);
        benchmark::DoNotOptimize(pin);
    }
    if (!miss && pinout->GetPinAt(hitX, hitY) != pinout->Get(255)) state.SkipWithError("hit test found the wrong pin");
}
BENCHMARK(BM_GetPinAtTqfp256)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace
