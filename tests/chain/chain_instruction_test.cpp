// SPDX-License-Identifier: GPL-3.0-or-later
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
        EXPECT_EQ(intf.calls[2].state, TAP_STATE_PAUSE_DR);  // holding the new instruction's capture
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

// Opcodes shorter or longer than INSTRUCTION_LENGTH, in the chip loaded or in another one of the
// chain: refused before anything is sent, naming the chip, the instruction and both lengths.
TEST(SetInstruction, OpcodesOfAnotherLengthThanTheRegisterAreRefused) {
    const struct {
        const char *what;
        const char *targetLength, *targetOpcode;  // INSTRUCTION_LENGTH and SAMPLE of U1
        const char *otherLength;                  // INSTRUCTION_LENGTH of U2 (opcodes of 4 bits); null: U1 alone
        const char *message;                      // empty: loaded
        int registerBits;                         // the refusal's values: the register's length
        const char *fileOf;                       // and whose file is at fault,
        bool ownOpcode;                           // the target's own
    } cases[] = {
        {"shorter", "6", "0001", nullptr,
         "SAMPLE cannot be loaded into U1: the opcodes in the BSDL file of U1 have 4 bits, its instruction register "
         "(INSTRUCTION_LENGTH) 6 bits. Check that file.",
         6, "U1", true},
        {"longer", "3", "0001", nullptr, "have 4 bits, its instruction register (INSTRUCTION_LENGTH) 3 bits", 3, "U1",
         true},
        {"matching", "4", "0001", nullptr, "", 0, "", false},
        {"in another chip", "4", "0001", "6",
         "SAMPLE cannot be loaded into U1: the opcodes in the BSDL file of U2 have 4 bits, its instruction register "
         "(INSTRUCTION_LENGTH) 6 bits. Check that file.",
         6, "U2", false},
        {"chain matching", "4", "0001", "4", "", 0, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto chip = [](const char *length, const char *name, const std::string &sample) {
            auto device = vantrel::test::deviceFrom(
                std::string("attribute INSTRUCTION_LENGTH of Chip : entity is ") + length +
                ";\nattribute INSTRUCTION_OPCODE of Chip : entity is\n\"SAMPLE (" + sample + "), BYPASS (1111)\";\n");
            device->FName = name;
            return device;
        };
        auto u1 = chip(c.targetLength, "U1", c.targetOpcode);
        auto u2 = c.otherLength ? chip(c.otherLength, "U2", "0010") : nullptr;
        std::vector<TJTAGDevice *> devices{u1.get()};
        if (u2) devices.push_back(u2.get());
        RecordingInterface intf;
        for (auto *device : devices) device->SetJTAGInterface(&intf);
        TScanChain path(intf, devices);
        intf.calls.clear();
        if (*c.message == 0) {
            u1->SetInstruction("SAMPLE");
            EXPECT_EQ(u1->FInstruction, "SAMPLE");
            EXPECT_EQ(intf.ops(), (std::vector<std::string>{"SetTapState", "ShiftInData", "SetTapState"}));
            continue;
        }
        try {
            u1->SetInstruction("SAMPLE");
            ADD_FAILURE() << "loaded";
        } catch (const EModelError &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(e.kind(), ErrorKind::InstructionRefused);
            EXPECT_EQ(e.info().instruction, "SAMPLE");
            EXPECT_EQ(e.info().chip, "U1");
            EXPECT_EQ(e.info().opcodeBits, 4);
            EXPECT_EQ(e.info().registerBits, c.registerBits);
            EXPECT_EQ(e.info().fileOf, c.fileOf);
            EXPECT_EQ(e.info().ownOpcode, c.ownOpcode);
        }
        EXPECT_TRUE(intf.calls.empty());
        EXPECT_EQ(u1->FInstruction, "");
    }
}

namespace {

// Another chip of the chain whose register length nothing tells (no file, not measured): the path
// cannot be built, so the load is refused before anything is sent, naming both chips.
TEST(SetInstruction, AChipOfUnknownLengthInThePathRefusesTheLoad) {
    auto target = deviceWithOpcodes("\"SAMPLE (0010),\" &\n\"BYPASS (1111)\"");
    target->FName = "U1";
    TJTAGDevice unknown("U2");
    RecordingInterface intf;
    target->SetJTAGInterface(&intf);
    unknown.SetJTAGInterface(&intf);
    TScanChain path(intf, {target.get(), &unknown});
    intf.calls.clear();
    try {
        target->SetInstruction("SAMPLE");
        ADD_FAILURE() << "loaded";
    } catch (const EModelError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::UnknownRegisterLength);
        EXPECT_EQ(e.info().instruction, "SAMPLE");
        EXPECT_EQ(e.info().chip, "U1");
        EXPECT_EQ(e.info().fileOf, "U2");
        EXPECT_EQ(std::string(e.what()),
                  "SAMPLE cannot be loaded into U1: the instruction register length of U2 is unknown (no BSDL file, "
                  "and the chain does not measure it unambiguously).");
    }
    EXPECT_TRUE(intf.calls.empty());
}

}  // namespace
