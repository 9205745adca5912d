// SPDX-License-Identifier: GPL-3.0-or-later
// Boundary registers on the board: SAMPLE sees ties and drivers, EXTEST drives nets, INTEST and pulls.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "usb_link.h"

namespace vantrel::sim::test {
namespace {

// Six cells: 5 I0 in, 4 I1 in, 3 O0 tri-state out (control 2), 1 B0 bidir (control 0, pull-up).
constexpr const char *kTinyBsdl = R"bsdl(entity TINY is
  generic (PHYSICAL_PIN_MAP : string := "P");
  port (I0, I1 : in bit; O0 : out bit; B0 : inout bit; TCK, TMS, TDI : in bit; TDO : out bit);
  use STD_1149_1_2001.all;
  attribute INSTRUCTION_LENGTH of TINY : entity is 3;
  attribute INSTRUCTION_OPCODE of TINY : entity is
    "EXTEST (000)," &
    "SAMPLE (001)," &
    "IDCODE (010)," &
    "INTEST (011)," &
    "BYPASS (111)";
  attribute INSTRUCTION_CAPTURE of TINY : entity is "001";
  attribute IDCODE_REGISTER of TINY : entity is
    "0001" &
    "0000000000000001" &
    "00000011111" &
    "1";
  attribute BOUNDARY_LENGTH of TINY : entity is 6;
  attribute BOUNDARY_REGISTER of TINY : entity is
    "5 (BC_1, I0, input, X)," &
    "4 (BC_1, I1, input, X)," &
    "3 (BC_1, O0, output3, X, 2, 0, Z)," &
    "2 (BC_1, *, control, 0)," &
    "1 (BC_7, B0, bidir, X, 0, 0, PULL1)," &
    "0 (BC_1, *, control, 0)";
end TINY;
)bsdl";

enum : std::uint64_t { kExtest = 0, kSample = 1, kIntest = 3 };

// Packs bits by clock (clock k at bit k mod 8 of byte n-1-k div 8), first bits padding.
std::vector<std::uint8_t> pack(const std::vector<int> &bits) {
    const size_t n = (bits.size() + 7) / 8, pad = 8 * n - bits.size();
    std::vector<std::uint8_t> bytes(n, 0);
    for (size_t i = 0; i < bits.size(); ++i) {
        const size_t k = pad + i;
        if (bits[i]) bytes[n - 1 - k / 8] |= static_cast<std::uint8_t>(1U << (k % 8));
    }
    return bytes;
}

int bitAt(const std::vector<std::uint8_t> &bytes, size_t k) {
    return (bytes[bytes.size() - 1 - k / 8] >> (k % 8)) & 1;
}

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("vsim_board_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "tiny.bsd") << kTinyBsdl;
        const std::string text =
            "adapter\nchip A bsdl=tiny.bsd core=low\nchip B bsdl=tiny.bsd core=high\n"
            "net A.O0 B.I0\ntie A.I0 high\ntie A.I1 low\n";
        ASSERT_EQ(vsim_load_scenario_text(text.c_str(), dir.string().c_str()), 0) << vsim_last_error();
        link = std::make_unique<UsbLink>();
    }
    void TearDown() override {
        link.reset();
        std::filesystem::remove_all(dir);
    }
    // A's opcode, then B's: A sits nearest TDO, so its bits travel first.
    void load(std::uint64_t a, std::uint64_t b) {
        std::vector<int> bits;
        for (std::uint64_t op : {a, b})
            for (int i = 0; i < 3; ++i) bits.push_back(static_cast<int>((op >> i) & 1U));
        link->loadIr(pack(bits));
    }
    // Shifts both boundary registers (A cells 0..5, then B cells 0..5) and returns the captured bits.
    std::vector<int> shiftCells(const std::map<int, int> &aCells = {}, const std::map<int, int> &bCells = {}) {
        std::vector<int> bits(12, 0);
        for (auto [cell, v] : aCells) bits[static_cast<size_t>(cell)] = v;
        for (auto [cell, v] : bCells) bits[static_cast<size_t>(6 + cell)] = v;
        link->shift(pack(bits));
        const auto out = link->read(2);
        std::vector<int> captured;
        for (size_t k = 0; k < 12; ++k) captured.push_back(bitAt(out, k));
        return captured;
    }
    void update() {
        EXPECT_EQ(link->tap(kUpdateDr), kUpdateDr);
        EXPECT_EQ(link->tap(kShiftDr), kShiftDr);  // passes Capture-DR again
    }

    std::filesystem::path dir;
    std::unique_ptr<UsbLink> link;
};

TEST_F(BoardTest, SampleCapturesTiesAndTheOtherChipsOutput) {
    load(kSample, kSample);
    const auto cells = shiftCells();
    EXPECT_EQ(cells[5], 1) << "A.I0 tied high";
    EXPECT_EQ(cells[4], 0) << "A.I1 tied low";
    EXPECT_EQ(cells[6 + 5], 0) << "B.I0 sees A's core driving O0 low";
    EXPECT_EQ(cells[6 + 3], 1) << "B's core drives its O0 high";
    EXPECT_EQ(cells[1], 1) << "A.B0 is an input for the core; its pull-up holds it high";
    EXPECT_EQ(vsim_drive_pin("A", "B0", 0), 0);
    link->tap(kUpdateDr);
    link->tap(kShiftDr);
    EXPECT_EQ(shiftCells()[1], 0) << "driven low from the board";
}

