// Loading an instruction into one device of a chain of several: the whole instruction path is shifted,
// the other devices keep what they hold.
#include <gtest/gtest.h>

#include "model/jtag_device.h"
#include "test_support.h"

using namespace vantrel;
using vantrel::test::RecordingInterface;

namespace {

std::unique_ptr<TJTAGDevice> deviceWithOpcodes(const std::string &opcodes) {
    return vantrel::test::deviceFrom("attribute INSTRUCTION_OPCODE of Chip : entity is\n" + opcodes + ";\n");
}

struct ChainRig {
    ChainRig() {
        a = deviceWithOpcodes("\"SAMPLE (0010),\" &\n\"BYPASS (1111)\"");
        b = deviceWithOpcodes("\"EXTEST (10001),\" &\n\"BYPASS (11111)\"");
        c = deviceWithOpcodes("\"SAMPLE (0010),\" &\n\"BYPASS (1111)\"");
        chain = {a.get(), b.get(), c.get()};
        for (int i = 0; i < 3; ++i) {
            chain[static_cast<size_t>(i)]->SetJTAGInterface(&intf);
            chain[static_cast<size_t>(i)]->SetChain(chain, i);
        }
        a->FInstruction = "SAMPLE";
        c->FInstruction = "IDCODE";  // it has no such opcode: it is given BYPASS
        intf.calls.clear();
    }
    RecordingInterface intf;
    std::unique_ptr<TJTAGDevice> a, b, c;
    std::vector<TJTAGDevice *> chain;
};

}  // namespace

// 13 bits (4 + 5 + 4) in two bytes, three padding clocks first. A (nearest TDO) at clocks 3..6 holds
// 0010, B at 7..11 gets 10001, C at 12..15 gets 1111. Register bit b sits at clock 3 + offset + b.
TEST(ChainInstruction, WholePathShiftedOthersKeepTheirs) {
    ChainRig rig;
    rig.b->SetInstruction("EXTEST");
    ASSERT_EQ(rig.intf.ops(), (std::vector<std::string>{"SetTapState", "ShiftInData", "SetTapState"}));
    EXPECT_EQ(rig.intf.calls[0].state, TAP_STATE_SHIFT_IR);
    EXPECT_EQ(rig.intf.calls[1].data, (std::vector<std::uint8_t>{0xF8, 0x90}));
    EXPECT_EQ(rig.b->FInstruction, "EXTEST");
    EXPECT_EQ(rig.a->FInstruction, "SAMPLE");
    EXPECT_EQ(rig.c->FInstruction, "BYPASS");
}

TEST(ChainInstruction, UnknownRegisterLengthSendsNothing) {
    ChainRig rig;
    rig.c->FInstructions.clear();  // as for a device without a BSDL description
    rig.b->SetInstruction("EXTEST");
    EXPECT_TRUE(rig.intf.calls.empty());
    EXPECT_EQ(rig.b->FInstruction, "");
}

TEST(ChainInstruction, FailedShiftKeepsEveryBelief) {
    ChainRig rig;
    rig.intf.shiftInOk = false;
    rig.b->SetInstruction("EXTEST");
    EXPECT_EQ(rig.b->FInstruction, "");
    EXPECT_EQ(rig.c->FInstruction, "IDCODE");
}

TEST(ChainInstruction, LoneDeviceKeepsTheOpcodeBytes) {
    auto device = deviceWithOpcodes("\"SAMPLE (0100),\" &\n\"BYPASS (1111)\"");
    RecordingInterface intf;
    device->SetJTAGInterface(&intf);
    device->SetChain({device.get()}, 0);
    intf.calls.clear();
    device->SetInstruction("SAMPLE");
    ASSERT_EQ(intf.calls.size(), 3u);
    EXPECT_EQ(intf.calls[1].data, (std::vector<std::uint8_t>{0x40}));
}
