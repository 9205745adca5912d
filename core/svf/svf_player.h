// SPDX-License-Identifier: GPL-3.0-or-later
// Plays SVF statements through the scan layer, so that every probe plays them: scans with their
// header and trailer, the walks, RUNTEST's clocks and waits, TCK and nTRST; TDO is compared under
// the mask and the first difference stops the play.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "chain/scan_queue.h"
#include "svf/svf_interpreter.h"

namespace vantrel {

// The first scan whose TDO differed from what the file expects.
struct SvfMismatch {
    int line = 0;
    std::int64_t byte = -1;  // XSVF: the command's offset instead of a line
    std::string command;     // SIR, SDR, XSDRTDO, ...
    bool ir = false;
    std::int64_t bits = 0;
    std::int64_t firstBit = 0;  // the first bit that differs under the mask (0 = clocked first)
    // The bits around it as the file writes them (hexadecimal, most significant first), and the
    // bit range they cover.
    std::int64_t shownFrom = 0, shownTo = 0;
    std::string expected, read, mask;
};

// "file:12: TDO mismatch in SDR (32 bits): expected 0x..., read 0x..., mask 0x... (first difference at bit 4)"
std::string svfMismatchText(const std::string &file, const SvfMismatch &m);

struct SvfPlayOptions {
    std::uint32_t tckLimit = 0;                     // the highest TCK allowed whatever FREQUENCY says; 0: no limit
    bool wait = true;                               // RUNTEST's minimum times are waited (tests may leave them out)
    std::function<void(const std::string &)> note;  // what the user should know, e.g. a TCK set higher than asked
};

class SvfPlayer : public SvfSink {
public:
    SvfPlayer(ScanQueue &queue, SvfPlayOptions options);

    void scan(const SvfScan &scan) override;
    void walk(TTapState from, TTapState to, std::span<const TTapState> path, int line) override;
    void runTest(TTapState state, std::int64_t clocks, double minSeconds, TTapState end, int line) override;
    void frequency(double hz, int line) override;
    void trst(SvfTrst mode, int line) override;
    // Sends what is still queued.
    void finish();

    bool failed() const { return failed_; }
    const SvfMismatch &mismatch() const { return mismatch_; }

private:
    ScanQueue *queue_;
    SvfPlayOptions options_;
    ProbeCapabilities caps_;
    std::int64_t pendingBits_ = 0;  // scanned since the last flush
    bool failed_ = false;
    SvfMismatch mismatch_;

    void compare(const SvfScan &scan, ScanQueue::ReadHandle handle);
};

}  // namespace vantrel
