// SPDX-License-Identifier: GPL-3.0-or-later
// XSVF, the binary form of SVF: commands read one at a time from a stream and handed to the same
// sinks as SVF statements, so that the same checker and player take them. Errors and mismatches
// name the command's byte offset.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>

#include "svf/svf_interpreter.h"

namespace vantrel {

class XsvfReader {
public:
    XsvfReader(std::istream &in, std::string fileName) : in_(&in), file_(std::move(fileName)) {}

    // Carries out the commands up to XCOMPLETE. `stop` is asked after each one (the player's
    // mismatch ends the play there). Throws ESourceError ("file: byte N: message") at the first fault.
    void run(SvfSink &sink, const std::function<bool()> &stop = {});

    std::int64_t commands() const { return commands_; }
    std::uint64_t bytesRead() const { return static_cast<std::uint64_t>(offset_); }

private:
    std::istream *in_;
    std::string file_;
    std::int64_t offset_ = 0;   // bytes read so far
    std::int64_t command_ = 0;  // where the present command begins
    const char *name_ = "";
    std::int64_t commands_ = 0;
    // What the commands leave for the ones after them.
    std::int64_t sdrSize_ = -1;  // -1: no XSDRSIZE yet
    SvfBits tdoMask_, tdoExpected_, addressMask_, dataMask_;
    bool hasExpected_ = false;
    std::uint32_t runTestMicros_ = 0;
    TTapState endIr_ = TAP_STATE_IDLE, endDr_ = TAP_STATE_IDLE;
    SvfBits tdi_, tdo_, data_;

    [[noreturn]] void fail(const std::string &message) const;
    std::uint8_t u8();
    std::uint32_t u16();
    std::uint32_t u32();
    void bits(std::int64_t n, SvfBits &out, const char *field);
    std::int64_t sdrSize();
    TTapState state(std::uint8_t code);
    void scan(SvfSink &sink, bool ir, const SvfBits &tdi, const SvfBits *tdo, TTapState end);
    const SvfBits *expected(std::int64_t bits) const;
    void afterScan(SvfSink &sink, TTapState end);
    void sdrIncrement(SvfSink &sink);
};

}  // namespace vantrel
