// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target: bytes through the XSVF reader into a sink that checks what a probe would be handed.
// Only ESourceError is expected; any other exception, a sanitizer report, or a scan whose bit
// strings are not as long as it says is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "svf/xsvf_reader.h"
#include "text/errors.h"

using namespace vantrel;

namespace {

struct CheckingSink : SvfSink {
    void scan(const SvfScan &s) override {
        const auto bytes = static_cast<std::size_t>((s.bits + 7) / 8);
        if (s.bits < 0 || s.bits > maxSvfScanBits || s.tdi.size() < bytes || s.byte < 0) std::abort();
        if (!s.tdo.empty() && (s.tdo.size() < bytes || s.mask.size() < bytes)) std::abort();
        if (s.end == TAP_STATE_UNKNOWN) std::abort();
    }
    void walk(TTapState, TTapState to, std::span<const TTapState> path, int) override {
        if (to == TAP_STATE_UNKNOWN || !path.empty()) std::abort();
    }
    void runTest(TTapState state, std::int64_t clocks, double minSeconds, TTapState end, int) override {
        if (state == TAP_STATE_UNKNOWN || end == TAP_STATE_UNKNOWN || clocks != 0 || minSeconds < 0) std::abort();
    }
    void frequency(double, int) override { std::abort(); }
    void trst(SvfTrst, int) override { std::abort(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    XsvfReader reader(in, "fuzz.xsvf");
    CheckingSink sink;
    try {
        reader.run(sink);
    } catch (const ESourceError &) {
    }
    return 0;
}
