// SPDX-License-Identifier: GPL-3.0-or-later
// Playing SVF files through an FTDI probe as `vantrelscan svf` does: libftdi1 on the libusb-1.0
// stand-in, which counts the TCK clocks. Target: the host's time (reading, interpreting, encoding,
// the transfers and the simulated chips together) at most 10 % of the time the file's clocks take
// at 10 MHz; counted as wall time (host_share), as this thread's CPU time (cpu_share: a machine busy
// with other work inflates it less) and as CPU time outside the probe (player_share: without the
// encoding, the transfers and the simulated hardware). Two files: one `sample --svf` writes (every pass's TDO compared,
// so every scan waits for its answer), and one of long scans with TDI only, as a file that loads a memory streams.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "big_chip.h"
#include "probe/ftdi/ftdi_discovery.h"
#include "svf/svf_chain_recording.h"
#include "svf/svf_file.h"
#include "text/text_utils.h"
#include "vantrel_usb1sim.h"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {

constexpr double targetTck = 10e6;

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The probe with the CPU time spent inside it counted: the MPSSE encoding, libftdi1 and the
// stand-in, whose simulated chips and board do what real hardware does off the host.
class TimedProbe : public ScanBackend {
public:
    explicit TimedProbe(ScanBackend &probe) : probe_(&probe) {}
    void open() override { probe_->open(); }
    void close() override { probe_->close(); }
    ProbeCapabilities capabilities() const override { return probe_->capabilities(); }
    void execute(std::span<const ScanOp> ops) override {
        const double start = threadCpuSeconds();
        probe_->execute(ops);
        seconds += threadCpuSeconds() - start;
    }
    std::uint32_t setTckFrequency(std::uint32_t hz) override { return probe_->setTckFrequency(hz); }
    std::uint32_t tckFrequency() const override { return probe_->tckFrequency(); }
    double seconds = 0;

private:
    ScanBackend *probe_;
};
constexpr int cells = 2000;

// Two chips of 2000 cells on an FT2232H.
class Board {
public:
    explicit Board(benchmark::State &state) {
        dir_ = fs::temp_directory_path() / ("vantrel_svf_play_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ofstream(dir_ / "big.bsd") << test::bigChipBsdl(cells);
        if (usb1sim_load_scenario_text("ftdi chip=ft2232h serial=P1\nchip U1 bsdl=big.bsd\nchip U2 bsdl=big.bsd\n",
                                       dir_.string().c_str()) != 0) {
            state.SkipWithError(usb1sim_last_error());
            return;
        }
        const auto entries = discoverFtdiProbes(loadLayouts({fs::path(VANTREL_SOURCE_DATA_DIR) / "probes"}));
        if (entries.size() != 1) {
            state.SkipWithError("probe not found");
            return;
        }
        entry_ = entries[0];
        ready_ = true;
    }
    ~Board() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    bool ready() const { return ready_; }
    const fs::path &dir() const { return dir_; }
    std::unique_ptr<ScanBackend> probe() const { return entry_.makeProbe(); }

private:
    fs::path dir_;
    FtdiProbeEntry entry_;
    bool ready_ = false;
};

// `passes` SAMPLE passes of both chips as `vantrelscan sample --svf` records them.
bool recordSampling(const Board &board, const fs::path &file, int passes) {
    TScanChain chain(board.probe(), board.dir());
    chain.SetLibrary({board.dir()}, {});
    chain.Probe().open();
    if (!chain.Enumerate() || chain.Count() != 2) return false;
    SvfChainRecording recording(chain, file, "svf_play_bench");
    for (int i = 0; i < 2; ++i) {
        TJTAGDevice &device = *chain.GetDevices(i);
        device.FPins->SetPinout(trimmedCopy(device.FDefaultPinout));
        device.SetInstruction("SAMPLE");
    }
    chain.ShiftDataPathRepeated(passes, nullptr);
    recording.commit();
    return true;
}

// Scans of `bits` with TDI only, into both chips' boundary registers under SAMPLE (PRELOAD).
void writeStream(const fs::path &file, int scans, std::int64_t bits) {
    std::ofstream out(file, std::ios::binary);
    std::mt19937 rng(3);
    static constexpr char hex[] = "0123456789ABCDEF";
    out << "STATE RESET;\nSIR 8 TDI (22);\n";
    for (int s = 0; s < scans; ++s) {
        out << "SDR " << bits << " TDI (";
        for (std::int64_t d = 0; d < bits / 4; ++d) {
            out << hex[rng() & 15u];
            if (d % 64 == 63) out << '\n';
        }
        out << ");\n";
    }
}

void play(benchmark::State &state, const Board &board, const fs::path &file) {
    std::unique_ptr<ScanBackend> probe = board.probe();
    probe->open();
    probe->setTckFrequency(static_cast<std::uint32_t>(targetTck));
    TimedProbe timed(*probe);
    ScanQueue queue(timed);
    SvfPlayOptions options;
    options.wait = false;
    usb1sim_reset_counters(USB1SIM_ANY);
    double host = 0, cpu = 0;
    SvfSummary summary;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = threadCpuSeconds();
        summary = playSvfFile(file, queue, options);
        cpu += threadCpuSeconds() - startCpu;
        host += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!summary.passed) {
            state.SkipWithError(svfMismatchText(file.string(), summary.mismatch).c_str());
            break;
        }
    }
    probe->close();
    usb1sim_counters c{};
    usb1sim_get_counters(0, &c);
    const double plays = static_cast<double>(state.iterations());
    const double tckSeconds = static_cast<double>(c.tck) / plays / targetTck;
    state.counters["scans"] = static_cast<double>(summary.scans);
    state.counters["compared"] = static_cast<double>(summary.compared);
    state.counters["tck"] = static_cast<double>(c.tck) / plays;
    state.counters["tck_ms_at_10MHz"] = tckSeconds * 1e3;
    state.counters["host_ms"] = host / plays * 1e3;
    state.counters["host_share"] = host / plays / tckSeconds;  // target: at most 0.10
    // The same in CPU time, which a machine busy with other work inflates less than the clock.
    state.counters["cpu_ms"] = cpu / plays * 1e3;
    state.counters["cpu_share"] = cpu / plays / tckSeconds;
    // Outside the probe: reading and checking the file, interpreting, queueing and comparing.
    state.counters["player_cpu_ms"] = (cpu - timed.seconds) / plays * 1e3;
    state.counters["player_share"] = (cpu - timed.seconds) / plays / tckSeconds;
    state.counters["round_trips"] = static_cast<double>(c.round_trips) / plays;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}

void BM_SvfPlayExportedSampling(benchmark::State &state) {
    Board board(state);
    if (!board.ready()) return;
    const fs::path file = board.dir() / "sampling.svf";
    if (!recordSampling(board, file, static_cast<int>(state.range(0)))) {
        state.SkipWithError("chain not read");
        return;
    }
    play(state, board, file);
}
BENCHMARK(BM_SvfPlayExportedSampling)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_SvfPlayTdiStream(benchmark::State &state) {
    Board board(state);
    if (!board.ready()) return;
    const fs::path file = board.dir() / "stream.svf";
    writeStream(file, 64, state.range(0));
    play(state, board, file);
}
BENCHMARK(BM_SvfPlayTdiStream)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace
