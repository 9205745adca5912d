// SPDX-License-Identifier: GPL-3.0-or-later
// The chain both probes clock: a run through Shift-DR equals the same bits clocked one by one,
// TDO is released outside the shift states, and a stuck TDO holds.
#include "jtag_chain.h"

#include <gtest/gtest.h>

#include <memory>

#include "chip_loader.h"

namespace vantrel::sim {
namespace {

// Two chains of the same three chips (IR lengths 4, 5, 3; two with an IDCODE), each on its board.
struct Rig {
    Board board;
    std::vector<std::unique_ptr<SimChip>> chips;
    JtagChain chain{board};
    Rig() {
        chips.push_back(std::make_unique<SimChip>(inlineChip("A", 0x0970203F, 4)));
        chips.push_back(std::make_unique<SimChip>(inlineChip("B", -1, 5)));
        chips.push_back(std::make_unique<SimChip>(inlineChip("C", 0x4BA00477, 3)));
        for (auto &c : chips) chain.chips.push_back(c.get());
    }
    void toShiftDr() {
        for (bool tms : {true, true, true, true, true, false, true, false, false}) chain.clock(tms, true);
    }
};

std::vector<std::uint8_t> pattern(size_t n) {
    std::vector<std::uint8_t> bits;
    for (size_t k = 0; k < n; ++k) bits.push_back(((k * 7 + 3) % 5) < 2 ? 1 : 0);
    return bits;
}

TEST(JtagChain, RunThroughShiftDrEqualsClockingBitByBit) {
    for (const size_t n : {1U, 31U, 65U, 200U}) {
        Rig fast, slow;
        fast.toShiftDr();
        slow.toShiftDr();
        const auto tdi = pattern(n);
        std::vector<std::uint8_t> viaRun, viaClocks;
        fast.chain.shiftRun(tdi, viaRun);
        for (std::uint8_t bit : tdi) viaClocks.push_back(slow.chain.clock(false, bit != 0) ? 1 : 0);
        EXPECT_EQ(viaRun, viaClocks) << n << " bits";
        EXPECT_EQ(fast.chain.tdo(true), slow.chain.tdo(true)) << n << " bits";
        EXPECT_EQ(fast.chain.clocks(), slow.chain.clocks());
        for (size_t c = 0; c < 3; ++c)
            EXPECT_EQ(fast.chips[c]->shiftRegister(false), slow.chips[c]->shiftRegister(false)) << "chip " << c;
    }
}

// IDCODE of A (nearest TDO), BYPASS of B, IDCODE of C, then what went in at TDI.
TEST(JtagChain, ResetSelectsIdcodeAndBypass) {
    Rig rig;
    rig.toShiftDr();
    std::vector<std::uint8_t> out;
    rig.chain.shiftRun(std::vector<std::uint8_t>(70, 0), out);
    auto word = [&](size_t from) {
        std::uint32_t v = 0;
        for (size_t k = 0; k < 32; ++k) v |= static_cast<std::uint32_t>(out[from + k]) << k;
        return v;
    };
    EXPECT_EQ(word(0), 0x0970203FU);
    EXPECT_EQ(out[32], 0) << "BYPASS captures 0";
    EXPECT_EQ(word(33), 0x4BA00477U);
    EXPECT_EQ(out[65], 0) << "the first bit shifted in";
}

TEST(JtagChain, TdoIsReleasedOutsideShiftStatesAndCanStick) {
    Rig rig;
    rig.chain.clock(true, false);
    EXPECT_TRUE(rig.chain.tdo(false)) << "Test-Logic-Reset: released, pulled up";
    rig.toShiftDr();
    EXPECT_TRUE(rig.chain.tdo(false)) << "IDCODE bit 0 is 1";
    rig.chain.clock(false, false);
    EXPECT_TRUE(rig.chain.tdo(false)) << "IDCODE 0x...3F bit 1";
    rig.chain.tdoStuck = 0;
    EXPECT_FALSE(rig.chain.tdo(true));
    rig.chain.tdoStuck = -1;
    Board board;
    JtagChain wire(board);
    EXPECT_FALSE(wire.tdo(false)) << "no chips: TDO is TDI";
    EXPECT_TRUE(wire.tdo(true));
}

}  // namespace
}  // namespace vantrel::sim
