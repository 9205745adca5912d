// SPDX-License-Identifier: GPL-3.0-or-later
// What a probe does for the scan layer: it carries out a batch of queued operations (TAP walks,
// scans, idle clocks, reset lines) and fills in what was read. One class per kind of probe.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "chain/tap_path.h"
#include "text/error_info.h"

namespace vantrel {

enum class ScanOpKind : std::uint8_t {
    Move,        // walk the TAP controller from `from` to `to` by `tms`
    Shift,       // `bits` clocks in Shift-DR or Shift-IR (`from`), then on to `to`
    Idle,        // `clocks` clocks holding TMS at the level that keeps `from` (1 in Test-Logic-Reset)
    Tms,         // the clocks of `tms` as they are, from `from` to `to`
    ResetLines,  // nTRST and nSRST asserted (true) or released
};

// One queued operation. The scan layer fills in every field a kind uses, so a probe that clocks
// bits (TMS, TDI, TDO per clock) and a probe that knows named states and whole bytes can each
// take what suits it.
struct ScanOp {
    ScanOpKind kind = ScanOpKind::Move;
    TTapState from = TAP_STATE_UNKNOWN;  // the state before, as the host tracks it
    TTapState to = TAP_STATE_UNKNOWN;    // the state after
    // Move and Tms: the walk. Shift: the walk from Exit1 on to `to`, taken after the last bit,
    // whose clock has TMS 1; when `to` is the shift state itself every clock has TMS 0.
    TmsSequence tms;
    // Shift: bit k is clocked k-th, from bit k % 8 of byte k / 8 (least significant bit first).
    std::int64_t bits = 0;
    const std::uint8_t *tdi = nullptr;  // null: all zeros
    std::uint8_t *tdo = nullptr;        // null: TDO not wanted; else (bits + 7) / 8 bytes, same order
    std::int64_t clocks = 0;            // Idle
    bool trst = false;                  // ResetLines
    bool srst = false;
    RequestPurpose what;  // what the operation is for, named in an error
};

// What a probe can do beyond scans and walks.
struct ProbeCapabilities {
    bool clocksBits = true;    // takes any TMS sequence and any scan length; false: named states and whole bytes
    bool hasTrst = false;      // drives nTRST
    bool hasSrst = false;      // drives nSRST
    std::uint32_t maxTck = 0;  // highest TCK frequency in Hz; 0 when the probe sets its own
};

class ScanBackend {
public:
    virtual ~ScanBackend() = default;
    // Opening twice is harmless. Throws EAdapterError when the probe cannot be opened.
    virtual void open() = 0;
    virtual void close() = 0;
    virtual ProbeCapabilities capabilities() const = 0;
    // Carries out the operations in order and fills every Shift's tdo. Throws EAdapterError on
    // the first failure; what was read before it is not to be trusted either.
    virtual void execute(std::span<const ScanOp> ops) = 0;
    // Asks for a TCK frequency and returns the one the probe actually set (the nearest it can
    // make); 0 when the probe sets its own and takes no request.
    virtual std::uint32_t setTckFrequency(std::uint32_t hz) = 0;
    // The frequency set now; 0 when unknown.
    virtual std::uint32_t tckFrequency() const = 0;
};

}  // namespace vantrel
