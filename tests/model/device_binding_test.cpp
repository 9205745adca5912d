// SPDX-License-Identifier: GPL-3.0-or-later
// Binding a BSDL entity to a device (instructions, default package) and refusing opcodes that are no digits.
#include <gtest/gtest.h>

#include "model/instruction_use.h"
#include "model/jtag_device.h"
#include "test_support.h"
#include "text/errors.h"

using namespace vantrel;
using vantrel::test::deviceFrom;
using vantrel::test::deviceWithMixedOpcodes;

TEST(SetBSDLFile, InstructionsByElements) {
    const auto device = deviceWithMixedOpcodes();
    const std::vector<std::pair<std::string, std::string>> want = {
        {"EXTEST", "0100"}, {"SAMPLE", "0001"}, {"LONG", "1011001110"}, {"ONE", "01"},
        {"TWO", "10"},      {"IDCODE", "0010"}, {"IDCODE", "0011"}};
    ASSERT_EQ(device->FInstructions.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(device->FInstructions[i].NAME, want[i].first);
        EXPECT_EQ(device->FInstructions[i].VALUE, want[i].second);
    }
    EXPECT_EQ(device->FInstructions[1].OPCODES, (std::vector<std::string>{"0001", "1001"}));
    EXPECT_EQ(device->FName, "Chip");
    EXPECT_EQ(device->FDefaultPinout, "");
}

// Every public instruction with a known register is offered in file order, but IDCODE, the
// private ones, those that configure the chip and a maker's one whose register nothing names.
TEST(SetBSDLFile, InstructionsOfferedAndTheirRegisters) {
    const auto device = deviceFrom(
        "attribute INSTRUCTION_OPCODE of Chip : entity is\n"
        "  \"INTEST (0011), BYPASS (1111), IDCODE (0001), SAMPLE (0010), EXTEST (0000), HIGHZ (0100),\" &\n"
        "  \"CLAMP (0101), AVR_RESET (1100), SECRET (1101), ISC_ERASE (1110), MYSTERY (1010), DNA (1001)\";\n"
        "attribute INSTRUCTION_PRIVATE of Chip : entity is \"SECRET\";\n"
        "attribute REGISTER_ACCESS of Chip : entity is\n"
        "  \"BOUNDARY (EXTEST, SAMPLE, AVR_RESET), DATAREG[57] (DNA), ISC_SECTOR[8] (ISC_ERASE)\";\n");
    EXPECT_EQ(offeredInstructions(*device),
              (std::vector<std::string>{"INTEST", "BYPASS", "SAMPLE", "EXTEST", "HIGHZ", "CLAMP", "AVR_RESET", "DNA"}));
    const struct {
        const char *instruction, *reg;
        std::int64_t length;
    } registers[] = {
        {"CLAMP", "BYPASS", 1}, {"DNA", "DATAREG", 57},         {"IDCODE", "DEVICE_ID", 32},
        {"MYSTERY", "", -1},    {"ISC_ERASE", "ISC_SECTOR", 8},
    };
    for (const auto &r : registers) {
        const TDataRegister reg = device->RegisterOf(r.instruction);
        EXPECT_EQ(reg.name, r.reg) << r.instruction;
        EXPECT_EQ(reg.length, r.length) << r.instruction;
    }
    EXPECT_EQ(device->RegisterOf("AVR_RESET").name, "BOUNDARY");
    EXPECT_TRUE(device->IsPrivate("SECRET"));
}

// What each instruction does to the pins: drives them from the latches, takes levels through the
// passes, needs the latches preloaded before it is loaded.
TEST(InstructionUse, DrivesTakesLevelsNeedsPreload) {
    const struct {
        const char *name;
        bool drives, takesLevels, preload;
    } cases[] = {
        {"EXTEST", true, true, true},    {"EXTEST_PULSE", true, true, true}, {"INTEST", true, true, true},
        {"CLAMP", true, false, true},    {"RUNBIST", true, false, true},     {"AVR_RESET", false, false, true},
        {"SAMPLE", false, false, false}, {"PRELOAD", false, false, false},   {"BYPASS", false, false, false},
        {"HIGHZ", false, false, false},  {"IDCODE", false, false, false},    {"", false, false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(instructionDrivesPins(c.name), c.drives) << c.name;
        EXPECT_EQ(instructionTakesLevels(c.name), c.takesLevels) << c.name;
        EXPECT_EQ(instructionNeedsPreload(c.name), c.preload) << c.name;
    }
}

// Opcode lists over several literals and lines, lower-case names: every instruction keeps its name
// (in upper case) and all its opcodes; an element without a name or opcode is an error, never a
// nameless instruction.
TEST(SetBSDLFile, InstructionLayoutsAndErrors) {
    const auto device = deviceFrom(
        "attribute INSTRUCTION_OPCODE of Chip : entity is\n"
        "  \"extest (0000), bypass (1111, \" &\n"
        "  \"0111),\" -- the rest; after a semicolon\n"
        "  & \"Sample (0010)\"\n"
        "  & \"\";\n");
    ASSERT_EQ(device->FInstructions.size(), 3u);
    EXPECT_EQ(device->FInstructions[1].NAME, "BYPASS");
    EXPECT_EQ(device->FInstructions[1].OPCODES, (std::vector<std::string>{"1111", "0111"}));
    EXPECT_EQ(device->OpcodeOf("SAMPLE"), "0010");
    const struct {
        const char *value, *message;
    } errors[] = {
        {"\"EXTEST (0000), (1111)\"", "line 2: instruction \"(1111)\" is not NAME (opcode, ...)"},
        {"\"EXTEST (0000),\" &\n\"BYPASS\"", "line 3: instruction \"BYPASS\" is not NAME (opcode, ...)"},
        {"\"EXTEST (0000, )\"", "line 2: instruction EXTEST has an empty opcode"},
    };
    for (const auto &e : errors) {
        try {
            deviceFrom(std::string("attribute INSTRUCTION_OPCODE of Chip : entity is ") + e.value + ";\n");
            ADD_FAILURE() << e.message;
        } catch (const ESourceError &err) {
            EXPECT_STREQ(err.what(), e.message);
        }
    }
}

TEST(SetBSDLFile, OpcodeConstantIsAnInvalidCast) {
    try {
        deviceFrom("constant INSTRUCTION_OPCODE : STRING := \"BYPASS (1)\";\n");
        FAIL() << "no error";
    } catch (const EInvalidCast &e) {
        EXPECT_STREQ(e.what(), "Invalid type cast");
    }
}

TEST(SetBSDLFile, PhysicalPinMapLinesEachEndWithCRLF) {
    EXPECT_EQ(deviceFrom("attribute PHYSICAL_PIN_MAP of Chip : entity is\n\"DIP\" &\n\"40\";\n")->FDefaultPinout,
              "DIP\r\n40\r\n");
    EXPECT_EQ(deviceFrom("generic (PHYSICAL_PIN_MAP : string := \"TQFP\");\n")->FDefaultPinout, "TQFP\r\n");
}
