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

// The boundary instructions and BYPASS are offered in file order; only EXTEST and INTEST drive pins.
TEST(SetBSDLFile, InstructionsOfferedAndThoseThatDrivePins) {
    const auto device = deviceFrom(
        "attribute INSTRUCTION_OPCODE of Chip : entity is\n"
        "  \"INTEST (0011), BYPASS (1111), IDCODE (0001), SAMPLE (0010), EXTEST (0000), HIGHZ (0100)\";\n");
    EXPECT_EQ(offeredInstructions(*device), (std::vector<std::string>{"INTEST", "BYPASS", "SAMPLE", "EXTEST"}));
    for (const char *name : {"EXTEST", "INTEST"}) EXPECT_TRUE(instructionDrivesPins(name)) << name;
    for (const char *name : {"SAMPLE", "BYPASS", "IDCODE", "HIGHZ", ""})
        EXPECT_FALSE(instructionDrivesPins(name)) << name;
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
