// SPDX-License-Identifier: GPL-3.0-or-later
// Queued TAP walks and scans with the state tracked on the host; one batch per flush.
#include "chain/scan_queue.h"

#include <algorithm>

#include "text/errors.h"

namespace vantrel {

namespace {

std::size_t bytesFor(std::int64_t bits) {
    return static_cast<std::size_t>((bits + 7) / 8);
}

}  // namespace

// The reads of a finished batch make way for the next one's.
void ScanQueue::startBatch() {
    if (!readsDone_) return;
    reads_.clear();
    tdo_.clear();
    readsDone_ = false;
}

void ScanQueue::moveTo(TTapState state, RequestPurpose what) {
    startBatch();
    ScanOp op;
    op.kind = ScanOpKind::Move;
    op.from = state_;
    op.to = state;
    op.tms = tmsPath(state_, state);
    op.what = std::move(what);
    ops_.push_back(std::move(op));
    state_ = state;
}

ScanQueue::ReadHandle ScanQueue::scan(bool ir, std::span<const std::uint8_t> tdi, std::int64_t bits, TTapState end,
                                      bool read, RequestPurpose what) {
    startBatch();
    const TTapState shiftState = ir ? TAP_STATE_SHIFT_IR : TAP_STATE_SHIFT_DR;
    if (state_ != shiftState) moveTo(shiftState, what);
    bits = std::max<std::int64_t>(bits, 0);
    ScanOp op;
    op.kind = ScanOpKind::Shift;
    op.from = shiftState;
    op.to = end;
    if (end != shiftState) op.tms = tmsPath(ir ? TAP_STATE_EXIT1_IR : TAP_STATE_EXIT1_DR, end);
    op.bits = bits;
    op.what = std::move(what);
    const std::size_t bytes = bytesFor(bits);
    const bool hasTdi = !tdi.empty();
    shifts_.push_back({ops_.size(), tdi_.size(), hasTdi});
    if (hasTdi) {
        const std::size_t given = std::min(bytes, tdi.size());
        tdi_.insert(tdi_.end(), tdi.begin(), tdi.begin() + static_cast<std::ptrdiff_t>(given));
        tdi_.resize(tdi_.size() + bytes - given, 0);
    }
    ReadHandle handle = noRead;
    if (read) {
        handle = static_cast<ReadHandle>(reads_.size());
        reads_.push_back({tdo_.size(), bits});
        tdo_.resize(tdo_.size() + bytes, 0);
    }
    readOp_.push_back(handle);
    ops_.push_back(std::move(op));
    state_ = end;
    return handle;
}

void ScanQueue::idle(std::int64_t clocks, RequestPurpose what) {
    if (clocks <= 0) return;
    startBatch();
    ScanOp op;
    op.kind = ScanOpKind::Idle;
    op.from = op.to = state_;
    op.clocks = clocks;
    op.what = std::move(what);
    ops_.push_back(std::move(op));
}

void ScanQueue::clockTms(TmsSequence tms, RequestPurpose what) {
    startBatch();
    ScanOp op;
    op.kind = ScanOpKind::Tms;
    op.from = state_;
    op.tms = tms;
    for (int clock = 0; clock < tms.count; ++clock) state_ = tapNext(state_, tms.level(clock));
    op.to = state_;
    op.what = std::move(what);
    ops_.push_back(std::move(op));
}

void ScanQueue::setResetLines(bool trst, bool srst) {
    startBatch();
    ScanOp op;
    op.kind = ScanOpKind::ResetLines;
    op.from = op.to = state_;
    op.trst = trst;
    op.srst = srst;
    // An asserted nTRST resets every controller that has the line.
    if (trst) op.to = state_ = TAP_STATE_RESET;
    ops_.push_back(std::move(op));
}

// Pointers into the buffers are set only now: the buffers grow while the queue fills.
void ScanQueue::flush() {
    for (std::size_t s = 0; s < shifts_.size(); ++s) {
        ScanOp &op = ops_[shifts_[s].op];
        op.tdi = shifts_[s].hasTdi ? tdi_.data() + shifts_[s].tdiOffset : nullptr;
        // A read of no bits still points somewhere: the probe is asked for it all the same.
        static std::uint8_t none = 0;
        if (readOp_[s] != noRead)
            op.tdo = tdo_.empty() ? &none : tdo_.data() + reads_[static_cast<std::size_t>(readOp_[s])].offset;
        else
            op.tdo = nullptr;
    }
    std::vector<ScanOp> ops;
    ops.swap(ops_);
    shifts_.clear();
    tdi_.clear();
    readOp_.clear();
    try {
        if (!ops.empty()) backend_->execute(ops);
    } catch (...) {
        state_ = TAP_STATE_UNKNOWN;
        reads_.clear();
        tdo_.clear();
        ops_.swap(ops);
        ops_.clear();
        throw;
    }
    // The operations' storage is kept for the next batch.
    ops.clear();
    ops_.swap(ops);
    readsDone_ = true;
}

std::span<const std::uint8_t> ScanQueue::read(ReadHandle handle) const {
    if (handle < 0 || static_cast<std::size_t>(handle) >= reads_.size()) return {};
    const Read &r = reads_[static_cast<std::size_t>(handle)];
    return {tdo_.data() + r.offset, bytesFor(r.bits)};
}

bool ScanQueue::bit(ReadHandle handle, std::int64_t k) const {
    const auto bytes = read(handle);
    if (k < 0 || k >= readLength(handle)) return false;
    return ((bytes[static_cast<std::size_t>(k / 8)] >> (k % 8)) & 1u) != 0;
}

std::int64_t ScanQueue::readLength(ReadHandle handle) const {
    if (handle < 0 || static_cast<std::size_t>(handle) >= reads_.size()) return 0;
    return reads_[static_cast<std::size_t>(handle)].bits;
}

}  // namespace vantrel
