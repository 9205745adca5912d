// SPDX-License-Identifier: GPL-3.0-or-later
// Speed of the core model: reading BSDL text, one shift pass, identification in a large data folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "chain/scan_chain.h"
#include "fake_jtag_interface.h"
#include "model/bsdl_check.h"
#include "model/jtag_device.h"
#include "text/bin_utils.h"
#include "text/errors.h"

using namespace vantrel;
namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every vendor file (documentation excluded), held in memory.
const std::vector<std::string> &corpusTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<fs::path> paths;
        for (const auto &e : fs::recursive_directory_iterator(VANTREL_CORPUS_DIR))
            if (e.is_regular_file() && e.path().extension() != ".md") paths.push_back(e.path());
        std::sort(paths.begin(), paths.end());
        std::vector<std::string> all;
        for (const auto &p : paths) all.push_back(slurp(p));
        return all;
    }();
    return texts;
}

void BM_ReadCorpusText(benchmark::State &state) {
    const auto &texts = corpusTexts();
    std::int64_t bytes = 0;
    for (const auto &t : texts) bytes += static_cast<std::int64_t>(t.size());
    for (auto _ : state) {
        for (const auto &t : texts) {
            TBSDLFile file;
            try {
                file.LoadFromText(t);
            } catch (const EListError &) {
                // files that end inside a value count with what was read
            }
            benchmark::DoNotOptimize(file.GetDeviceCount());
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["files"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_ReadCorpusText)->Unit(benchmark::kMillisecond);

// The whole model from the corpus held in memory: reader, a device for every entity (instructions,
// boundary register) and every pin map applied, as `vantrelscan check` does for each file.
void BM_FullModelCorpus(benchmark::State &state) {
    const auto &texts = corpusTexts();
    std::int64_t bytes = 0;
    for (const auto &t : texts) bytes += static_cast<std::int64_t>(t.size());
    for (auto _ : state)
        for (const auto &t : texts) benchmark::DoNotOptimize(checkBSDLText(t, "corpus.bsd").size());
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["files"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_FullModelCorpus)->Unit(benchmark::kMillisecond);

// One process checking the whole corpus against one process per file, as a script would run it.
void BM_CheckCommandOneProcess(benchmark::State &state) {
    const std::string command = std::string(VANTREL_SCAN_BIN) + " check " + VANTREL_CORPUS_DIR + " > /dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("vantrelscan check failed");
}
BENCHMARK(BM_CheckCommandOneProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckCommandProcessPerFile(benchmark::State &state) {
    std::string command = "for f in";
    for (const auto &e : fs::recursive_directory_iterator(VANTREL_CORPUS_DIR))
        if (e.is_regular_file() && e.path().extension() != ".md") command += " '" + e.path().string() + "'";
    command += "; do " + std::string(VANTREL_SCAN_BIN) + " check \"$f\" > /dev/null || exit 1; done";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("vantrelscan check failed");
}
BENCHMARK(BM_CheckCommandProcessPerFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShiftInOut2000Cells(benchmark::State &state) {
    std::string text = "entity Big is\nattribute BOUNDARY_REGISTER of Big : entity is\n";
    for (int n = 1999; n >= 0; --n) {
        const std::string number = std::to_string(n);
        text.append(1, '"').append(number).append(" (BC_1, P").append(number).append(", bidir, ");
        text.append(n % 3 ? "X" : "1").append(", 0, 0, z)").append(n ? ",\" &\n" : "\";\n");
    }
    text += "end Big;\n";
    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromText(text);
    TJTAGDevice device(std::move(file), 0);
    // Every read-back differs from what was sent, so each pass changes every pin's state.
    test::FakeJTAGInterface intf;
    intf.recording = false;
    intf.readBackFlip = 0x5A;
    device.SetJTAGInterface(&intf);
    TScanChain chain(intf, {&device});
    for (auto _ : state) device.ShiftInOut();
    state.counters["cells"] = static_cast<double>(device.FPins->FBoundaryRegister.size());
}
BENCHMARK(BM_ShiftInOut2000Cells)->Unit(benchmark::kMicrosecond);

// 1,000 copies of a vendor file, each with its own part number; only the last in name order matches.
class DataFolder {
public:
    DataFolder() {
        std::random_device rd;
        dir_ = fs::temp_directory_path() / ("vantrel-bench-" + std::to_string(rd()));
        fs::create_directories(dir_);
        const std::string text = slurp(fs::path(VANTREL_CORPUS_DIR) / "atmel" / "ATMEGA128.bsdl");
        const std::string partBits = "1001011100000010";
        const auto at = text.find(partBits);
        for (int k = 0; k < 1000; ++k) {
            std::string bits = IntToBin(k + 1);
            bits.insert(0, 16 - bits.size(), '0');
            std::string copy = text;
            copy.replace(at, partBits.size(), bits);
            char name[32];
            std::snprintf(name, sizeof name, "chip%04d.bsd", k);
            std::ofstream(dir_ / name, std::ios::binary) << copy;
        }
        bytes_ = static_cast<std::int64_t>(text.size()) * 1000;
    }
    ~DataFolder() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path &dir() const { return dir_; }
    std::int64_t bytes() const { return bytes_; }

private:
    fs::path dir_;
    std::int64_t bytes_ = 0;
};

void BM_IdentifyLastOf1000Files(benchmark::State &state) {
    const DataFolder folder;
    for (auto _ : state) {
        TJTAGDevice device(0x1F, 1000, 0, folder.dir());
        if (device.MatchedFile().filename() != "chip0999.bsd") state.SkipWithError("wrong match");
    }
    state.SetBytesProcessed(state.iterations() * folder.bytes());
}
BENCHMARK(BM_IdentifyLastOf1000Files)->Unit(benchmark::kMillisecond);

}  // namespace
