// SPDX-License-Identifier: GPL-3.0-or-later
// One shift pass: buffer layouts, call order and the captured bits.
#include <gtest/gtest.h>

#include <stdexcept>

#include "chain/scan_chain.h"
#include "model/jtag_device.h"
#include "test_support.h"
#include "text/errors.h"

using namespace vantrel;
using vantrel::test::RecordingInterface;

namespace {

// A device whose register holds cells 0..highest (listed from the top down) and a recording adapter.
struct Rig {
    explicit Rig(int highest, const std::string &safe = "X") {
        std::string text = "entity Chip is\nattribute BOUNDARY_REGISTER of Chip : entity is\n";
        for (int n = highest; n >= 0; --n) {
            // Appended piece by piece: GCC 12 wrongly warns about "literal" + std::string in release builds.
            text.append("\"").append(std::to_string(n)).append(" (BC_1, P").append(std::to_string(n));
            text.append(", input, ").append(safe).append(")").append(n ? ",\" &\n" : "\";\n");
        }
        text += "end Chip;\n";
        auto file = std::make_unique<TBSDLFile>();
        file->LoadFromText(highest >= 0 ? text : "entity Chip is\nend Chip;\n");
        device = std::make_unique<TJTAGDevice>(std::move(file), 0);
        device->SetJTAGInterface(&intf);
        chain = std::make_unique<TScanChain>(intf, std::vector<TJTAGDevice *>{device.get()});
        intf.calls.clear();
    }
    TJTAGBoundaryCell &cell(int number) {
        for (auto &c : device->FPins->FBoundaryRegister)
            if (c.CELLNUMBER == number) return c;
        throw std::out_of_range("no cell");
    }
    std::vector<std::uint8_t> sent() const { return intf.calls.at(1).data; }

    RecordingInterface intf;
    std::unique_ptr<TJTAGDevice> device;
    std::unique_ptr<TScanChain> chain;  // goes before the device
};

}  // namespace

// The adapter clocks bit k of an n-byte shift from, and records TDO bit k into, bit k mod 8 of byte
// n-1-k div 8. For a lone register of m cells shifted in whole bytes, cell c keeps the bit clocked at
// (8n - m) + c and leaves the chain at clock c. The 8n - m >= 2 clocks before the cells are the guard,
// 1, 0, 1, ... from clock 0: they leave the chain after the cells.
TEST(ShiftInOut, CallOrderAndSizes) {
    Rig rig(10);
    rig.device->ShiftInOut();
    ASSERT_EQ(rig.intf.ops(), (std::vector<std::string>{"SetTapState", "ShiftInData", "ShiftOutData", "SetTapState"}));
    // Shift-DR is reached through Capture-DR unless the controller stands there already; Update-DR
    // makes the chip take the shifted bits, and the controller waits there for the next pass.
    EXPECT_EQ(rig.intf.calls[0].state, TAP_STATE_SHIFT_DR);
    EXPECT_EQ(rig.intf.calls[1].data.size(), 2u);
    EXPECT_EQ(rig.intf.calls[2].data.size(), 2u);
    EXPECT_EQ(rig.intf.calls[3].state, TAP_STATE_UPDATE_DR);
}

TEST(ShiftInOut, LayoutTableForLength10) {
    // 11 cells in 16 clocks: cell c keeps clock 5 + c and leaves at clock c; the guard is clocks 0..4
    // (byte 1: 0x15).
    const struct {
        int cell;
        size_t outByte;
        int outBit;
        size_t inByte;
        int inBit;
    } cases[] = {{0, 1, 5, 1, 0}, {2, 1, 7, 1, 2}, {3, 0, 0, 1, 3}, {6, 0, 3, 1, 6},
                 {7, 0, 4, 1, 7}, {8, 0, 5, 0, 0}, {10, 0, 7, 0, 2}};
    for (const auto &c : cases) {
        Rig rig(10);
        rig.cell(c.cell).VALUE = true;
        rig.intf.captured = {0, 0};
        rig.intf.captured[c.inByte] = static_cast<std::uint8_t>(1u << c.inBit);
        rig.device->ShiftInOut();
        std::vector<std::uint8_t> want{0, 0x15};
        want[c.outByte] |= static_cast<std::uint8_t>(1u << c.outBit);
        EXPECT_EQ(rig.sent(), want) << c.cell;
        for (int n = 0; n <= 10; ++n) {
            EXPECT_TRUE(rig.cell(n).READ) << n;
            EXPECT_EQ(rig.cell(n).INVALUE, n == c.cell) << c.cell << " read into " << n;
            EXPECT_EQ(rig.cell(n).VALUE, n == c.cell) << "VALUE is never changed";
        }
    }
}

