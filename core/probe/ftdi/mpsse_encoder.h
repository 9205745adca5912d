// SPDX-License-Identifier: GPL-3.0-or-later
// A batch of scan operations as MPSSE commands (AN_108), and the TDO bits back out of the chip's
// replies. No USB here: the probe writes each round's commands and reads its replies.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "chain/scan_backend.h"
#include "probe/ftdi/mpsse_setup.h"

namespace vantrel {

class MpsseEncoder {
public:
    // One write and one read: the commands, and how many reply bytes they make. A batch is one
    // round unless its replies would not fit the chip's buffer.
    struct Round {
        std::size_t begin = 0;  // commands [begin, end)
        std::size_t end = 0;
        std::int64_t replyBytes = 0;
        std::size_t firstRead = 0;  // read pieces [firstRead, endRead)
        std::size_t endRead = 0;
        std::size_t firstOp = 0;  // the operations the round carries out, whole or in part
        std::size_t lastOp = 0;
        std::int64_t clocks = 0;  // TCK cycles
    };

    // The layout is not copied; it must outlive the encoder.
    explicit MpsseEncoder(const ProbeLayout &layout);

    // The pins and the TMS and TDI levels after the channel's set-up.
    void resetPins();
    // At most this many reply bytes per round (the chip's buffer, less a margin, by default).
    void setReplyBudget(std::int64_t bytes);
    std::int64_t replyBudget() const { return replyBudget_; }

    // Replaces the rounds by those of `ops`. The pins and TMS/TDI levels follow the operations.
    // Throws EModelError for an operation the probe cannot do (a reset line it does not have).
    void encode(std::span<const ScanOp> ops);
    const std::vector<Round> &rounds() const { return rounds_; }
    std::span<const std::uint8_t> commands(const Round &round) const;
    // Stores a round's reply (exactly round.replyBytes) in the Shift operations' TDO bytes.
    void decode(const Round &round, std::span<const std::uint8_t> reply) const;

    const GpioState &pins() const { return pins_; }

private:
    // Where a reply's bytes go: a whole-bytes read copies `bits` / 8 bytes; a bits read takes one
    // byte in which the chip shifted the sampled bits in from the top, the first at bit `shift`.
    struct ReadPiece {
        std::uint8_t *tdo;
        std::int64_t firstBit;
        std::int32_t bits;
        std::uint8_t shift;
        bool wholeBytes;
    };

    const ProbeLayout *layout_;
    bool clockOnly_;  // the 60 MHz chips' clock-without-data commands
    std::int64_t replyBudget_;
    GpioState pins_;
    bool tms_ = true;
    bool tdi_ = false;

    std::vector<std::uint8_t> out_;
    std::vector<ReadPiece> reads_;
    std::vector<Round> rounds_;
    std::size_t op_ = 0;  // the operation being encoded

    void startRound();
    void finishRound();
    // Room for n reply bytes in the present round, starting a new round when they do not fit.
    void reserveReply(std::int64_t n);
    // The reply bytes the present round still takes, starting a new round when it is full.
    std::int64_t replyRoom();
    void tmsClocks(std::uint32_t bits, int count, bool tdi, std::uint8_t *tdo, std::int64_t tdoBit);
    void shift(const ScanOp &op);
    void shiftBytes(const ScanOp &op, std::int64_t bytes);
    void shiftBits(const ScanOp &op, std::int64_t firstBit, int bits);
    void idle(const ScanOp &op);
    void clockOnly(std::int64_t clocks);
    void resetLines(const ScanOp &op);
};

}  // namespace vantrel
