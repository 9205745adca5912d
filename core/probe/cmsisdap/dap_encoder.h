// SPDX-License-Identifier: GPL-3.0-or-later
// A batch of the scan layer as CMSIS-DAP command packets: every walk, scan and idle run becomes
// DAP_JTAG_Sequence sequences, packed into as few packets as the probe's packet size allows (each
// command and its answer within one packet); reset lines become DAP_SWJ_Pins packets.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "chain/scan_backend.h"

namespace vantrel {

struct DapPacket {
    std::vector<std::uint8_t> bytes;  // the command
    std::size_t answerBytes = 0;      // the answer it needs (status and TDO bytes included)
    // TDO bits of the answer, in order: `bits` of them go to op's tdo from bit `firstBit` on.
    struct Capture {
        std::size_t op;
        std::int64_t firstBit;
        int bits;
    };
    std::vector<Capture> captures;
    std::size_t firstOp = 0, lastOp = 0;  // the operations it carries out (in part)
};

class DapEncoder {
public:
    // packetSize: the probe's, from DAP_Info (at least 64 bytes are assumed of every probe).
    explicit DapEncoder(int packetSize = 64);
    void setPacketSize(int packetSize);
    int packetSize() const { return packetSize_; }

    void encode(std::span<const ScanOp> ops);
    std::span<const DapPacket> packets() const { return {packets_.data(), used_}; }
    // Copies the TDO bits of a packet's answer (status byte at 1, TDO bytes from 2) into the
    // operations' tdo.
    static void decode(const DapPacket &packet, std::span<const std::uint8_t> answer, std::span<const ScanOp> ops);

private:
    int packetSize_;
    // The packets of the last batch are the first used_; the rest keep their buffers for the next.
    std::vector<DapPacket> packets_;
    std::size_t used_ = 0;
    bool open_ = false;  // the last packet is a DAP_JTAG_Sequence that takes more sequences
    std::size_t op_ = 0;

    // One sequence of `clocks` (1..64) at one TMS level; TDI from `tdi` at bit `from` (null:
    // zeros); its TDO to op's tdo at bit `from` when `capture`.
    void sequence(int clocks, bool tms, const std::uint8_t *tdi, std::int64_t from, bool capture);
    // As many sequences as it takes at one TMS level.
    void run(std::int64_t clocks, bool tms, const std::uint8_t *tdi, std::int64_t from, bool capture);
    void walk(const TmsSequence &tms);
    void resetLines(bool trst, bool srst);
    // The bytes the packet under way still has room for: command and answer.
    std::size_t commandRoom() const;
    std::size_t answerRoom() const;
    void startSequencePacket();
    // A packet of the batch, empty, its buffers kept from an earlier batch.
    DapPacket &newPacket();
    DapPacket &current() { return packets_[used_ - 1]; }
    const DapPacket &current() const { return packets_[used_ - 1]; }
};

}  // namespace vantrel