TEST(ShiftInOut, EveryCellIsSentAndCapturedWhateverTheLength) {
    // 14 cells and the guard fill two bytes exactly; 16 and 17 need a third, and the top cell is no
    // longer lost. Captured: every cell 1, then the guard's 1, 0, 1, ... in the clocks after the cells.
    const struct {
        int highest;
        std::vector<std::uint8_t> sent, captured;
    } cases[] = {
        {13, {0xFF, 0xFD}, {0x7F, 0xFF}},              // guard at clocks 0, 1; back at 14, 15
        {15, {0xFF, 0xFF, 0x55}, {0x55, 0xFF, 0xFF}},  // eight guard clocks, byte 2
        {16, {0xFF, 0xFF, 0xD5}, {0xAB, 0xFF, 0xFF}},  // seven guard clocks (byte 2, bits 0..6) come first
    };
    for (const auto &c : cases) {
        const int highest = c.highest;
        SCOPED_TRACE(highest);
        Rig rig(highest);
        for (auto &cell : rig.device->FPins->FBoundaryRegister) cell.VALUE = true;
        rig.intf.captured = c.captured;
        rig.device->ShiftInOut();
        EXPECT_EQ(rig.sent(), c.sent);
        for (int n = 0; n <= highest; ++n) EXPECT_TRUE(rig.cell(n).READ && rig.cell(n).INVALUE) << n;
    }
}

TEST(ShiftInOut, TwoPassesSendTheSameBytesAndSafeOneGoesFirst) {
    Rig rig(10, "1");
    rig.cell(3).VALUE = false;
    rig.device->ShiftInOut();
    rig.device->ShiftInOut();
    ASSERT_EQ(rig.intf.calls.size(), 8u);
    // Cells 0..10 at clocks 5..15 except cell 3 (clock 8: byte 0 bit 0); the guard at clocks 0, 2, 4.
    EXPECT_EQ(rig.intf.calls[1].data, (std::vector<std::uint8_t>{0xFE, 0xF5}));
    EXPECT_EQ(rig.intf.calls[5].data, rig.intf.calls[1].data);
}

TEST(ShiftInOut, BypassAndIdcodeSelectNoBoundaryCells) {
    for (const char *instruction : {"BYPASS", "IDCODE"}) {
        SCOPED_TRACE(instruction);
        Rig rig(10);
        rig.device->FInstruction = instruction;
        rig.intf.captured = {0xAA};  // a one-bit register captures 0; the guard follows
        rig.device->ShiftInOut();
        EXPECT_EQ(rig.sent().size(), 1u) << "one byte covers the one-bit register";
        EXPECT_FALSE(rig.cell(0).READ) << "the boundary register is not in the path";
    }
}

// A chain nearest TDO first: A in BYPASS (1 bit), B in SAMPLE (cells 0..10), C in EXTEST (cells 0..3).
// Path: A at clock 0, B's cells at 1..11, C's at 12..15 (sent eight clocks later, after the guard);
// 24 clocks.
TEST(ShiftInOut, ChainPassScansEveryDeviceInItsPlace) {
    Rig a(10), b(10), c(3);
    RecordingInterface intf;
    std::vector<TJTAGDevice *> chain = {a.device.get(), b.device.get(), c.device.get()};
    for (auto *device : chain) device->SetJTAGInterface(&intf);
    TScanChain whole(intf, chain);
    a.device->FInstruction = "BYPASS";
    b.device->FInstruction = "SAMPLE";
    c.device->FInstruction = "EXTEST";
    b.cell(0).VALUE = true;  // clock 9: byte 1 bit 1
    c.cell(3).VALUE = true;  // clock 23: byte 0 bit 7
    intf.calls.clear();
    intf.captured = {0x55, 0x10, 0x04};  // the guard, clocks 12 (C cell 0) and 2 (B cell 1)
    b.device->ShiftInOut();
    ASSERT_GE(intf.calls.size(), 2u);
    EXPECT_EQ(intf.calls[1].data, (std::vector<std::uint8_t>{0x80, 0x02, 0x55}));
    EXPECT_TRUE(b.cell(1).INVALUE);
    EXPECT_FALSE(b.cell(0).INVALUE);
    EXPECT_TRUE(c.cell(0).INVALUE);
    EXPECT_TRUE(c.cell(3).READ);
    EXPECT_FALSE(a.cell(0).READ);
}

