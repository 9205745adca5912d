// SPDX-License-Identifier: GPL-3.0-or-later
// The probe-neutral scan layer the chain engine talks to: operations queue up with the TAP state
// tracked on the host, and go to the probe in one batch, whose reads are there after the flush.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "chain/scan_backend.h"

namespace vantrel {

class ScanQueue {
public:
    // A read scan's place among the bits read by the next flush.
    using ReadHandle = int;
    static constexpr ReadHandle noRead = -1;

    // The backend is not owned. The controller's state is unknown until the first walk.
    explicit ScanQueue(ScanBackend &backend) : backend_(&backend) {}

    ScanBackend &backend() const { return *backend_; }
    // Later batches go to `backend` (a decorator of the probe, one that records what is shifted,
    // say); only between batches, with nothing queued.
    void setBackend(ScanBackend &backend) { backend_ = &backend; }
    // The state after everything queued so far.
    TTapState state() const { return state_; }
    bool empty() const { return ops_.empty(); }

    // A walk to `state`, queued even when the controller stands there already (a probe with named
    // states is then asked to confirm it). Test-Logic-Reset is always five clocks of TMS 1.
    void moveTo(TTapState state, RequestPurpose what = {});
    // `bits` clocks in Shift-IR or Shift-DR, walking there first unless the controller stands
    // there; TDI from `tdi` (bit k clocked k-th, least significant bit of each byte first; empty:
    // zeros), then on to `end`. With `read`, the TDO bits are kept for after the flush.
    ReadHandle scan(bool ir, std::span<const std::uint8_t> tdi, std::int64_t bits, TTapState end, bool read,
                    RequestPurpose what = {});
    // Clocks that keep a stable state (Run-Test/Idle, Pause, Test-Logic-Reset).
    void idle(std::int64_t clocks, RequestPurpose what = {});
    // TMS clocks as given; the tracked state follows them.
    void clockTms(TmsSequence tms, RequestPurpose what = {});
    void setResetLines(bool trst, bool srst);

    // Hands everything queued to the probe in one batch. Throws EAdapterError (nothing read
    // counts then, and the state is unknown, so the next walk starts with a reset); the queue is
    // empty afterwards either way.
    void flush();

    // After the flush, until the next operation is queued: the TDO bits of a read scan, least
    // significant bit first.
    std::span<const std::uint8_t> read(ReadHandle handle) const;
    bool bit(ReadHandle handle, std::int64_t k) const;
    std::int64_t readLength(ReadHandle handle) const;

private:
    struct Pending {
        std::size_t op;
        std::size_t tdiOffset;
        bool hasTdi;
    };
    struct Read {
        std::size_t offset;
        std::int64_t bits;
    };

    ScanBackend *backend_;
    TTapState state_ = TAP_STATE_UNKNOWN;
    std::vector<ScanOp> ops_;
    std::vector<Pending> shifts_;  // where each queued scan's bits lie
    std::vector<std::uint8_t> tdi_;
    std::vector<std::uint8_t> tdo_;
    std::vector<Read> reads_;         // by handle, queued and flushed
    std::vector<ReadHandle> readOp_;  // per queued scan, its handle or noRead
    bool readsDone_ = false;          // the reads belong to a finished batch
    void startBatch();
};

}  // namespace vantrel
