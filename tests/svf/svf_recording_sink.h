// SPDX-License-Identifier: GPL-3.0-or-later
// An SVF sink that keeps every call, for tests of what a file asks of a probe.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "svf/svf_interpreter.h"

namespace vantrel::test {

struct RecordingSvfSink : SvfSink {
    struct Scan {
        bool ir;
        int line;
        std::int64_t bits;
        std::vector<std::uint8_t> tdi, tdo, mask;
        TTapState end;
    };
    struct Run {
        TTapState state;
        std::int64_t clocks;
        double minSeconds;
        TTapState end;
    };
    std::vector<Scan> scans;
    std::vector<std::vector<TTapState>> walks;  // the path, or the target alone
    std::vector<Run> runs;
    std::vector<double> frequencies;
    std::vector<SvfTrst> trsts;

    void scan(const SvfScan &s) override {
        scans.push_back({s.ir,
                         s.line,
                         s.bits,
                         {s.tdi.begin(), s.tdi.end()},
                         {s.tdo.begin(), s.tdo.end()},
                         {s.mask.begin(), s.mask.end()},
                         s.end});
    }
    void walk(TTapState, TTapState to, std::span<const TTapState> path, int) override {
        walks.push_back(path.empty() ? std::vector<TTapState>{to} : std::vector<TTapState>(path.begin(), path.end()));
    }
    void runTest(TTapState state, std::int64_t clocks, double minSeconds, TTapState end, int) override {
        runs.push_back({state, clocks, minSeconds, end});
    }
    void frequency(double hz, int) override { frequencies.push_back(hz); }
    void trst(SvfTrst mode, int) override { trsts.push_back(mode); }
};

// Every statement of the text through the interpreter into the sink.
inline void interpret(const std::string &text, SvfSink &sink) {
    std::istringstream in(text);
    SvfReader reader(in, "t.svf");
    SvfInterpreter interpreter("t.svf");
    SvfStatement st;
    while (reader.next(st)) interpreter.apply(st, sink);
}

}  // namespace vantrel::test