// A BYPASS register captures 0: a 1 there comes from a broken chain or a wrong file, never from the
// chip. The pass fails naming the chip, and no cell counts as read.
TEST(ShiftInOut, BypassBitOfOneIsImpossibleData) {
    Rig a(10), b(10);
    RecordingInterface intf;
    std::vector<TJTAGDevice *> chain = {a.device.get(), b.device.get()};
    for (auto *device : chain) device->SetJTAGInterface(&intf);
    TScanChain whole(intf, chain);
    a.device->FName = "A";
    a.device->FInstruction = "BYPASS";
    b.device->FInstruction = "SAMPLE";
    intf.captured = {0x00, 0x01};  // 16 clocks: A's bit at clock 0 (byte 1 bit 0), B's cells at 1..11
    try {
        b.device->ShiftInOut();
        ADD_FAILURE() << "read";
    } catch (const EModelError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::ImpossibleBypass);
        EXPECT_EQ(e.info().chip, "A");
        EXPECT_EQ(std::string(e.what()),
                  "impossible data from the chain: A must give 0 in BYPASS, it gave 1. A BSDL file does not fit its "
                  "chip (compare manufacturer and device), TDO is stuck, or the chain is broken.");
    }
    for (const auto &cell : b.device->FPins->FBoundaryRegister) EXPECT_FALSE(cell.READ);
}

TEST(ShiftInOut, UntouchedBufferReadsBackTheOutgoingBits) {
    Rig rig(10);
    rig.cell(0).VALUE = true;  // sent at clock 5, which reads back as cell 5
    rig.device->ShiftInOut();
    EXPECT_TRUE(rig.cell(5).INVALUE);
    EXPECT_TRUE(rig.cell(0).INVALUE) << "the guard's first one, clock 0";
    EXPECT_FALSE(rig.cell(1).INVALUE);
}

TEST(ShiftInOut, ElementsWithTheSameNumberAllGetTheBit) {
    Rig rig(10);
    auto &reg = rig.device->FPins->FBoundaryRegister;
    reg[0].CELLNUMBER = 2;  // two elements now carry number 2
    rig.intf.captured = {0x00, 0x04};
    rig.device->ShiftInOut();
    int hits = 0;
    for (const auto &c : reg)
        if (c.CELLNUMBER == 2) hits += c.INVALUE && c.READ;
    EXPECT_EQ(hits, 2);
}

TEST(ShiftInOut, EmptyRegisterStillMakesTheCalls) {
    Rig rig(-1);
    EXPECT_EQ(rig.device->FPins->FBoundaryLength, 0);
    rig.device->ShiftInOut();
    ASSERT_EQ(rig.intf.ops(), (std::vector<std::string>{"SetTapState", "ShiftInData", "ShiftOutData", "SetTapState"}));
    EXPECT_TRUE(rig.intf.calls[1].data.empty());
    EXPECT_TRUE(rig.intf.calls[2].data.empty());
}

// TDO stuck at one level through the cells and the guard: one message, no cell read, the pass rate
// forgotten, and the next pass fails alike.
TEST(ShiftInOut, StuckTdoIsNamedAndNothingIsRead) {
    for (const std::uint8_t level : {0xFF, 0x00}) {
        SCOPED_TRACE(static_cast<int>(level));
        Rig rig(20);
        rig.device->ShiftInOut();
        rig.device->ShiftInOut();
        ASSERT_GT(rig.chain->CyclesPerSecond(), 0);
        rig.intf.captured.assign(4, level);
        for (int pass = 0; pass < 2; ++pass) {
            try {
                rig.device->ShiftInOut();
                ADD_FAILURE() << "read";
            } catch (const StuckTdoError &e) {
                EXPECT_EQ(std::string(e.what()),
                          std::string("TDO stays at ") + (level ? "1 (high)" : "0 (low)") +
                              " while shifting: no chip answers. Check the TDO line, the cable and the board's power.");
                EXPECT_EQ(e.kind(), ErrorKind::StuckTdo);
                EXPECT_EQ(e.info().high, level != 0);
                EXPECT_EQ(e.info().when, StuckWhen::Shifting);
            }
            for (const auto &cell : rig.device->FPins->FBoundaryRegister) EXPECT_FALSE(cell.READ);
            EXPECT_EQ(rig.chain->CyclesPerSecond(), 0);
        }
    }
}
