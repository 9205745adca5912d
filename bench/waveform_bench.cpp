// SPDX-License-Identifier: GPL-3.0-or-later
// Redrawing the waveform view: 64 traces of 1,000,000 captures in a full-HD-wide view, at every zoom
// from the whole recording down to a few captures.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "record_fixture.h"
#include "waveform_view.h"

namespace {

using namespace vantrel;

struct Fixture {
    Fixture() {
        recording.Start({chip.get()});
        bench::fillRecording(recording, *chip, 1'000'000);
        for (int s = 0; s < 64; ++s) {
            signals.push_back(s);
            indexes.push_back(std::make_unique<TChangeIndex>(recording, s));
            indexPointers.push_back(indexes.back().get());
        }
    }
    std::unique_ptr<TJTAGDevice> chip = bench::benchChip(64);
    TRecording recording{1'000'000};
    std::vector<int> signals;
    std::vector<std::unique_ptr<TChangeIndex>> indexes;  // what the view keeps for the traces it draws
    std::vector<const TChangeIndex *> indexPointers;
};

// Arg: the captures in view (1,000,000 is the whole recording), centred in the recording.
void BM_WaveformRedraw1MCaptures64Pins(benchmark::State &state) {
    static Fixture f;
    const WaveformStyle style;
    QImage image(1920, style.axisHeight + 64 * style.rowHeight, QImage::Format_ARGB32_Premultiplied);
    const std::uint64_t inView = static_cast<std::uint64_t>(state.range(0));
    const std::uint64_t first = (1'000'000 - inView) / 2;
    const std::int64_t start = f.recording.Time(first);
    const std::int64_t span = f.recording.Time(first + inView - 1) - start + 1;
    const std::int64_t cursor = start + span / 2;
    for (auto _ : state) {
        QPainter painter(&image);
        paintWaveform(painter, image.rect(), f.recording, f.signals, f.indexPointers, start, span, cursor, style);
    }
    state.counters["captures per column"] = static_cast<double>(inView) / (1920 - style.nameWidth);
}
BENCHMARK(BM_WaveformRedraw1MCaptures64Pins)
    ->Arg(1'000'000)
    ->Arg(100'000)
    ->Arg(10'000)
    ->Arg(1'000)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond);

// Watching 64 pins of a full recording: each trace's change index read from the ring once.
void BM_ChangeIndexes1MCaptures64Pins(benchmark::State &state) {
    static Fixture f;
    for (auto _ : state)
        for (int s = 0; s < 64; ++s) {
            TChangeIndex index(f.recording, s);
            benchmark::DoNotOptimize(index.GroupChanges(0));
        }
    state.counters["KB per trace"] = static_cast<double>(f.indexes.front()->MemoryBytes()) / 1e3;
}
BENCHMARK(BM_ChangeIndexes1MCaptures64Pins)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
