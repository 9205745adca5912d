// Loading an instruction: the bytes for a lone device, and the whole instruction path of a chain of
// several, where the other devices keep what they hold.
#include <gtest/gtest.h>

#include "chain/scan_chain.h"
#include "model/jtag_device.h"
#include "test_support.h"
#include "text/errors.h"

using namespace vantrel;
using vantrel::test::deviceWithMixedOpcodes;
using vantrel::test::deviceWithOpcodes;
using vantrel::test::RecordingInterface;

namespace {

struct ChainRig {
    ChainRig() {
        a = deviceWithOpcodes("\"SAMPLE (0010),\" &\n\"BYPASS (1111)\"");
        b = deviceWithOpcodes("\"EXTEST (10001),\" &\n\"BYPASS (11111)\"");
        c = deviceWithOpcodes("\"SAMPLE (0010),\" &\n\"BYPASS (1111)\"");
        chain = {a.get(), b.get(), c.get()};
        for (auto *device : chain) device->SetJTAGInterface(&intf);
        path = std::make_unique<TScanChain>(intf, chain);
        a->FInstruction = "SAMPLE";
        c->FInstruction = "IDCODE";  // it has no such opcode: it is given BYPASS
        intf.calls.clear();
    }
    RecordingInterface intf;
    std::unique_ptr<TJTAGDevice> a, b, c;
    std::vector<TJTAGDevice *> chain;
    std::unique_ptr<TScanChain> path;  // goes before the devices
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
    EXPECT_THROW(rig.b->SetInstruction("EXTEST"), EModelError);
    EXPECT_TRUE(rig.intf.calls.empty());
    EXPECT_EQ(rig.b->FInstruction, "");
}

TEST(ChainInstruction, FailedShiftKeepsEveryBelief) {
    ChainRig rig;
    rig.intf.shiftInOk = false;
    EXPECT_THROW(rig.b->SetInstruction("EXTEST"), EAdapterError);
    EXPECT_EQ(rig.b->FInstruction, "");
    EXPECT_EQ(rig.c->FInstruction, "IDCODE");
}

TEST(ChainInstruction, LoneDeviceKeepsTheOpcodeBytes) {
    auto device = deviceWithOpcodes("\"SAMPLE (0100),\" &\n\"BYPASS (1111)\"");
    RecordingInterface intf;
    device->SetJTAGInterface(&intf);
    TScanChain path(intf, {device.get()});
    intf.calls.clear();
    device->SetInstruction("SAMPLE");
    ASSERT_EQ(intf.calls.size(), 3u);
    EXPECT_EQ(intf.calls[1].data, (std::vector<std::uint8_t>{0x40}));
}

TEST(SetInstruction, BytesSentAndStateSequence) {
    const struct {
        const char *name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"EXTEST", {0x40}},      // four characters fill the high bits of one byte
        {"LONG", {0xB3, 0x80}},  // ten characters: eight in byte 0, two in bits 7 and 6 of byte 1
        {"ONE", {0x40}},
        {"IDCODE", {0x30}},  // the last entry of that name wins
    };
    for (const auto &c : cases) {
        const auto device = deviceWithMixedOpcodes();
        RecordingInterface intf;
        device->SetJTAGInterface(&intf);
        TScanChain path(intf, {device.get()});
        intf.calls.clear();
        device->SetInstruction(c.name);
        ASSERT_EQ(intf.ops(), (std::vector<std::string>{"SetTapState", "ShiftInData", "SetTapState"})) << c.name;
        EXPECT_EQ(intf.calls[0].state, TAP_STATE_SHIFT_IR);
        EXPECT_EQ(intf.calls[1].data, c.bytes) << c.name;
        EXPECT_EQ(intf.calls[2].state, TAP_STATE_SHIFT_DR);
        EXPECT_EQ(device->FInstruction, c.name);
    }
}

TEST(SetInstruction, SameOrUnknownNameSendsNothing) {
    const auto device = deviceWithMixedOpcodes();
    RecordingInterface intf;
    device->SetJTAGInterface(&intf);
    TScanChain path(intf, {device.get()});
    EXPECT_EQ(intf.ops(), std::vector<std::string>{"Open"});
    intf.calls.clear();
    device->SetInstruction("EXTEST");
    intf.calls.clear();
    device->SetInstruction("EXTEST");
    device->SetInstruction("extest");  // names compare with case
    device->SetInstruction("NOSUCH");
    EXPECT_TRUE(intf.calls.empty());
    EXPECT_EQ(device->FInstruction, "EXTEST");
}

// A failed step ends the load with the adapter's message; the device keeps its instruction.
TEST(SetInstruction, FailureAtEachStepKeepsTheInstruction) {
    for (int failing = 0; failing < 3; ++failing) {
        const auto device = deviceWithMixedOpcodes();
        RecordingInterface intf;
        device->SetJTAGInterface(&intf);
        TScanChain path(intf, {device.get()});
        device->SetInstruction("EXTEST");
        intf.calls.clear();
        intf.shiftIrOk = failing != 0;
        intf.shiftInOk = failing != 1;
        intf.shiftDrOk = failing != 2;
        EXPECT_THROW(device->SetInstruction("LONG"), EAdapterError) << failing;
        EXPECT_EQ(device->FInstruction, "EXTEST") << failing;
        EXPECT_EQ(intf.calls.size(), static_cast<size_t>(failing + 1)) << failing;
    }
}

// A list of opcodes for one instruction: the first is loaded.
TEST(SetInstruction, TwoOpcodesShiftTheFirst) {
    const auto device = deviceWithMixedOpcodes();
    RecordingInterface intf;
    device->SetJTAGInterface(&intf);
    TScanChain path(intf, {device.get()});
    intf.calls.clear();
    device->SetInstruction("SAMPLE");
    ASSERT_EQ(intf.calls.size(), 3u);
    EXPECT_EQ(intf.calls[1].data, std::vector<std::uint8_t>{0x10});
    EXPECT_EQ(device->FInstruction, "SAMPLE");
}
