// One shift pass: buffer layouts, call order and the captured bits.
#include "jtag_device.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vantrel;
using vantrel::test::RecordingInterface;

namespace {

// A device whose register holds cells 0..highest (listed from the top down) and a recording adapter.
struct Rig {
    explicit Rig(int highest, const std::string &safe = "X") {
        std::string text = "entity Chip is\nattribute BOUNDARY_REGISTER of Chip : entity is\n";
        for (int n = highest; n >= 0; --n)
            text += "\"" + std::to_string(n) + " (BC_1, P" + std::to_string(n) + ", input, " + safe + ")" +
                    (n ? ",\" &\n" : "\";\n");
        text += "end Chip;\n";
        auto file = std::make_unique<TBSDLFile>();
        file->LoadFromText(highest >= 0 ? text : "entity Chip is\nend Chip;\n");
        device = std::make_unique<TJTAGDevice>(std::move(file), 0);
        device->SetJTAGInterface(&intf);
        intf.calls.clear();
    }
    TJTAGBoundaryCell &cell(int number) {
        for (auto &c : device->FPins->FBoundaryRegister)
            if (c.CELLNUMBER == number) return c;
        throw std::out_of_range("no cell");
    }
    std::vector<std::uint8_t> sent() const { return intf.calls.at(0).data; }

    RecordingInterface intf;
    std::unique_ptr<TJTAGDevice> device;
};

}  // namespace

TEST(ShiftInOut, CallOrderAndSizes) {
    Rig rig(10);
    rig.device->ShiftInOut();
    ASSERT_EQ(rig.intf.ops(), (std::vector<std::string>{"ShiftInData", "ShiftOutData", "SetTapState"}));
    EXPECT_EQ(rig.intf.calls[0].data.size(), 2u);
    EXPECT_EQ(rig.intf.calls[1].data.size(), 2u);
    EXPECT_EQ(rig.intf.calls[2].state, TAP_STATE_SHIFT_DR);
}

TEST(ShiftInOut, LayoutTableForLength10) {
    const struct {
        int cell;
        size_t outByte;
        int outBit;
        size_t inByte;
        int inBit;
    } cases[] = {{0, 0, 1, 1, 0}, {6, 0, 7, 1, 6}, {7, 1, 0, 1, 7}, {8, 1, 1, 0, 0}, {10, 1, 3, 0, 2}};
    for (const auto &c : cases) {
        Rig rig(10);
        rig.cell(c.cell).VALUE = true;
        rig.intf.captured = {0, 0};
        rig.intf.captured[c.inByte] = static_cast<std::uint8_t>(1u << c.inBit);
        rig.device->ShiftInOut();
        std::vector<std::uint8_t> want(2, 0);
        want[c.outByte] = static_cast<std::uint8_t>(1u << c.outBit);
        EXPECT_EQ(rig.sent(), want) << c.cell;
        for (int n = 0; n <= 10; ++n) {
            EXPECT_TRUE(rig.cell(n).READ) << n;
            EXPECT_EQ(rig.cell(n).INVALUE, n == c.cell) << c.cell << " read into " << n;
            EXPECT_EQ(rig.cell(n).VALUE, n == c.cell) << "VALUE is never changed";
        }
    }
}

TEST(ShiftInOut, Length16TopCellsNotPackedTopNeverCaptured) {
    Rig rig(16);
    for (auto &c : rig.device->FPins->FBoundaryRegister) c.VALUE = true;
    rig.intf.captured = {0xFF, 0xFF};
    rig.device->ShiftInOut();
    EXPECT_EQ(rig.sent(), (std::vector<std::uint8_t>{0xFE, 0xFF}));  // cells 0..14 only
    for (int n = 0; n <= 15; ++n) EXPECT_TRUE(rig.cell(n).READ && rig.cell(n).INVALUE) << n;
    EXPECT_FALSE(rig.cell(16).READ);
    EXPECT_FALSE(rig.cell(16).INVALUE);
}

TEST(ShiftInOut, Length15TopCellCapturedFromByte0Bit7) {
    Rig rig(15);
    rig.cell(15).VALUE = true;
    rig.intf.captured = {0x80, 0x00};
    rig.device->ShiftInOut();
    EXPECT_EQ(rig.sent(), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_TRUE(rig.cell(15).READ);
    EXPECT_TRUE(rig.cell(15).INVALUE);
    EXPECT_FALSE(rig.cell(7).INVALUE);
}

TEST(ShiftInOut, TwoPassesSendTheSameBytesAndSafeOneGoesFirst) {
    Rig rig(10, "1");
    rig.cell(3).VALUE = false;
    rig.device->ShiftInOut();
    rig.device->ShiftInOut();
    ASSERT_EQ(rig.intf.calls.size(), 6u);
    EXPECT_EQ(rig.intf.calls[0].data, (std::vector<std::uint8_t>{0xEE, 0x0F}));
    EXPECT_EQ(rig.intf.calls[3].data, rig.intf.calls[0].data);
}

TEST(ShiftInOut, UntouchedBufferReadsBackTheOutgoingBits) {
    Rig rig(10);
    rig.cell(0).VALUE = true;  // sent as byte 0 bit 1, which reads back as cell 9
    rig.device->ShiftInOut();
    EXPECT_TRUE(rig.cell(9).INVALUE);
    EXPECT_FALSE(rig.cell(0).INVALUE);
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

TEST(ShiftInOut, EmptyRegisterStillMakesThreeCalls) {
    Rig rig(-1);
    EXPECT_EQ(rig.device->FPins->FBoundaryLength, 0);
    rig.device->ShiftInOut();
    ASSERT_EQ(rig.intf.ops(), (std::vector<std::string>{"ShiftInData", "ShiftOutData", "SetTapState"}));
    EXPECT_TRUE(rig.intf.calls[0].data.empty());
    EXPECT_TRUE(rig.intf.calls[1].data.empty());
}
