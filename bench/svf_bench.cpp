// SPDX-License-Identifier: GPL-3.0-or-later
// Reading SVF files: a 200 MB file of long SDR statements (TDI, TDO and MASK of 400,000 bits each,
// split over lines) read and interpreted whole, as the check before a play and --dry-run do.
// Target: at least 100 MB/s.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "svf/svf_file.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t targetBytes = std::size_t{200} * 1000 * 1000;

std::string hexLines(std::mt19937 &rng, std::size_t digits) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(digits + digits / 100 + 2);
    for (std::size_t k = 0; k < digits; ++k) {
        text += hex[rng() & 15u];
        if (k % 100 == 99) text += '\n';
    }
    return text;
}

// Written once per run of the program, into the temporary folder.
const fs::path &bigFile() {
    static const fs::path path = [] {
        const fs::path p = fs::temp_directory_path() / "vantrel_svf_bench_200mb.svf";
        std::error_code ec;
        if (fs::file_size(p, ec) >= targetBytes && !ec) return p;
        std::ofstream out(p, std::ios::binary);
        std::mt19937 rng(7);
        out << "! generated for the SVF read benchmark\nSTATE RESET;\nENDDR IDLE;\n";
        std::size_t written = 0;
        constexpr std::size_t bits = 400000;
        while (written < targetBytes) {
            std::string st = "SDR " + std::to_string(bits) + " TDI (" + hexLines(rng, bits / 4) + ")\n  TDO (" +
                             hexLines(rng, bits / 4) + ")\n  MASK (" + hexLines(rng, bits / 4) + ");\n";
            out << st;
            written += st.size();
        }
        return p;
    }();
    return path;
}

void BM_CheckSvf200MB(benchmark::State &state) {
    const fs::path &file = bigFile();
    const auto bytes = static_cast<std::int64_t>(fs::file_size(file));
    std::int64_t scans = 0;
    for (auto _ : state) {
        const vantrel::SvfSummary s = vantrel::checkSvfFile(file);
        scans = s.scans;
        benchmark::DoNotOptimize(scans);
    }
    state.SetBytesProcessed(bytes * static_cast<std::int64_t>(state.iterations()));
    state.counters["scans"] = static_cast<double>(scans);
}
BENCHMARK(BM_CheckSvf200MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
