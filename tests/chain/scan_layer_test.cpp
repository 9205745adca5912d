// SPDX-License-Identifier: GPL-3.0-or-later
// The probe-neutral scan layer: TAP walks, and queued scans carried out by a probe that clocks bits
// and by one that walks named states and shifts whole bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain/interface_backend.h"
#include "chain/scan_queue.h"
#include "chain/tap_path.h"
#include "test_support.h"
#include "text/errors.h"

using namespace vantrel;

namespace {

std::string levels(TmsSequence tms) {
    std::string text;
    for (int clock = 0; clock < tms.count; ++clock) text += tms.level(clock) ? '1' : '0';
    return text;
}

// A chip behind a probe that clocks bits: its own TAP controller, a 4-bit instruction register
// capturing 0001 and a data register of `drLength` bits, clocked edge by edge as IEEE 1149.1 says
// (a clock in a shift state shifts, whatever TMS is). Each scan's TDO comes from the register.
class BitProbe : public ScanBackend {
public:
    explicit BitProbe(std::size_t drLength) : dr(drLength, 0) {}

    void open() override {}
    void close() override {}
    ProbeCapabilities capabilities() const override { return {}; }
    std::uint32_t setTckFrequency(std::uint32_t) override { return 0; }
    std::uint32_t tckFrequency() const override { return 0; }

