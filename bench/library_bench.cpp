// SPDX-License-Identifier: GPL-3.0-or-later
// Identification across a BSDL library of 10,000 files in 100 sub-folders, generated from the
// vendor corpus (each file a corpus file with an IDCODE of its own): through a warm index, a cold
// one (first run), and a search that reads every file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "model/bsdl_index.h"
#include "model/jtag_device.h"
#include "text/bin_utils.h"

namespace {

using namespace vantrel;
namespace fs = std::filesystem;

constexpr int fileCount = 10000;
constexpr int folderCount = 100;
constexpr std::int32_t manufacturer = 0x123;

std::string slurp(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string bits(int value, size_t width) {
    std::string text = IntToBin(value);
    return std::string(width - text.size(), '0') + text;
}

// Built once for every benchmark of the run, removed at exit.
class Library {
public:
    Library() {
        root_ = fs::temp_directory_path() / ("vantrel-library-bench-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "data");
        // The corpus files with an IDCODE_REGISTER that read without error, each a template.
        const std::regex idcode(R"(attribute\s+IDCODE_REGISTER\s+of\s+(\w+)\s*:\s*entity\s+is[^;]*;)",
                                std::regex::icase);
        struct Template {
            std::string before, after, entity;  // the text around the IDCODE attribute
        };
        std::vector<Template> templates;
        for (const auto &entry : fs::recursive_directory_iterator(VANTREL_CORPUS_DIR)) {
            if (!entry.is_regular_file()) continue;
            const std::string text = slurp(entry.path());
            std::smatch m;
            if (!std::regex_search(text, m, idcode)) continue;
            try {
                TBSDLFile probe;
                probe.LoadFromText(text);
                if (probe.GetDeviceCount() != 1) continue;
            } catch (const std::exception &) {
                continue;
            }
            templates.push_back({m.prefix().str(), m.suffix().str(), m[1].str()});
        }
        if (templates.empty()) return;
        for (int k = 0; k < fileCount; ++k) {
            const Template &t = templates[static_cast<size_t>(k) % templates.size()];
            // One string a line, as the vendors write it.
            const std::string copy = t.before + "attribute IDCODE_REGISTER of " + t.entity +
                                     " : entity is\n  \"0000\" &\n  \"" + bits(k + 1, 16) + "\" &\n  \"" +
                                     bits(manufacturer, 11) + "\" &\n  \"1\";" + t.after;
            char name[64];
            std::snprintf(name, sizeof name, "lib/sub%02d/chip%05d.bsd", k % folderCount, k);
            const fs::path file = root_ / name;
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << copy;
            bytes_ += static_cast<std::int64_t>(copy.size());
        }
        folders_ = {root_ / "data", root_ / "lib"};
        // A library is not written the moment before a plug-in: folders changed within the last
        // seconds are listed again at every update (their state is not trusted yet).
        std::this_thread::sleep_for(std::chrono::milliseconds(3500));
        // The last file in search order: folder sub99, its last file.
        lastPart_ = fileCount;
    }
    ~Library() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const std::vector<fs::path> &folders() const { return folders_; }
    fs::path indexFile() const { return root_ / "cache" / "bsdl-index.txt"; }
    fs::path dataDir() const { return root_ / "data"; }
    std::int32_t lastPart() const { return lastPart_; }
    std::int64_t bytes() const { return bytes_; }

private:
    fs::path root_;
    std::vector<fs::path> folders_;
    std::int32_t lastPart_ = 0;
    std::int64_t bytes_ = 0;
};

Library &library() {
    static Library instance;
    return instance;
}

bool identified(const TJTAGDevice &device, benchmark::State &state) {
    if (device.MatchedFile().filename() == "chip09999.bsd") return true;
    state.SkipWithError("wrong match");
    return false;
}

// What each plug-in costs with an unchanged library: the index read, the folders found unchanged
// (so not listed again), every file's size and time compared, then the one matching file read.
void BM_LibraryIdentifyWarm(benchmark::State &state) {
    Library &lib = library();
    {
        TBSDLIndex index(lib.indexFile());
        index.UpdateLibrary(lib.folders());
    }
    for (auto _ : state) {
        TBSDLIndex index(lib.indexFile());
        index.UpdateLibrary(lib.folders());
        if (index.FilesRead() != 0) state.SkipWithError("index not warm");
        const TJTAGDevice device(manufacturer, lib.lastPart(), 0, lib.dataDir(),
                                 index.Candidates(manufacturer, lib.lastPart()));
        if (!identified(device, state)) break;
    }
}
BENCHMARK(BM_LibraryIdentifyWarm)->Unit(benchmark::kMillisecond);

// Each further chip of the same chain: the index is up to date already.
void BM_LibraryIdentifyWarmNextChip(benchmark::State &state) {
    Library &lib = library();
    TBSDLIndex index(lib.indexFile());
    index.UpdateLibrary(lib.folders());
    for (auto _ : state) {
        const TJTAGDevice device(manufacturer, lib.lastPart(), 0, lib.dataDir(),
                                 index.Candidates(manufacturer, lib.lastPart()));
        if (!identified(device, state)) break;
    }
}
BENCHMARK(BM_LibraryIdentifyWarmNextChip)->Unit(benchmark::kMillisecond);

// The first run: no index, every file read once and the index written.
void BM_LibraryIdentifyCold(benchmark::State &state) {
    Library &lib = library();
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ec;
        fs::remove(lib.indexFile(), ec);
        state.ResumeTiming();
        TBSDLIndex index(lib.indexFile());
        index.UpdateLibrary(lib.folders());
        const TJTAGDevice device(manufacturer, lib.lastPart(), 0, lib.dataDir(),
                                 index.Candidates(manufacturer, lib.lastPart()));
        if (!identified(device, state)) break;
    }
    state.SetBytesProcessed(state.iterations() * lib.bytes());
}
BENCHMARK(BM_LibraryIdentifyCold)->Unit(benchmark::kMillisecond)->Iterations(2);

// Without an index: every file read until the match, which is the last.
void BM_LibraryIdentifyReadingEveryFile(benchmark::State &state) {
    Library &lib = library();
    for (auto _ : state) {
        const TJTAGDevice device(manufacturer, lib.lastPart(), 0, lib.dataDir(),
                                 TBSDLIndex::LibraryFiles(lib.folders()));
        if (!identified(device, state)) break;
    }
    state.SetBytesProcessed(state.iterations() * lib.bytes());
}
BENCHMARK(BM_LibraryIdentifyReadingEveryFile)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

namespace {

// The parts of a warm plug-in: listing the library's files, and the index's update by their stamps.
void BM_LibraryListing(benchmark::State &state) {
    Library &lib = library();
    for (auto _ : state) benchmark::DoNotOptimize(TBSDLIndex::LibraryFiles(lib.folders()));
}
BENCHMARK(BM_LibraryListing)->Unit(benchmark::kMillisecond);

// The walk of a warm plug-in: the files listed and each one's size and time taken.
void BM_LibraryWalk(benchmark::State &state) {
    Library &lib = library();
    for (auto _ : state) benchmark::DoNotOptimize(TBSDLIndex::StampedLibraryFiles(lib.folders()));
}
BENCHMARK(BM_LibraryWalk)->Unit(benchmark::kMillisecond);

// Reading the index of an unchanged library.
void BM_LibraryIndexLoad(benchmark::State &state) {
    Library &lib = library();
    TBSDLIndex(lib.indexFile()).UpdateLibrary(lib.folders());
    for (auto _ : state) benchmark::DoNotOptimize(TBSDLIndex(lib.indexFile()));
}
BENCHMARK(BM_LibraryIndexLoad)->Unit(benchmark::kMillisecond);

void BM_LibraryIndexLoadAndUpdate(benchmark::State &state) {
    Library &lib = library();
    const auto files = TBSDLIndex::LibraryFiles(lib.folders());
    {
        TBSDLIndex index(lib.indexFile());
        index.Update(files);
    }
    for (auto _ : state) {
        TBSDLIndex index(lib.indexFile());
        index.Update(files);
    }
}
BENCHMARK(BM_LibraryIndexLoadAndUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
