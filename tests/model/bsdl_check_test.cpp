// SPDX-License-Identifier: GPL-3.0-or-later
// The library check: a good file passes clean; each fault made by one edit of it is an error or a
// warning with its line.
#include "model/bsdl_check.h"

#include <gtest/gtest.h>

#include "text/errors.h"

using namespace vantrel;

namespace {

// Line numbers matter: the cases name them.
const std::string good =
    "entity Good is\n"                                                                       // 1
    "generic (PHYSICAL_PIN_MAP : string := \"DIP8\");\n"                                     // 2
    "port (CLK : in bit; Q : out bit; D : in bit_vector(0 to 1); TDI, TMS, TCK : in bit;\n"  // 3
    "      TDO : out bit; VCC : linkage bit);\n"                                             // 4
    "attribute INSTRUCTION_LENGTH of Good : entity is 2;\n"                                  // 5
    "attribute INSTRUCTION_OPCODE of Good : entity is\n"                                     // 6
    "\"EXTEST (00),\" &\n"                                                                   // 7
    "\"BYPASS (11)\";\n"                                                                     // 8
    "attribute IDCODE_REGISTER of Good : entity is\n"                                        // 9
    "\"0001\" & \"0000000000000101\" & \"00000000011\" & \"1\";\n"                           // 10
    "attribute BOUNDARY_LENGTH of Good : entity is 4;\n"                                     // 11
    "attribute BOUNDARY_REGISTER of Good : entity is\n"                                      // 12
    "\"3 (BC_1, *, control, 0),\" &\n"                                                       // 13
    "\"2 (BC_1, Q, output3, X, 3, 0, Z),\" &\n"                                              // 14
    "\"1 (BC_4, D(1), input, X),\" &\n"                                                      // 15
    "\"0 (BC_4, D(0), input, X)\";\n"                                                        // 16
    "constant DIP8 : PIN_MAP_STRING :=\n"                                                    // 17
    "\"CLK : 1, Q : 2, D : (3, 4),\" &\n"                                                    // 18
    "\"TDI : 5, TMS : 6, TCK : 7, TDO : 8, VCC : 9\";\n"                                     // 19
    "end Good;\n";                                                                           // 20

std::string edited(const std::string &from, const std::string &to) {
    std::string text = good;
    const size_t at = text.find(from);
    if (at == std::string::npos)
        ADD_FAILURE() << "not in the fixture: " << from;
    else
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(BSDLCheck, GoodFileHasNoFindings) {
    const auto entities = checkBSDLText(good, "good.bsd");
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(entities[0].Idcode, "0x10005007");
    EXPECT_TRUE(entities[0].Warnings.empty()) << entities[0].Warnings.front().Text();
}

TEST(BSDLCheck, EachFaultIsAnErrorOrAWarningWithItsLine) {
    const struct {
        const char *from, *to;
        bool error;
        int line;
        const char *message;
    } cases[] = {
        {"end Good;\n", "", true, 1, "entity Good has no end (the text ends or another entity begins first)"},
        {"end Good;", "end Other;", true, 20, "end Other closes entity Good"},
        {"entity Good is\n", "entity A is entity A is\n", true, 1,
         "entity A has no end (the text ends or another entity begins first)"},
        {"1 (BC_4, D(1)", "0 (BC_4, D(1)", true, 16, "cell 0 is listed twice (also at line 15)"},
        {"D(0), input, X", "D(0), input, Q", true, 16, "cell 0: safe value \"Q\" is not 0, 1 or X"},
        {"X, 3, 0, Z", "X, 3, 2, Z", true, 14, "cell 2: disable value \"2\" is not 0 or 1"},
        {"D(1), input", "E(1), input", true, 15, "cell 1: port E(1) is not declared in the port clause"},
        {"D(1), input", "D(2), input", true, 15, "cell 1: port D(2) lies outside D(0 to 1)"},
        {"entity is 2;", "entity is 0;", true, 5, "INSTRUCTION_LENGTH \"0\" is not a length of 1 or more"},
        {"entity is 2;", "entity is -1;", true, 5, "INSTRUCTION_LENGTH \"-1\" is not a length of 1 or more"},
        {"entity is 2;", "entity is 6;", true, 7, "instruction EXTEST: opcode 00 has 2 bits, INSTRUCTION_LENGTH is 6"},
        {"EXTEST (00)", "EXTEST (0z)", true, 7, "instruction EXTEST: opcode \"0z\" is not made of 0, 1 and X"},
        {"\"0001\" & ", "\"001\" & ", false, 9,
         "IDCODE_REGISTER has 31 bits, not 32: no chip is identified by this file"},
        {"\"0001\" & ", "\"0001\" & \"0\" & ", false, 9,
         "IDCODE_REGISTER has 33 bits, not 32: no chip is identified by this file"},
        {"\"0001\" & ", "\"0021\" & ", true, 9, "IDCODE_REGISTER holds \"2\", not only 0, 1 and X"},
        {"BOUNDARY_REGISTER of", "BOUNDARY_REGISTERS of", true, 1, "entity Good has no BOUNDARY_REGISTER"},
        {"INSTRUCTION_OPCODE of", "INSTRUCTION_OPCODES of", true, 1, "entity Good has no INSTRUCTION_OPCODE"},
        {"INSTRUCTION_LENGTH of", "INSTRUCTION_LENGTHS of", true, 1, "entity Good has no INSTRUCTION_LENGTH"},
        {"entity is 2;", "entity is ;", true, 5, "attribute INSTRUCTION_LENGTH has no value"},
        {"bit_vector(0 to 1)", "bit_vector(-5 to 3)", true, 3,
         "port D: range \"-5 to 3\" is not two bounds of digits with to or downto"},
        {"D : (3, 4)", "D : (3)", true, 18, "pin map DIP8: port D has 1 pin for 2 bits"},
        {"CLK : 1", "CLK : (1, 10)", true, 18, "pin map DIP8: port CLK has 2 pins for 1 bit"},
        {"VCC : 9", "VCC : 9, GND : 10", true, 19, "pin map DIP8: port GND is not declared in the port clause"},
        {"VCC : linkage bit", "VCC : linkage bit_vector(1 to 3)", false, 19,
         "pin map DIP8: port VCC has 1 pin for 3 bits"},
        {"VCC : 9", "VCC : (9, 10, 11, 12)", true, 19, "pin map DIP8: port VCC has 4 pins for 1 bit"},
        {"BOUNDARY_LENGTH of", "BOUNDARY_LENGTHS of", false, 12,
         "entity Good has no BOUNDARY_LENGTH: the highest cell number counts"},
        {"port (CLK : in bit; Q : out bit; D : in bit_vector(0 to 1); TDI, TMS, TCK : in bit;\n"
         "      TDO : out bit; VCC : linkage bit);\n",
         "\n\n", false, 1, "entity Good declares no ports: the ports of cells and pin maps go unchecked"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        const std::string text = edited(c.from, c.to);
        try {
            const auto entities = checkBSDLText(text, "edited.bsd");
            ASSERT_FALSE(c.error) << "no error";
            ASSERT_EQ(entities.size(), 1u);
            ASSERT_EQ(entities[0].Warnings.size(), 1u);
            EXPECT_EQ(entities[0].Warnings[0].Line, c.line);
            EXPECT_EQ(entities[0].Warnings[0].Message, c.message);
            EXPECT_EQ(entities[0].Warnings[0].Text(), "edited.bsd:" + std::to_string(c.line) + ": " + c.message);
        } catch (const ESourceError &e) {
            EXPECT_TRUE(c.error) << e.what();
            EXPECT_EQ(e.FFile, "edited.bsd");
            EXPECT_EQ(e.FLine, c.line) << e.what();
            EXPECT_EQ(e.FMessage, c.message);
        }
    }
}

// Thousands of bare headers: one error, at the first.
TEST(BSDLCheck, ManyHeadersWithoutABody) {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += "entity A is\n";
    try {
        checkBSDLText(text, "bare.bsd");
        ADD_FAILURE() << "no error";
    } catch (const ESourceError &e) {
        EXPECT_EQ(e.FLine, 1);
        EXPECT_EQ(e.FMessage, "entity A has no end (the text ends or another entity begins first)");
    }
}