    void execute(std::span<const ScanOp> ops) override {
        ++batches;
        if (failNext) throw EAdapterError("test");
        for (const ScanOp &op : ops) {
            if (op.kind == ScanOpKind::Move || op.kind == ScanOpKind::Tms)
                for (int c = 0; c < op.tms.count; ++c) clock(op.tms.level(c), 0);
            if (op.kind == ScanOpKind::Idle)
                for (std::int64_t c = 0; c < op.clocks; ++c) clock(state == TAP_STATE_RESET, 0);
            if (op.kind != ScanOpKind::Shift) continue;
            for (std::int64_t k = 0; k < op.bits; ++k) {
                const bool last = k + 1 == op.bits && op.to != op.from;
                const bool tdo = clock(last, op.tdi && ((op.tdi[k / 8] >> (k % 8)) & 1));
                if (op.tdo && tdo) op.tdo[k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
            }
            for (int c = 0; c < op.tms.count; ++c) clock(op.tms.level(c), 0);
        }
    }

    // One rising edge: TDO is the register's bit 0 before it; the state moves after it.
    bool clock(bool tms, bool tdi) {
        ++clocks;
        bool tdo = false;
        std::vector<std::uint8_t> *reg = state == TAP_STATE_SHIFT_IR   ? &ir
                                         : state == TAP_STATE_SHIFT_DR ? &dr
                                                                       : nullptr;
        if (reg && !reg->empty()) {
            tdo = reg->front() != 0;
            reg->erase(reg->begin());
            reg->push_back(tdi);
        }
        state = tapNext(state == TAP_STATE_UNKNOWN && tms ? TAP_STATE_RESET : state, tms);
        if (state == TAP_STATE_CAPTURE_IR) ir = {1, 0, 0, 0};
        if (state == TAP_STATE_UPDATE_DR) updated = dr;
        return tdo;
    }

    TTapState state = TAP_STATE_UNKNOWN;
    std::vector<std::uint8_t> ir = {0, 0, 0, 0};
    std::vector<std::uint8_t> dr;
    std::vector<std::uint8_t> updated;
    int batches = 0;
    long clocks = 0;
    bool failNext = false;
};

std::vector<std::uint8_t> packed(const std::vector<std::uint8_t> &bits) {
    std::vector<std::uint8_t> bytes((bits.size() + 7) / 8);
    for (std::size_t k = 0; k < bits.size(); ++k)
        if (bits[k]) bytes[k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
    return bytes;
}

}  // namespace

TEST(TapPath, KnownWalksOfIeee1149) {
    struct Case {
        TTapState from, to;
        const char *tms;
    };
    const Case cases[] = {
        {TAP_STATE_IDLE, TAP_STATE_SHIFT_DR, "100"},          {TAP_STATE_IDLE, TAP_STATE_SHIFT_IR, "1100"},
        {TAP_STATE_EXIT1_DR, TAP_STATE_UPDATE_DR, "1"},       {TAP_STATE_UPDATE_DR, TAP_STATE_SHIFT_DR, "100"},
        {TAP_STATE_EXIT1_IR, TAP_STATE_SHIFT_DR, "1100"},     {TAP_STATE_SHIFT_DR, TAP_STATE_SHIFT_DR, ""},
        {TAP_STATE_SHIFT_DR, TAP_STATE_RESET, "11111"},       {TAP_STATE_RESET, TAP_STATE_RESET, "11111"},
        {TAP_STATE_UNKNOWN, TAP_STATE_SHIFT_DR, "111110100"}, {TAP_STATE_PAUSE_DR, TAP_STATE_SHIFT_DR, "10"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(tapStateName(c.from)) + " -> " + std::string(tapStateName(c.to)));
        EXPECT_EQ(levels(tmsPath(c.from, c.to)), c.tms);
    }
}

// No walk but one to Test-Logic-Reset passes it: that would reset every chip's instruction.
TEST(TapPath, EveryWalkEndsWhereItShouldWithoutPassingReset) {
    for (int from = TAP_STATE_RESET; from <= TAP_STATE_UPDATE_IR; ++from)
        for (int to = TAP_STATE_RESET; to <= TAP_STATE_UPDATE_IR; ++to) {
            const TmsSequence tms = tmsPath(static_cast<TTapState>(from), static_cast<TTapState>(to));
            TTapState state = static_cast<TTapState>(from);
            for (int clock = 0; clock < tms.count; ++clock) {
                state = tapNext(state, tms.level(clock));
                if (to != TAP_STATE_RESET) {
                    EXPECT_NE(state, TAP_STATE_RESET) << from << " -> " << to;
                }
            }
            EXPECT_EQ(state, to) << from << " -> " << to;
            EXPECT_LE(tms.count, to == TAP_STATE_RESET ? 5 : 8);
        }
}

// Instruction then data, with the reads deferred: one batch, the captures where they belong, the
// register updated with exactly the bits shifted in, for lengths around whole bytes.
TEST(ScanQueue, OneBatchCarriesInstructionAndDataScansWithTheirReads) {
    for (const std::size_t length : {1u, 7u, 8u, 9u, 64u, 2001u}) {
        SCOPED_TRACE(length);
        BitProbe probe(length);
        for (std::size_t k = 0; k < length; ++k) probe.dr[k] = (k % 3) == 0;
        const std::vector<std::uint8_t> captured = probe.dr;
        ScanQueue queue(probe);
        queue.moveTo(TAP_STATE_IDLE);
        const auto irRead = queue.scan(true, packed({0, 1, 0, 1}), 4, TAP_STATE_IDLE, true);
        std::vector<std::uint8_t> next(length);
        for (std::size_t k = 0; k < length; ++k) next[k] = (k % 5) == 1;
        // Scans that capture on the way to Shift-DR see what the register held.
        probe.dr = captured;
        const auto drRead = queue.scan(false, packed(next), static_cast<std::int64_t>(length), TAP_STATE_IDLE, true);
        EXPECT_EQ(queue.state(), TAP_STATE_IDLE);
        queue.flush();
        EXPECT_EQ(probe.batches, 1);
        EXPECT_EQ(probe.state, TAP_STATE_IDLE);
        EXPECT_EQ(probe.ir, (std::vector<std::uint8_t>{0, 1, 0, 1}));
        EXPECT_TRUE(queue.bit(irRead, 0));
        EXPECT_FALSE(queue.bit(irRead, 1));
        ASSERT_EQ(queue.readLength(drRead), static_cast<std::int64_t>(length));
        for (std::size_t k = 0; k < length; ++k)
            ASSERT_EQ(queue.bit(drRead, static_cast<std::int64_t>(k)), captured[k] != 0) << k;
        EXPECT_EQ(probe.updated, next);
    }
}

// A failed batch leaves nothing read and the state unknown: the next walk starts with a reset.
TEST(ScanQueue, FailedBatchForgetsTheStateAndTheReads) {
    BitProbe probe(8);
    ScanQueue queue(probe);
    queue.moveTo(TAP_STATE_IDLE);
    queue.flush();
    const auto handle = queue.scan(false, {}, 8, TAP_STATE_IDLE, true);
    probe.failNext = true;
    EXPECT_THROW(queue.flush(), EAdapterError);
    EXPECT_EQ(queue.state(), TAP_STATE_UNKNOWN);
    EXPECT_TRUE(queue.read(handle).empty());
    EXPECT_TRUE(queue.empty());
    probe.failNext = false;
    queue.moveTo(TAP_STATE_SHIFT_DR);
    probe.state = TAP_STATE_PAUSE_IR;  // wherever the controller was left
    queue.flush();
    EXPECT_EQ(probe.state, TAP_STATE_SHIFT_DR);
}

// The whole-byte probe: a scan of any length leaves the register as a scan of exactly that length
// would, and the first clocks' TDO is the register's content; its walks are the adapter's own.
TEST(InterfaceBackend, ScansOfAnyLengthLeaveTheRegisterRight) {
    for (const int length : {3, 8, 13, 2041}) {
        SCOPED_TRACE(length);
        test::RecordingInterface intf;
        JtagInterfaceBackend backend(intf);
        ScanQueue queue(backend);
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(length));
        for (int k = 0; k < length; ++k) bits[static_cast<std::size_t>(k)] = (k * 7) % 3 == 0;
        queue.moveTo(TAP_STATE_SHIFT_DR);
        const auto read = queue.scan(false, packed(bits), length, TAP_STATE_UPDATE_DR, true);
        queue.flush();
        // Recreate the clock order the adapter uses: bit k from bit k mod 8 of byte n-1-k div 8.
        std::vector<std::uint8_t> clocked;
        std::vector<std::string> ops = intf.ops();
        for (const auto &call : intf.calls) {
            if (call.op != "ShiftInData") continue;
            const auto n = call.data.size();
            for (std::size_t k = 0; k < 8 * n; ++k) clocked.push_back((call.data[n - 1 - k / 8] >> (k % 8)) & 1);
        }
        ASSERT_GE(clocked.size(), bits.size());
        EXPECT_EQ(clocked.size() % 8, 0u);
        EXPECT_EQ(std::vector<std::uint8_t>(clocked.end() - length, clocked.end()), bits);
        EXPECT_EQ(ops.front(), "SetTapState");
        EXPECT_EQ(ops.back(), "SetTapState");
        EXPECT_EQ(queue.readLength(read), length);
    }
}

TEST(InterfaceBackend, FreeClocksAndResetLinesAreRefused) {
    test::RecordingInterface intf;
    JtagInterfaceBackend backend(intf);
    ScanQueue queue(backend);
    queue.moveTo(TAP_STATE_IDLE);
    queue.idle(10);
    EXPECT_THROW(queue.flush(), EModelError);
    queue.setResetLines(true, false);
    EXPECT_THROW(queue.flush(), EModelError);
}
