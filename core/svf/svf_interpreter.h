// SPDX-License-Identifier: GPL-3.0-or-later
// The statements of an SVF file with the values they leave out filled in, as the format carries
// them: TDI, MASK and SMASK stay while a scan's length stays (TDO belongs to its statement), the
// header and trailer of every scan, the end states of scans and of RUNTEST, and the TAP state,
// so that a STATE path is checked against where the controller stands.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "chain/scan_backend.h"
#include "svf/svf_reader.h"

namespace vantrel {

// One whole scan: header, the statement's bits and trailer, bit 0 clocked first.
struct SvfScan {
    bool ir = false;
    int line = 0;
    std::int64_t byte = -1;         // an XSVF command's offset in its file (then no line)
    const char *command = nullptr;  // the command's name when not SIR or SDR
    std::int64_t bits = 0;
    std::span<const std::uint8_t> tdi;
    std::span<const std::uint8_t> tdo;   // empty: nothing to compare
    std::span<const std::uint8_t> mask;  // with tdo: the bits compared
    TTapState end = TAP_STATE_IDLE;
};

// What a file asks of the probe, one call per statement that does something.
class SvfSink {
public:
    virtual ~SvfSink() = default;
    virtual void scan(const SvfScan &scan) = 0;
    // From `from` to `to` by the default path (`path` empty) or through the states of `path`, the
    // last one `to`, each one clock from the one before.
    virtual void walk(TTapState from, TTapState to, std::span<const TTapState> path, int line) = 0;
    // `clocks` TCK in `state` (after walking there), at least `minSeconds`, then on to `end`.
    virtual void runTest(TTapState state, std::int64_t clocks, double minSeconds, TTapState end, int line) = 0;
    // At most `hz`; 0: the full rate.
    virtual void frequency(double hz, int line) = 0;
    virtual void trst(SvfTrst mode, int line) = 0;
};

class SvfInterpreter {
public:
    explicit SvfInterpreter(std::string fileName) : file_(std::move(fileName)) {}
    // Fills in the statement and hands it to the sink. Throws ESourceError for a statement the
    // values before it make wrong (a new length without TDI, a STATE path that is no walk).
    void apply(SvfStatement &st, SvfSink &sink);
    TTapState state() const { return state_; }

private:
    struct Held {  // what a scan command leaves for the next of its kind
        bool used = false;
        std::int64_t length = 0;
        SvfBits tdi, mask;
        bool hasTdo = false;  // headers and trailers keep their TDO too
        SvfBits tdo;
    };
    std::string file_;
    Held held_[6];  // by SvfCommand Sir .. Tdr
    TTapState endIr_ = TAP_STATE_IDLE, endDr_ = TAP_STATE_IDLE;
    TTapState runState_ = TAP_STATE_IDLE, runEnd_ = TAP_STATE_IDLE;
    TTapState state_ = TAP_STATE_UNKNOWN;
    SvfBits tdi_, tdo_, mask_;  // a whole scan with header and trailer

    void hold(SvfStatement &st);
    void scan(SvfStatement &st, SvfSink &sink);
    void walk(SvfStatement &st, SvfSink &sink);
    void runTest(SvfStatement &st, SvfSink &sink);
    [[noreturn]] void fail(int line, const std::string &message) const;
};

}  // namespace vantrel