TEST_F(BoardTest, ExtestDrivesTheNetSeenByAnotherChipsSample) {
    load(kExtest, kSample);
    struct Case {
        int data, enable, expected;
        const char *what;
    };
    const Case cases[] = {
        {1, 1, 1, "driven high"},
        {0, 1, 0, "driven low"},
        {0, 0, 1, "disabled: the net floats and reads high"},
    };
    for (const auto &c : cases) {
        shiftCells({{3, c.data}, {2, c.enable}});
        update();
        EXPECT_EQ(vsim_pin_level("B", "I0"), c.expected) << c.what;
        EXPECT_EQ(shiftCells({{3, c.data}, {2, c.enable}})[6 + 5], c.expected) << c.what;
    }
    EXPECT_EQ(link->tap(kReset), kReset);
    EXPECT_EQ(vsim_pin_level("B", "I0"), 0) << "after reset A's core drives O0 low again";
}

TEST_F(BoardTest, IntestDrivesPinsFromLatchesAndCapturesTheCore) {
    load(kIntest, kSample);
    shiftCells({{3, 1}, {2, 1}});
    update();
    EXPECT_EQ(vsim_pin_level("A", "O0"), 1);
    EXPECT_EQ(shiftCells({{3, 1}, {2, 1}})[3], 0) << "A's output cell captures what its core (low) computes";
}

// A clock and a counter bit toggle at every Capture-DR (the counter counting the clock's rising edges),
// over the chip's own outputs.
TEST_F(BoardTest, TogglesChangeAtEveryCapture) {
    link.reset();
    const std::string text =
        "adapter\nchip A bsdl=tiny.bsd core=low\nchip B bsdl=tiny.bsd\nnet A.O0 B.I1\n"
        "toggle A.I0\ntoggle A.I1 every=2 phase=1\ntoggle A.O0 every=3\n";
    ASSERT_EQ(vsim_load_scenario_text(text.c_str(), dir.string().c_str()), 0) << vsim_last_error();
    link = std::make_unique<UsbLink>();
    load(kSample, kSample);
    std::string clock, counter, driven;
    for (int pass = 0; pass < 8; ++pass) {
        const auto cells = shiftCells();
        clock += static_cast<char>('0' + cells[5]);
        counter += static_cast<char>('0' + cells[4]);
        driven += static_cast<char>('0' + cells[6 + 4]);
        update();
    }
    // The first pass is the first Capture-DR: loading the instructions passes none.
    EXPECT_EQ(clock, "01010101");
    EXPECT_EQ(counter, "01100110");
    EXPECT_EQ(driven, "00011100") << "the board drive wins over A's core driving O0 low";
}

// A lifted pin leaves its net (and whatever drives the net through its name) and floats high;
// a short joins two nets, where low wins.
TEST_F(BoardTest, OpenAndShortChangeWhatTheReceivingChipCaptures) {
    struct Case {
        const char *extra;  // lines added to the fixture's board
        int bI0, aI0, aI1;  // what B.I0 (A.O0 drives it low), A.I0 (tied high), A.I1 (tied low) capture
    };
    const Case cases[] = {
        {"", 0, 1, 0},
        {"open B.I0\n", 1, 1, 0},
        {"open A.I1\n", 0, 1, 1},
        {"short A.I0 A.I1\n", 0, 0, 0},
        {"short A.I0 B.I0\n", 1, 1, 0},
        {"short A.I0 B.I0\nopen A.I0\n", 1, 1, 0},  // the tie named through A.I0 stays on the net
    };
    for (const auto &c : cases) {
        link.reset();
        // The open and short lines stand before the net and tie lines they change.
        const std::string text = std::string("adapter\nchip A bsdl=tiny.bsd core=low\n") + c.extra +
                                 "chip B bsdl=tiny.bsd core=high\nnet A.O0 B.I0\ntie A.I0 high\ntie A.I1 low\n";
        ASSERT_EQ(vsim_load_scenario_text(text.c_str(), dir.string().c_str()), 0) << vsim_last_error();
        link = std::make_unique<UsbLink>();
        load(kSample, kSample);
        const auto cells = shiftCells();
        EXPECT_EQ(cells[6 + 5], c.bI0) << c.extra;
        EXPECT_EQ(cells[5], c.aI0) << c.extra;
        EXPECT_EQ(cells[4], c.aI1) << c.extra;
    }
    // The lifted pin is a net of its own: driving it leaves the net it was lifted from alone.
    EXPECT_EQ(vsim_drive_pin("A", "I0", 0), 0);
    EXPECT_EQ(vsim_pin_level("A", "I0"), 0);
    EXPECT_EQ(vsim_pin_level("B", "I0"), 1);
}

TEST_F(BoardTest, OpenAndShortTakeExistingPorts) {
    struct Case {
        const char *line, *message;
    };
    const Case cases[] = {
        {"open A.NOPE", "line 4: chip 'A' has no port 'NOPE'"},
        {"open A.I0 B.I0", "line 4: open takes one chip.port"},
        {"short A.I0", "line 4: short takes two chip.port"},
        {"short A.I0 A.I0", "line 4: short needs two different ports"},
        {"short A.I0 Z.I0", "line 4: unknown chip 'Z'"},
    };
    for (const auto &c : cases) {
        const std::string text = std::string("adapter\nchip A bsdl=tiny.bsd\nchip B bsdl=tiny.bsd\n") + c.line + "\n";
        EXPECT_EQ(vsim_load_scenario_text(text.c_str(), dir.string().c_str()), -1) << c.line;
        EXPECT_NE(std::string(vsim_last_error()).find(c.message), std::string::npos) << vsim_last_error();
    }
}

TEST_F(BoardTest, UnknownChipOrPortIsRefused) {
    EXPECT_EQ(vsim_pin_level("A", "NOPE"), -1);
    EXPECT_EQ(vsim_pin_level("Z", "I0"), -1);
    EXPECT_EQ(vsim_drive_pin("A", "I0", 2), -1);
}

}  // namespace
}  // namespace vantrel::sim::test
