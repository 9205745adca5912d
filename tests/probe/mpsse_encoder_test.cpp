// SPDX-License-Identifier: GPL-3.0-or-later
// The MPSSE encoding judged by an AN_108 interpreter: the clocks, TMS and TDI levels a batch makes
// on the pins, and the TDO bits read back from a data register, on every chip kind.
#include <gtest/gtest.h>

#include <random>

#include "chain/scan_queue.h"
#include "probe/ftdi/mpsse_setup.h"
#include "probe_test_support.h"
#include "text/errors.h"

using namespace vantrel;
using vantrel::test::InterpretedBackend;
using vantrel::test::MpsseInterpreter;
using vantrel::test::testLayout;

namespace {

std::vector<bool> randomBits(std::int64_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<bool> bits(static_cast<std::size_t>(n));
    for (auto &&b : bits) b = (rng() & 1u) != 0;
    return bits;
}

std::vector<std::uint8_t> packed(const std::vector<bool> &bits) {
    std::vector<std::uint8_t> bytes((bits.size() + 7) / 8);
    for (std::size_t k = 0; k < bits.size(); ++k)
        if (bits[k]) bytes[k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
    return bytes;
}

// The clocks made while the controller stood in a shift state.
std::vector<MpsseInterpreter::Clock> shiftClocks(const MpsseInterpreter &chip) {
    std::vector<MpsseInterpreter::Clock> result;
    for (const auto &c : chip.clocks)
        if (isShiftState(c.before)) result.push_back(c);
    return result;
}

}  // namespace

// A scan of N bits through an N-bit register: every shift clock carries the next TDI bit with TMS
// 0, except that the last leaves the shift state with TMS 1 when the scan ends elsewhere; TDO
// gives the register's old content; nothing is clocked beyond the walks and the N bits.
TEST(MpsseEncoder, ScanClocksEveryBitOnceAndReadsTheRegister) {
    const std::int64_t lengths[] = {1, 2, 7, 8, 9, 16, 17, 100, 2000, 4000};
    const TTapState ends[] = {TAP_STATE_UPDATE_DR, TAP_STATE_PAUSE_DR, TAP_STATE_IDLE, TAP_STATE_SHIFT_DR};
    for (const char *chipName : {"ft2232h", "ft232h", "ft2232d"}) {
        for (const std::int64_t bits : lengths) {
            for (const TTapState end : ends) {
                for (const bool read : {true, false}) {
                    for (const bool withTdi : {true, false}) {
                        SCOPED_TRACE(std::string(chipName) + ", " + std::to_string(bits) + " bits to " +
                                     std::string(tapStateName(end)) + (read ? ", read" : "") +
                                     (withTdi ? ", TDI given" : ", TDI zeros"));
                        const auto old = randomBits(bits, static_cast<unsigned>(bits));
                        const auto tdi = withTdi ? randomBits(bits, static_cast<unsigned>(bits) + 7)
                                                 : std::vector<bool>(static_cast<std::size_t>(bits));
                        InterpretedBackend backend(testLayout(chipName), old);
                        ScanQueue queue(backend);
                        const auto handle =
                            queue.scan(false, withTdi ? packed(tdi) : std::vector<std::uint8_t>{}, bits, end, read);
                        queue.flush();

                        const auto &chip = backend.chip;
                        ASSERT_TRUE(chip.rejected.empty());
                        EXPECT_EQ(chip.state, end);
                        const auto shifts = shiftClocks(chip);
                        ASSERT_EQ(static_cast<std::int64_t>(shifts.size()), bits);
                        for (std::int64_t k = 0; k < bits; ++k) {
                            const auto &c = shifts[static_cast<std::size_t>(k)];
                            ASSERT_EQ(c.tdi, tdi[static_cast<std::size_t>(k)]) << "bit " << k;
                            ASSERT_EQ(c.tms, k == bits - 1 && end != TAP_STATE_SHIFT_DR) << "bit " << k;
                        }
                        const int walks = tmsPath(TAP_STATE_UNKNOWN, TAP_STATE_SHIFT_DR).count +
                                          (end == TAP_STATE_SHIFT_DR ? 0 : tmsPath(TAP_STATE_EXIT1_DR, end).count);
                        EXPECT_EQ(static_cast<std::int64_t>(chip.clocks.size()), walks + bits);
                        EXPECT_EQ(chip.dataRegister(), tdi);
                        // The walk to Run-Test/Idle passes Update-DR too.
                        EXPECT_EQ(chip.updates, end == TAP_STATE_UPDATE_DR || end == TAP_STATE_IDLE ? 1 : 0);
                        if (read) {
                            EXPECT_EQ(std::vector<std::uint8_t>(queue.read(handle).begin(), queue.read(handle).end()),
                                      packed(old));
                        }
                        if (std::string(chipName) != "ft2232d") {
                            EXPECT_EQ(backend.rounds, 1);
                        }
                    }
                }
            }
        }
    }
}

// Replies larger than the budget split the batch into rounds at command boundaries; every round
// stays within it, and the bits come back in place across the seams.
TEST(MpsseEncoder, RepliesBeyondTheBudgetSplitIntoRounds) {
    const auto ir = randomBits(37, 1);
    const auto dr = randomBits(203, 2);
    std::vector<bool> reg = randomBits(240, 3);
    for (const std::int64_t budget : {1, 2, 3, 10, 27}) {
        SCOPED_TRACE("budget " + std::to_string(budget));
        InterpretedBackend backend(testLayout("ft2232h"), reg);
        backend.encoder.setReplyBudget(budget);
        ScanQueue queue(backend);
        const auto irRead = queue.scan(true, packed(ir), 37, TAP_STATE_PAUSE_IR, true);
        queue.idle(20);
        const auto drRead = queue.scan(false, packed(dr), 203, TAP_STATE_UPDATE_DR, true);
        queue.flush();
        EXPECT_GT(backend.rounds, 1);
        EXPECT_LE(backend.maxReply, budget);
        // The register is 240 bits: the IR scan reads its first 37, the DR scan the next 203.
        EXPECT_EQ(std::vector<std::uint8_t>(queue.read(irRead).begin(), queue.read(irRead).end()),
                  packed({reg.begin(), reg.begin() + 37}));
        EXPECT_EQ(std::vector<std::uint8_t>(queue.read(drRead).begin(), queue.read(drRead).end()),
                  packed({reg.begin() + 37, reg.end()}));
        EXPECT_EQ(backend.chip.state, TAP_STATE_UPDATE_DR);
    }
}

// Idle clocks hold TMS at the level that keeps the state; an FT2232D is sent no 60 MHz-only
// command for them.
TEST(MpsseEncoder, IdleClocksHoldTheState) {
    for (const char *chipName : {"ft2232h", "ft2232d"}) {
        for (const TTapState stable : {TAP_STATE_IDLE, TAP_STATE_RESET, TAP_STATE_PAUSE_DR}) {
            for (const std::int64_t n : {1, 5, 7, 8, 9, 100, 70001}) {
                SCOPED_TRACE(std::string(chipName) + " " + std::string(tapStateName(stable)) + " " + std::to_string(n));
                InterpretedBackend backend(testLayout(chipName), {});
                ScanQueue queue(backend);
                queue.moveTo(stable);
                queue.flush();
                const std::size_t before = backend.chip.clocks.size();
                queue.idle(n);
                queue.flush();
                const auto &chip = backend.chip;
                ASSERT_TRUE(chip.rejected.empty());
                ASSERT_EQ(static_cast<std::int64_t>(chip.clocks.size() - before), n);
                for (std::size_t k = before; k < chip.clocks.size(); ++k)
                    ASSERT_EQ(chip.clocks[k].before, stable) << "clock " << k - before;
                EXPECT_EQ(chip.state, stable);
            }
        }
    }
}

// A TMS sequence is clocked as given, seven clocks to a command at most.
TEST(MpsseEncoder, TmsSequencesAsGiven) {
    InterpretedBackend backend(testLayout("ft232h"), {});
    ScanQueue queue(backend);
    queue.moveTo(TAP_STATE_RESET);
    TmsSequence walk;
    for (const bool tms : {false, true, false, false, true, true, false, true, false, false, false, true, true})
        walk.append(tms);
    queue.clockTms(walk);
    queue.flush();
    const auto &clocks = backend.chip.clocks;
    ASSERT_EQ(clocks.size(), 5u + 13u);
    for (int k = 0; k < walk.count; ++k) EXPECT_EQ(clocks[5 + static_cast<std::size_t>(k)].tms, walk.level(k));
    EXPECT_EQ(backend.chip.state, queue.state());
}

namespace {

ProbeLayout layoutWithLines(const std::string &lowValue, const std::string &lowDirection, const std::string &lines) {
    return testLayout("ft2232h", lines, lowValue, lowDirection);
}

}  // namespace

// Reset lines change only their pins, as the layout wires them: push-pull drives both levels,
// open-drain switches the pin between output (asserted) and input, an enable follows its line.
TEST(MpsseEncoder, ResetLinesTouchOnlyTheirPins) {
    struct Case {
        const char *lowValue;
        const char *lowDirection;
        const char *lines;
        std::uint8_t assertedValue, assertedDirection, releasedValue, releasedDirection;
    };
    const Case cases[] = {
        {"0x38", "0x3b", "trst = low.4 active-low\nsrst = low.5 active-low\n", 0x00, 0x3b, 0x30, 0x3b},
        {"0x08", "0x1b", "trst = low.4 active-high\nsrst = low.5 active-low open-drain\n", 0x10, 0x3b, 0x00, 0x1b},
        {"0x48", "0xdb", "trst = low.6 active-low\ntrst.enable = low.7 active-high\nsrst = low.4 active-high\n", 0x90,
         0xdb, 0x40, 0xdb},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        const ProbeLayout layout = layoutWithLines(c.lowValue, std::string(c.lowDirection), c.lines);
        InterpretedBackend backend(layout, {});
        ScanQueue queue(backend);
        queue.setResetLines(true, true);
        queue.flush();
        const std::uint8_t jtagPins = 0x0F;
        EXPECT_EQ(backend.chip.low & ~jtagPins, c.assertedValue);
        EXPECT_EQ(backend.chip.lowDirection, c.assertedDirection);
        queue.setResetLines(false, false);
        queue.flush();
        EXPECT_EQ(backend.chip.low & ~jtagPins, c.releasedValue);
        EXPECT_EQ(backend.chip.lowDirection, c.releasedDirection);
    }
}

// Writing the pins keeps TMS and TDI where the walk left them: in Shift-DR the next scan still
// shifts every bit, none of it leaks into a TAP move.
TEST(MpsseEncoder, PinWritesInShiftDrKeepTms) {
    const auto tdi = randomBits(16, 5);
    InterpretedBackend backend(layoutWithLines("0x28", "0x2b", "srst = low.5 active-low\n"), randomBits(16, 6));
    ScanQueue queue(backend);
    queue.moveTo(TAP_STATE_SHIFT_DR);
    queue.setResetLines(false, true);
    queue.setResetLines(false, false);
    queue.scan(false, packed(tdi), 16, TAP_STATE_SHIFT_DR, false);
    queue.flush();
    EXPECT_EQ(backend.chip.state, TAP_STATE_SHIFT_DR);
    EXPECT_EQ(backend.chip.dataRegister(), tdi);
}

TEST(MpsseEncoder, AssertingAMissingLineIsAnError) {
    InterpretedBackend backend(testLayout("ft232h"), {});
    ScanQueue queue(backend);
    queue.setResetLines(false, false);
    EXPECT_NO_THROW(queue.flush());
    queue.setResetLines(false, true);
    EXPECT_THROW(queue.flush(), EModelError);
}

// The set-up: the pins come up with every buffer off, and only the last pin write switches them
// on; an FT2232D gets none of the 60 MHz-only commands, and the divisor is the one asked for.
TEST(MpsseSetup, BuffersComeOnLastAndTheFt2232dGetsNoHighSpeedCommand) {
    for (const char *chipName : {"ft2232h", "ft2232d", "ft4232h"}) {
        SCOPED_TRACE(chipName);
        const ProbeLayout layout =
            testLayout(chipName, "enable = low.4 active-low, low.6 active-high\n", "0x48", "0x5b");
        MpsseInterpreter chip(chipInfo(layout.chip).highSpeed);
        chip.run(setupCommands(layout, 1234));
        EXPECT_TRUE(chip.rejected.empty());
        EXPECT_TRUE(chip.clocks.empty());
        EXPECT_EQ(chip.divisor, 1234);
        ASSERT_EQ(chip.lowWrites.size(), 2u);
        EXPECT_EQ(chip.lowWrites[0], std::make_pair(std::uint8_t{0x18}, std::uint8_t{0x5b}));  // buffers off
        EXPECT_EQ(chip.lowWrites[1], std::make_pair(std::uint8_t{0x48}, std::uint8_t{0x5b}));  // as the layout says
        chip.run(shutdownCommands(layout));
        EXPECT_EQ(chip.lowWrites.back().first, 0x18);
    }
}
