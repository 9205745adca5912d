// SPDX-License-Identifier: GPL-3.0-or-later
// The values an SVF statement leaves out, taken from the statements before it.
#include "svf/svf_interpreter.h"

#include <algorithm>

#include "chain/tap_path.h"
#include "text/errors.h"

namespace vantrel {

namespace {

int indexOf(SvfCommand c) {
    return static_cast<int>(c);
}

// `n` bits of `src` from bit 0 into `dst` from bit `at`; `dst` holds zeros there.
void copyBits(std::vector<std::uint8_t> &dst, std::int64_t at, const std::vector<std::uint8_t> &src, std::int64_t n) {
    const int shift = static_cast<int>(at % 8);
    const auto first = static_cast<std::size_t>(at / 8);
    const auto bytes = static_cast<std::size_t>((n + 7) / 8);
    for (std::size_t k = 0; k < bytes; ++k) {
        unsigned b = src[k];
        if (k + 1 == bytes && n % 8 != 0) b &= (1u << (n % 8)) - 1;
        dst[first + k] |= static_cast<std::uint8_t>(b << shift);
        if (shift != 0 && (b >> (8 - shift)) != 0) dst[first + k + 1] |= static_cast<std::uint8_t>(b >> (8 - shift));
    }
}

}  // namespace

void SvfInterpreter::fail(int line, const std::string &message) const {
    throw ESourceError(file_, line, message);
}

void SvfInterpreter::apply(SvfStatement &st, SvfSink &sink) {
    switch (st.command) {
        case SvfCommand::Sir:
        case SvfCommand::Sdr:
            hold(st);
            scan(st, sink);
            break;
        case SvfCommand::Hir:
        case SvfCommand::Hdr:
        case SvfCommand::Tir:
        case SvfCommand::Tdr:
            hold(st);
            break;
        case SvfCommand::EndIr:
            endIr_ = st.states.front();
            break;
        case SvfCommand::EndDr:
            endDr_ = st.states.front();
            break;
        case SvfCommand::State:
            walk(st, sink);
            break;
        case SvfCommand::RunTest:
            runTest(st, sink);
            break;
        case SvfCommand::Frequency:
            sink.frequency(st.frequency, st.line);
            break;
        case SvfCommand::Trst:
            sink.trst(st.trst, st.line);
            if (st.trst == SvfTrst::On) state_ = TAP_STATE_RESET;
            break;
    }
}

// The statement's bits become the ones its command holds; what it leaves out stays from before
// while the length stays, and a new length needs new TDI.
void SvfInterpreter::hold(SvfStatement &st) {
    Held &h = held_[indexOf(st.command)];
    const bool changed = !h.used || st.length != h.length;
    static constexpr const char *names[] = {"SIR", "SDR", "HIR", "HDR", "TIR", "TDR"};
    const char *name = names[indexOf(st.command)];
    if (changed && st.length > 0 && !st.hasTdi) {
        fail(st.line, std::string(name) + ": TDI missing; " +
                          (h.used ? "the length changed from " + std::to_string(h.length) + " to " +
                                        std::to_string(st.length) + ", so the TDI before does not apply"
                                  : "the first " + std::string(name) + " of a length must give it"));
    }
    h.used = true;
    h.length = st.length;
    if (st.hasTdi)
        std::swap(h.tdi, st.tdi);
    else if (st.length == 0)
        h.tdi = SvfBits{};
    if (st.hasMask)
        std::swap(h.mask, st.mask);
    else if (changed)
        h.mask.setOnes(st.length);
    if (st.command != SvfCommand::Sir && st.command != SvfCommand::Sdr) {
        h.hasTdo = st.hasTdo;
        if (st.hasTdo) std::swap(h.tdo, st.tdo);
    }
}

void SvfInterpreter::scan(SvfStatement &st, SvfSink &sink) {
    const bool ir = st.command == SvfCommand::Sir;
    const Held &head = held_[indexOf(ir ? SvfCommand::Hir : SvfCommand::Hdr)];
    const Held &data = held_[indexOf(st.command)];
    const Held &tail = held_[indexOf(ir ? SvfCommand::Tir : SvfCommand::Tdr)];
    const std::int64_t bits = head.length + data.length + tail.length;
    if (bits > maxSvfScanBits)
        fail(st.line, std::string(ir ? "SIR" : "SDR") + ": with header and trailer the scan has " +
                          std::to_string(bits) + " bits, more than the " + std::to_string(maxSvfScanBits) +
                          " this player takes in one scan");
    SvfScan scan;
    scan.ir = ir;
    scan.line = st.line;
    scan.bits = bits;
    scan.end = ir ? endIr_ : endDr_;
    const bool compare = st.hasTdo || head.hasTdo || tail.hasTdo;
    if (head.length == 0 && tail.length == 0) {
        scan.tdi = data.tdi.bytes;
        if (compare) {
            scan.tdo = st.tdo.bytes;
            scan.mask = data.mask.bytes;
        }
    } else {
        const auto bytes = static_cast<std::size_t>((bits + 7) / 8);
        tdi_.bytes.assign(bytes, 0);
        copyBits(tdi_.bytes, 0, head.tdi.bytes, head.length);
        copyBits(tdi_.bytes, head.length, data.tdi.bytes, data.length);
        copyBits(tdi_.bytes, head.length + data.length, tail.tdi.bytes, tail.length);
        scan.tdi = tdi_.bytes;
        if (compare) {
            tdo_.bytes.assign(bytes, 0);
            mask_.bytes.assign(bytes, 0);
            const std::int64_t at[3] = {0, head.length, head.length + data.length};
            const Held *parts[3] = {&head, &data, &tail};
            const bool hasTdo[3] = {head.hasTdo, st.hasTdo, tail.hasTdo};
            const SvfBits *tdo[3] = {&head.tdo, &st.tdo, &tail.tdo};
            for (int p = 0; p < 3; ++p) {
                if (!hasTdo[p] || parts[p]->length == 0) continue;
                copyBits(tdo_.bytes, at[p], tdo[p]->bytes, parts[p]->length);
                copyBits(mask_.bytes, at[p], parts[p]->mask.bytes, parts[p]->length);
            }
            scan.tdo = tdo_.bytes;
            scan.mask = mask_.bytes;
        }
    }
    sink.scan(scan);
    state_ = scan.end;
}

void SvfInterpreter::walk(SvfStatement &st, SvfSink &sink) {
    const TTapState to = st.states.back();
    if (st.states.size() == 1) {
        sink.walk(state_, to, {}, st.line);
        state_ = to;
        return;
    }
    if (state_ == TAP_STATE_UNKNOWN)
        fail(st.line, "STATE: a path from a TAP state not known yet; begin with STATE RESET;");
    TTapState at = state_;
    for (const TTapState next : st.states) {
        if (tapNext(at, false) != next && tapNext(at, true) != next)
            fail(st.line, std::string("STATE: ") + svfStateName(next) + " does not follow " + svfStateName(at) +
                              " in one clock");
        at = next;
    }
    sink.walk(state_, to, st.states, st.line);
    state_ = to;
}

void SvfInterpreter::runTest(SvfStatement &st, SvfSink &sink) {
    if (!st.states.empty()) runState_ = st.states.front();
    if (st.endState != TAP_STATE_UNKNOWN)
        runEnd_ = st.endState;
    else if (!st.states.empty())
        runEnd_ = runState_;
    if (st.systemClock && st.minSeconds < 0)
        fail(st.line, "RUNTEST: " + std::to_string(st.runCount) +
                          " system clocks (SCK) cannot be made or timed from here; give a minimum time (SEC) as well");
    const std::int64_t clocks = st.systemClock ? 0 : std::max<std::int64_t>(st.runCount, 0);
    sink.runTest(runState_, clocks, std::max(st.minSeconds, 0.0), runEnd_, st.line);
    state_ = runEnd_;
}

}  // namespace vantrel
