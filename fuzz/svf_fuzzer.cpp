// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: bytes through the SVF reader and interpreter into a sink that checks what a probe
// would be handed. Only ESourceError is expected; any other exception, a sanitizer report, or a
// scan whose bit strings are not as long as it says is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "chain/tap_path.h"
#include "svf/svf_interpreter.h"
#include "text/errors.h"

using namespace vantrel;

namespace {

struct CheckingSink : SvfSink {
    void scan(const SvfScan &s) override {
        const auto bytes = static_cast<std::size_t>((s.bits + 7) / 8);
        if (s.bits < 0 || s.bits > maxSvfScanBits || s.tdi.size() < bytes) std::abort();
        if (!s.tdo.empty() && (s.tdo.size() < bytes || s.mask.size() < bytes)) std::abort();
        if (!isSvfStableState(s.end)) std::abort();
    }
    void walk(TTapState from, TTapState to, std::span<const TTapState> path, int) override {
        if (!isSvfStableState(to)) std::abort();
        TTapState at = from;
        for (const TTapState next : path) {
            if (tapNext(at, false) != next && tapNext(at, true) != next) std::abort();
            at = next;
        }
    }
    void runTest(TTapState state, std::int64_t clocks, double minSeconds, TTapState end, int) override {
        if (!isSvfStableState(state) || !isSvfStableState(end) || clocks < 0 || minSeconds < 0) std::abort();
    }
    void frequency(double hz, int) override {
        if (hz < 0) std::abort();
    }
    void trst(SvfTrst, int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    SvfReader reader(in, "fuzz.svf");
    SvfInterpreter interpreter("fuzz.svf");
    CheckingSink sink;
    SvfStatement st;
    try {
        while (reader.next(st)) interpreter.apply(st, sink);
    } catch (const ESourceError &) {
    }
    return 0;
}
