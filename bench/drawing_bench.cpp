// SPDX-License-Identifier: GPL-3.0-or-later
// Package drawing speed: a 256-pin TQFP and a 1,760-ball BGA into a full-HD image, hit testing on
// them, and zoomed and panned redraws of the BGA as the package view makes them.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bsdl/bsdl_file.h"
#include "drawing/drawable_ic_pinout.h"
#include "drawing/package_model.h"
#include "model/jtag_device.h"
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

// Draws the pin-out once into a 1920x1080 picture, which gives every pin its place for hit tests.
void drawOnceFullHD(TDrawableICPinout &pinout) {
    QImage image(1920, 1080, QImage::Format_RGB32);
    QtCanvas canvas(image);
    pinout.Draw(canvas, TRect{0, 0, 1920, 1080});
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
    drawOnceFullHD(*pinout);  // places the pins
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

// JEDEC row names: A..Y without I, O, Q, S, X, Z, then AA..AY, BA..BY the same way.
std::vector<std::string> jedecRows(int count) {
    const std::string letters = "ABCDEFGHJKLMNPRTUVWY";
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(i < 20 ? std::string(1, letters[static_cast<size_t>(i)])
                              : std::string(1, letters[static_cast<size_t>(i / 20 - 1)]) +
                                    letters[static_cast<size_t>(i % 20)]);
    return rows;
}

// 42 x 42 places without the four corners: 1,760 balls, names like a large FPGA's, mixed states.
std::unique_ptr<TDrawableICPinout> bga1760() {
    auto pinout = std::make_unique<TDrawableICPinout>("FBGA1760");
    const std::vector<std::string> rows = jedecRows(42);
    int k = 0;
    for (int r = 0; r < 42; ++r)
        for (int c = 1; c <= 42; ++c) {
            if ((r == 0 || r == 41) && (c == 1 || c == 42)) continue;
            auto pin =
                std::make_unique<TDrawableICPin>(0, "IO_BANK" + std::to_string(k % 12) + "_" + std::to_string(k));
            pin->FDesignator = rows[static_cast<size_t>(r)] + std::to_string(c);
            pin->FState = static_cast<TDrawableICPinState>(k++ % 4);
            pinout->Add(std::move(pin));
        }
    return pinout;
}

// The 1,760-ball FPGA of the vendor corpus, built as the panel builds its picture.
struct CorpusBga {
    std::unique_ptr<TJTAGDevice> device;
    std::unique_ptr<PackageModel> model;  // goes before the device
    TDrawableICPinout *pinout = nullptr;
};

void loadStratix10(CorpusBga &bga) {
    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromFile(VANTREL_CORPUS_DIR "/altera/STRATIX_10_1SG250HNF43.bsdl");
    bga.device = std::make_unique<TJTAGDevice>(std::move(file), 0);
    bga.model = std::make_unique<PackageModel>(*bga.device, "FBGA1760");
    bga.pinout = &bga.model->pinout();
}

void BM_DrawStratix10Fbga1760FullHD(benchmark::State &state) {
    ensureGuiApp();
    CorpusBga bga;
    try {
        loadStratix10(bga);
    } catch (const std::exception &e) {
        state.SkipWithError(e.what());
        return;
    }
    QImage image(1920, 1080, QImage::Format_RGB32);
    QtCanvas::TextCache cache;
    for (auto _ : state) {
        QtCanvas canvas(image, cache);
        bga.pinout->Draw(canvas, TRect{0, 0, 1920, 1080});
        benchmark::ClobberMemory();
    }
    state.counters["balls"] = bga.pinout->Count();
}
BENCHMARK(BM_DrawStratix10Fbga1760FullHD)->Unit(benchmark::kMillisecond);

void BM_DrawBga1760FullHD(benchmark::State &state) {
    ensureGuiApp();
    auto pinout = bga1760();
    QImage image(1920, 1080, QImage::Format_RGB32);
    QtCanvas::TextCache cache;
    for (auto _ : state) {
        QtCanvas canvas(image, cache);
        pinout->Draw(canvas, TRect{0, 0, 1920, 1080});
        benchmark::ClobberMemory();
    }
    if (pinout->Count() != 1760 || pinout->Layout().Layout != TPackageLayout::GridArray)
        state.SkipWithError("not a 1,760-ball grid");
}
BENCHMARK(BM_DrawBga1760FullHD)->Unit(benchmark::kMillisecond);

// Hit tests at random points over the picture (about half of them on a ball).
void BM_GetPinAtBga1760(benchmark::State &state) {
    ensureGuiApp();
    auto pinout = bga1760();
    drawOnceFullHD(*pinout);  // places the pins
    std::mt19937 random(1760);
    std::vector<std::pair<int, int>> points(4096);
    for (auto &p : points) p = {static_cast<int>(random() % 1920), static_cast<int>(random() % 1080)};
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto &[x, y] = points[i++ % points.size()];
        const TDrawableICPin *pin = pinout->GetPinAt(x, y);
        hits += pin != nullptr;
        benchmark::DoNotOptimize(pin);
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GetPinAtBga1760)->Unit(benchmark::kNanosecond);

// One frame of the package view zoomed in by range(0) and panned a little further each frame,
// labels inside the balls included once they are large enough; the picture outside is clipped.
void BM_ZoomPanBga1760(benchmark::State &state) {
    ensureGuiApp();
    auto pinout = bga1760();
    QImage image(1920, 1080, QImage::Format_RGB32);
    QtCanvas::TextCache cache;
    const int zoom = static_cast<int>(state.range(0));
    const int w = 1920 * zoom, h = 1080 * zoom;
    int frame = 0;
    for (auto _ : state) {
        const int x = -((frame * 37) % (w - 1920 + 1)), y = -((frame * 23) % (h - 1080 + 1));
        ++frame;
        image.fill(Qt::white);
        QtCanvas canvas(image, cache);
        pinout->Draw(canvas, TRect{x, y, x + w, y + h});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ZoomPanBga1760)->Arg(1)->Arg(2)->Arg(4)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond);

// What the display costs per shift cycle with the BGA at the panel's size: every ball changes
// state, the picture is drawn again; the rate is the ceiling the display sets on shifting.
void BM_RefreshBga1760PanelSize(benchmark::State &state) {
    ensureGuiApp();
    auto pinout = bga1760();
    QImage image(900, 560, QImage::Format_RGB32);
    QtCanvas::TextCache cache;
    int cycle = 0;
    for (auto _ : state) {
        ++cycle;
        for (int i = 0; i < pinout->Count(); ++i)
            pinout->Get(i)->FState = static_cast<TDrawableICPinState>((i + cycle) % 4);
        QtCanvas canvas(image, cache);
        pinout->Draw(canvas, TRect{0, 0, 900, 560});
        benchmark::ClobberMemory();
    }
    state.counters["cycles/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RefreshBga1760PanelSize)->Unit(benchmark::kMillisecond);

}  // namespace
