// SPDX-License-Identifier: GPL-3.0-or-later
// SVF statements as operations of the scan queue; batches are sent when a TDO is to be compared,
// before a wait, and when they grow large.
#include "svf/svf_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "chain/tap_path.h"

namespace vantrel {

namespace {

// Scanned bits a batch may hold before it is sent; the queue keeps their TDI meanwhile.
constexpr std::int64_t batchBits = std::int64_t{1} << 23;
// Idle clocks queued at a time.
constexpr std::int64_t idleChunk = std::int64_t{1} << 24;

bool bitAt(std::span<const std::uint8_t> bytes, std::int64_t k) {
    return ((bytes[static_cast<std::size_t>(k / 8)] >> (k % 8)) & 1u) != 0;
}

// Bits [from, to) as hexadecimal digits, the highest first, as an SVF file writes them.
std::string hexOf(std::span<const std::uint8_t> bytes, std::int64_t from, std::int64_t to) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    const std::int64_t count = to - from;
    for (std::int64_t d = (count + 3) / 4 - 1; d >= 0; --d) {
        unsigned v = 0;
        for (int b = 3; b >= 0; --b) {
            const std::int64_t k = from + 4 * d + b;
            v = v << 1 | (k < to && bitAt(bytes, k) ? 1u : 0u);
        }
        text += digits[v];
    }
    return text;
}

}  // namespace

std::string svfMismatchText(const std::string &file, const SvfMismatch &m) {
    std::string text = (m.byte >= 0 ? file + ": byte " + std::to_string(m.byte) : file + ":" + std::to_string(m.line)) +
                       ": TDO mismatch in " + m.command + " (" + std::to_string(m.bits) + " bits";
    if (m.shownFrom != 0 || m.shownTo != m.bits)
        text += ", bits " + std::to_string(m.shownTo - 1) + ".." + std::to_string(m.shownFrom) + " shown";
    text += "): expected " + m.expected + ", read " + m.read + ", mask " + m.mask + " (first difference at bit " +
            std::to_string(m.firstBit) + ")";
    return text;
}

SvfPlayer::SvfPlayer(ScanQueue &queue, SvfPlayOptions options)
    : queue_(&queue), options_(std::move(options)), caps_(queue.backend().capabilities()) {}

void SvfPlayer::scan(const SvfScan &scan) {
    if (scan.bits == 0) {
        queue_->moveTo(scan.end);
        return;
    }
    // The default walk to the shift state: from Run-Test/Idle (or the other register's Pause state)
    // through Capture, from the same register's Pause state back through Exit2 without a capture,
    // so that one shift may span several statements.
    const bool read = !scan.tdo.empty();
    const ScanQueue::ReadHandle handle =
        queue_->scan(scan.ir, scan.tdi, scan.bits, scan.end, read, RequestPurpose(RequestStep::DataPass, scan.bits));
    pendingBits_ += scan.bits;
    if (read) {
        queue_->flush();
        pendingBits_ = 0;
        compare(scan, handle);
    } else if (pendingBits_ >= batchBits) {
        queue_->flush();
        pendingBits_ = 0;
    }
}

void SvfPlayer::compare(const SvfScan &scan, ScanQueue::ReadHandle handle) {
    const std::span<const std::uint8_t> got = queue_->read(handle);
    const std::size_t bytes = static_cast<std::size_t>((scan.bits + 7) / 8);
    for (std::size_t k = 0; k < bytes; ++k) {
        unsigned diff = static_cast<unsigned>(got[k] ^ scan.tdo[k]) & scan.mask[k];
        if (k + 1 == bytes && scan.bits % 8 != 0) diff &= (1u << (scan.bits % 8)) - 1;
        if (diff == 0) continue;
        std::int64_t first = static_cast<std::int64_t>(k) * 8;
        while (((diff >> (first % 8)) & 1u) == 0) ++first;
        failed_ = true;
        mismatch_.line = scan.line;
        mismatch_.byte = scan.byte;
        mismatch_.command = scan.command ? scan.command : scan.ir ? "SIR" : "SDR";
        mismatch_.ir = scan.ir;
        mismatch_.bits = scan.bits;
        mismatch_.firstBit = first;
        // A long scan is shown as the 64 bits around the first difference.
        constexpr std::int64_t window = 64;
        mismatch_.shownFrom = scan.bits <= 256 ? 0 : std::max<std::int64_t>(0, first / window * window);
        mismatch_.shownTo = scan.bits <= 256 ? scan.bits : std::min(scan.bits, mismatch_.shownFrom + window);
        mismatch_.expected = "0x" + hexOf(scan.tdo, mismatch_.shownFrom, mismatch_.shownTo);
        mismatch_.read = "0x" + hexOf(got, mismatch_.shownFrom, mismatch_.shownTo);
        mismatch_.mask = "0x" + hexOf(scan.mask, mismatch_.shownFrom, mismatch_.shownTo);
        return;
    }
}

void SvfPlayer::walk(TTapState, TTapState to, std::span<const TTapState> path, int) {
    if (path.empty()) {
        queue_->moveTo(to);
        return;
    }
    if (!caps_.clocksBits) {
        // A probe of named states walks one state at a time: each is one clock from the last.
        for (const TTapState state : path) queue_->moveTo(state);
        return;
    }
    TmsSequence tms;
    TTapState at = queue_->state();
    for (const TTapState state : path) {
        tms.append(tapNext(at, true) == state);
        at = state;
        if (tms.count == 32) {
            queue_->clockTms(tms);
            tms = {};
        }
    }
    if (tms.count > 0) queue_->clockTms(tms);
}

void SvfPlayer::runTest(TTapState state, std::int64_t clocks, double minSeconds, TTapState end, int) {
    if (queue_->state() != state) queue_->moveTo(state);
    for (std::int64_t left = clocks; left > 0;) {
        const std::int64_t n = std::min(left, idleChunk);
        queue_->idle(n);
        left -= n;
        if (left > 0) queue_->flush();
    }
    if (minSeconds > 0 && options_.wait) {
        queue_->flush();
        pendingBits_ = 0;
        // The clocks took their time already where the rate is known.
        const std::uint32_t hz = queue_->backend().tckFrequency();
        const double left = minSeconds - (hz ? static_cast<double>(clocks) / hz : 0.0);
        if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
    if (end != state) queue_->moveTo(end);
}

void SvfPlayer::frequency(double hz, int line) {
    std::uint32_t wanted = options_.tckLimit;
    if (hz > 0) {
        const auto asked = static_cast<std::uint32_t>(std::min(std::floor(hz), 4294967295.0));
        wanted = wanted ? std::min(wanted, asked) : asked;
    }
    if (wanted == 0) return;
    queue_->flush();
    pendingBits_ = 0;
    const std::uint32_t set = queue_->backend().setTckFrequency(wanted);
    if (set > wanted && options_.note)
        options_.note("line " + std::to_string(line) + ": TCK " + std::to_string(wanted) + " Hz asked, the probe set " +
                      std::to_string(set) + " Hz, the nearest it can make");
}

void SvfPlayer::trst(SvfTrst mode, int) {
    if (mode == SvfTrst::Absent || (!caps_.hasTrst && mode != SvfTrst::On)) return;
    queue_->setResetLines(mode == SvfTrst::On, false);
    queue_->flush();
    pendingBits_ = 0;
}

void SvfPlayer::finish() {
    if (!queue_->empty()) queue_->flush();
    pendingBits_ = 0;
}

}  // namespace vantrel
