// Binding a BSDL entity to a device (instructions, default package) and refusing opcodes that are no digits.
#include <gtest/gtest.h>

#include "model/jtag_device.h"
#include "test_support.h"
#include "text/errors.h"

using namespace vantrel;
using vantrel::test::deviceFrom;
using vantrel::test::RecordingInterface;

namespace {

const char *opcodes =
    "attribute INSTRUCTION_OPCODE of Chip : entity is\n"
    "\"EXTEST (0100),\" &\n"
    "\"SAMPLE (0001, 1001),\" &\n"
    "\"LONG (1011001110),\" &\n"
    "\"ONE (01), TWO (10),\" &\n"
    "\"IDCODE (0010),\" &\n"
    "\"IDCODE (0011)\";\n";

}  // namespace

TEST(SetBSDLFile, InstructionsOnePerLine) {
    const auto device = deviceFrom(opcodes);
    const std::vector<std::pair<std::string, std::string>> want = {{"EXTEST", "0100"},     {"SAMPLE", "0001, 1001"},
                                                                   {"LONG", "1011001110"}, {"ONE", "01"},
                                                                   {"IDCODE", "0010"},     {"IDCODE", "0011"}};
    ASSERT_EQ(device->FInstructions.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(device->FInstructions[i].NAME, want[i].first);
        EXPECT_EQ(device->FInstructions[i].VALUE, want[i].second);
    }
    EXPECT_EQ(device->FName, "Chip");
    EXPECT_EQ(device->FDefaultPinout, "");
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

TEST(SetInstruction, TwoOpcodesAreAConversionError) {
    const auto device = deviceFrom(opcodes);
    RecordingInterface intf;
    device->SetJTAGInterface(&intf);
    intf.calls.clear();
    EXPECT_THROW(device->SetInstruction("SAMPLE"), EConvertError);
    EXPECT_TRUE(intf.calls.empty());
    EXPECT_EQ(device->FInstruction, "");
}
