// Building the boundary register from BOUNDARY_REGISTER value lines.
#include <gtest/gtest.h>

#include "model/jtag_pins.h"
#include "text/errors.h"

using namespace vantrel;
using Lines = std::vector<std::string>;

TEST(BoundaryRegister, FieldsOfEachLineInReverseOrder) {
    TJTAGPins pins(nullptr);
    pins.SetBoundaryRegister({
        "3 (BC_2, *, control, 1),",
        "2 (BC_7, PA0, bidir, X, 3, 0, Z),",
        "1 (bc_1, PB0, OUTPUT3, 0, 3, 1, Pull1),",
        "0 (BC_10, CLK, clock, X),",
    });
    const auto &reg = pins.FBoundaryRegister;
    ASSERT_EQ(reg.size(), 4u);
    EXPECT_EQ(pins.FBoundaryLength, 3);

    const struct {
        int number, cell;
        const char *port;
        TBoundaryCellFunction function;
        char safe;
        int control;
        char disableValue;
        TBoundaryCellRslt result;
        bool value;
    } want[] = {
        {0, 1, "CLK", BFCLOCK, 'X', -1, '\0', BRZ, false},      // BC_10 reads its fourth character only
        {1, 0, "PB0", BFOUTPUT3, '0', 3, '1', BRPULL1, false},  // "bc_" is not "BC_"
        {2, 7, "PA0", BFBIDIR, 'X', 3, '0', BRZ, false},
        {3, 2, "*", BFCONTROL, '1', -1, '\0', BRZ, true},  // safe value 1 starts as VALUE true
    };
    for (size_t k = 0; k < reg.size(); ++k) {
        const auto &c = reg[k];
        const auto &w = want[k];
        EXPECT_EQ(c.CELLNUMBER, w.number) << k;
        EXPECT_EQ(c.CELL, w.cell) << k;
        EXPECT_EQ(c.PORT, w.port) << k;
        EXPECT_EQ(c.CELLFUNCTION, w.function) << k;
        EXPECT_EQ(c.SAFE, w.safe) << k;
        EXPECT_EQ(c.CONTROL_CELL, w.control) << k;
        EXPECT_EQ(c.DISABLE_VALUE, w.disableValue) << k;
        EXPECT_EQ(c.DISABLE_RESULT, w.result) << k;
        EXPECT_EQ(c.VALUE, w.value) << k;
        EXPECT_FALSE(c.INVALUE);
        EXPECT_FALSE(c.READ);
    }
}

TEST(BoundaryRegister, EveryFunctionAndResultWord) {
    const char *functions[] = {"internal", "INPUT", "control", "controlr",    "output2",
                               "output3",  "bidir", "clock",   "Observe_Only"};
    const char *results[] = {"z", "pull1", "PULL0", "weak1", "weak0", "keeper"};
    Lines lines;
    for (const char *f : functions) lines.push_back("0 (BC_1, P, " + std::string(f) + ", X),");
    for (const char *r : results) lines.push_back("0 (BC_1, P, output3, X, 0, 0, " + std::string(r) + "),");
    TJTAGPins pins(nullptr);
    pins.SetBoundaryRegister(lines);
    const auto &reg = pins.FBoundaryRegister;
    const size_t n = lines.size();
    for (int f = 0; f < 9; ++f) EXPECT_EQ(reg[n - 1 - f].CELLFUNCTION, f) << functions[f];
    for (int r = 0; r < 6; ++r) EXPECT_EQ(reg[n - 1 - 9 - r].DISABLE_RESULT, r) << results[r];
}

TEST(BoundaryRegister, LengthIsTheHighestNumber) {
    Lines lines;
    for (int n = 0; n <= 215; ++n) lines.push_back(std::to_string(n) + " (BC_1, *, internal, X),");
    TJTAGPins pins(nullptr);
    pins.SetBoundaryRegister(lines);
    EXPECT_EQ(pins.FBoundaryRegister.size(), 216u);
    EXPECT_EQ(pins.FBoundaryLength, 215);
    // Listed from 0 upwards, element 0 holds the highest cell.
    EXPECT_EQ(pins.FBoundaryRegister[0].CELLNUMBER, 215);
    EXPECT_EQ(pins.FBoundaryRegister[215].CELLNUMBER, 0);
}

TEST(BoundaryRegister, NonNumericNumberKeepsZero) {
    TJTAGPins pins(nullptr);
    pins.SetBoundaryRegister({"12a (BC_1, A, input, X),", "5 (BC_1, B, input, X),"});
    EXPECT_EQ(pins.FBoundaryRegister[1].CELLNUMBER, 0);
    EXPECT_EQ(pins.FBoundaryRegister[1].PORT, "A");
    EXPECT_EQ(pins.FBoundaryLength, 5);
}

TEST(BoundaryRegister, MissingFieldsStayNul) {
    TJTAGPins pins(nullptr);
    // Nothing after the safe-value comma, and no ')' at all: no control part either.
    pins.SetBoundaryRegister({"1 (BC_1, B, input,"});
    const auto &b = pins.FBoundaryRegister[0];
    EXPECT_EQ(b.SAFE, '\0');
    EXPECT_EQ(b.CONTROL_CELL, -1);
    EXPECT_EQ(b.DISABLE_VALUE, '\0');
    EXPECT_FALSE(b.VALUE);
}

TEST(BoundaryRegister, ErrorsKeepTheElementsFilledSoFar) {
    const struct {
        Lines lines;
        const char *message;
    } cases[] = {
        {{"1 (BC_1, A, input, X),", "0 (BC_1, B, foo, X)"}, "Unkebannter Boundary Scan Cell Type foo"},
        {{"1 (BC_1, A, input, X),", "0 (BC_1, B, output3, X, 1, 0, Maybe)"},
         "Unkebannter Boundary Scan Rslt Typ maybe"},
    };
    for (const auto &c : cases) {
        TJTAGPins pins(nullptr);
        try {
            pins.SetBoundaryRegister(c.lines);
            FAIL() << c.message;
        } catch (const EModelError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        ASSERT_EQ(pins.FBoundaryRegister.size(), 2u);
        EXPECT_EQ(pins.FBoundaryRegister[1].PORT, "A");
        EXPECT_EQ(pins.FBoundaryRegister[1].CELLNUMBER, 1);
        EXPECT_EQ(pins.FBoundaryLength, 0);
    }
}

TEST(BoundaryRegister, ConversionErrors) {
    const struct {
        const char *line, *message;
    } cases[] = {
        {"0(BC_1,A,input,X)", "\"\" is an invalid integer"},  // no blank: empty number text
        {"0 (BC_X, A, input, X),", "\"X\" is an invalid integer"},
        {"0 (BC_1, A, output3, X, 1a, 0, z),", "\"1a\" is an invalid integer"},
        {"99999999999 (BC_1, A, input, X),", "\"99999999999\" is an invalid integer"},
    };
    for (const auto &c : cases) {
        TJTAGPins pins(nullptr);
        try {
            pins.SetBoundaryRegister({c.line});
            FAIL() << c.line;
        } catch (const EConvertError &e) {
            EXPECT_STREQ(e.what(), c.message) << c.line;
        }
    }
}
