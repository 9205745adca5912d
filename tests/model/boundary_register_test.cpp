// SPDX-License-Identifier: GPL-3.0-or-later
// Building the boundary register from BOUNDARY_REGISTER value lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "bsdl/bsdl_file.h"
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
        {0, 10, "CLK", BFCLOCK, 'X', -1, '\0', BRZ, false},     // the type is read whole: BC_10
        {1, 1, "PB0", BFOUTPUT3, '0', 3, '1', BRPULL1, false},  // bc_1 is BC_1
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
        EXPECT_EQ(c.LINE, 4 - static_cast<int>(k)) << k;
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

// Cell elements read by their fields, whatever blanks, TABs, literal and line boundaries lie between.
TEST(BoundaryRegister, LayoutsOfTheCellElements) {
    const struct {
        const char *name;
        Lines lines;
    } cases[] = {
        {"one per line", {"1 (BC_1, A, output3, X, 0, 0, Z),", "0 (BC_1, *, control, 0)"}},
        {"TAB before the parenthesis", {"1\t(BC_1, A, output3, X, 0, 0, Z),", "0\t(BC_1, *, control, 0)"}},
        {"no blanks", {"1(BC_1,A,output3,X,0,0,Z),0(BC_1,*,control,0)"}},
        {"two on one line", {"1 (BC_1, A, output3, X, 0, 0, Z), 0 (BC_1, *, control, 0)"}},
        {"split inside an element", {"1 (BC_1, A, out", "put3, X, 0,", "0, Z), 0 (BC_1, *, control, 0)"}},
        {"padded fields", {"  1   (  BC_1 ,  A ,  output3 ,  X ,  0 ,  0 ,  Z  ) ,", "0 ( BC_1 , * , control , 0 )"}},
    };
    for (const auto &c : cases) {
        TJTAGPins pins(nullptr);
        pins.SetBoundaryRegister(c.lines);
        const auto &reg = pins.FBoundaryRegister;
        ASSERT_EQ(reg.size(), 2u) << c.name;
        EXPECT_EQ(pins.FBoundaryLength, 1) << c.name;
        EXPECT_EQ(reg[1].CELLNUMBER, 1) << c.name;
        EXPECT_EQ(reg[1].PORT, "A") << c.name;
        EXPECT_EQ(reg[1].CELLFUNCTION, BFOUTPUT3) << c.name;
        EXPECT_EQ(reg[1].CONTROL_CELL, 0) << c.name;
        EXPECT_EQ(reg[1].DISABLE_VALUE, '0') << c.name;
        EXPECT_EQ(reg[0].CELLNUMBER, 0) << c.name;
        EXPECT_EQ(reg[0].CELLFUNCTION, BFCONTROL) << c.name;
        EXPECT_EQ(reg[0].CONTROL_CELL, -1) << c.name;
    }
}

// Layouts at the edge of the usual one-cell-per-line form: elements that only join up across line
// ends, vector ports, text after the ')' and empty elements are read as the value's concatenated
// text says, whichever way the register is read.
TEST(BoundaryRegister, EdgesOfTheUsualLayout) {
    const struct {
        const char *name;
        Lines lines;
        const char *want;  // the cells in register order ("number port function control;"), or the error
    } cases[] = {
        {"vector ports",
         {"1 (BC_1, D(1), output3, X, 2, 0, Z), 0 (BC_1, D(0), input, X),", "2 (BC_1, *, control, 0)"},
         "2 * control -1;0 D(0) input -1;1 D(1) output3 2;"},
        {"no comma between lines",
         {"1 (BC_1, A, input, X)", "0 (BC_1, B, input, X)"},
         "line 1: control cell \"B\" is not a number in cell \"1 (BC_1, A, input, X)0 (BC_1, B, input, X)\""},
        {"comma at the start of the next line",
         {"1 (BC_1, A, input, X)", ", 0 (BC_1, B, input, X)"},
         "0 B input -1;1 A input -1;"},
        {"number split over lines", {"1", "2 (BC_1, A, input, X)"}, "12 A input -1;"},
        {"text after the parenthesis", {"3 (BC_1, D(3), input, X) junk"}, "3 D(3) input -1;"},
        {"empty elements", {", 0 (BC_1, A, input, X),,", ","}, "0 A input -1;"},
        {"an eighth field", {"0 (BC_1, A, output3, X, 0, 0, Z, more)"}, "0 A output3 0;"},
    };
    for (const auto &c : cases) {
        TJTAGPins pins(nullptr);
        std::string got;
        try {
            pins.SetBoundaryRegister(c.lines);
            for (const auto &cell : pins.FBoundaryRegister)
                got += std::to_string(cell.CELLNUMBER) + " " + cell.PORT + " " +
                       std::string(cellFunctionKeyword(cell.CELLFUNCTION)) + " " + std::to_string(cell.CONTROL_CELL) +
                       ";";
        } catch (const EModelError &e) {
            got = e.what();
        }
        EXPECT_EQ(got, c.want) << c.name;
    }
}

// Every field of a cell, for comparing whole registers.
auto fieldsOf(const TJTAGBoundaryCell &c) {
    return std::tie(c.CELLNUMBER, c.CELL, c.PORT, c.CELLFUNCTION, c.SAFE, c.CONTROL_CELL, c.DISABLE_VALUE,
                    c.DISABLE_RESULT, c.VALUE, c.INVALUE, c.READ, c.CELLTYPE, c.LINE);
}

// The usual layout is read in one pass, anything else element by element: both give the same
// register for every vendor file.
TEST(BoundaryRegister, OnePassAndGeneralReadingAgreeOnTheCorpus) {
    bool any = false;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(VANTREL_CORPUS_DIR)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        const std::string name = entry.path().filename().string();
        TBSDLFile file;
        file.LoadFromFile(entry.path().string());
        for (int i = 0; i < file.GetDeviceCount(); ++i) {
            const TEntityParameter *e = file.GetDeviceByIndex(i);
            const TBSDLParameter *reg = e->GetParameter("BOUNDARY_REGISTER");
            if (!reg) continue;
            const TBSDLParameter *length = e->GetParameter("BOUNDARY_LENGTH");
            TJTAGPins quick(nullptr), general(nullptr);
            quick.SetBoundaryRegister(*reg, length, name);
            general.SetBoundaryRegister(*reg, length, name, true);
            ASSERT_EQ(quick.FBoundaryRegister.size(), general.FBoundaryRegister.size()) << name;
            EXPECT_EQ(quick.FBoundaryLength, general.FBoundaryLength) << name;
            for (size_t k = 0; k < quick.FBoundaryRegister.size(); ++k)
                ASSERT_TRUE(fieldsOf(quick.FBoundaryRegister[k]) == fieldsOf(general.FBoundaryRegister[k]))
                    << name << " cell at " << k << " (line " << quick.FBoundaryRegister[k].LINE << ")";
            any = true;
        }
    }
    EXPECT_TRUE(any) << "no boundary register in " << VANTREL_CORPUS_DIR;
}

// Both readings of a register given as value lines (the one pass and element by element), compared
// field by field.
void expectSameReadings(const Lines &lines, const std::string &what) {
    TJTAGPins quick(nullptr), general(nullptr);
    std::string quickError, generalError;
    try {
        quick.SetBoundaryRegister(lines);
    } catch (const EModelError &e) {
        quickError = e.what();
    }
    TAttribute reg("BOUNDARY_REGISTER");
    reg.FParameter = lines;
    for (size_t i = 0; i < lines.size(); ++i) reg.FLines.push_back(static_cast<int>(i) + 1);
    try {
        general.SetBoundaryRegister(reg, nullptr, {}, true);
    } catch (const EModelError &e) {
        generalError = e.what();
    }
    EXPECT_EQ(quickError, generalError) << what;
    ASSERT_EQ(quick.FBoundaryRegister.size(), general.FBoundaryRegister.size()) << what;
    for (size_t k = 0; k < quick.FBoundaryRegister.size(); ++k)
        EXPECT_TRUE(fieldsOf(quick.FBoundaryRegister[k]) == fieldsOf(general.FBoundaryRegister[k]))
            << what << " cell at " << k;
}

// Lines are read sixteen bytes at a time: every line length around the block sizes (short lines,
// 16, 32, 48, 64 bytes and beyond), blanks and TABs anywhere, and the layouts that leave the one
// pass, read as the general reading reads them.
TEST(BoundaryRegister, EveryLineLengthReadAsTheGeneralReadingDoes) {
    const struct {
        const char *name;
        Lines lines;  // '~' marks where the padding goes
    } layouts[] = {
        {"seven fields",
         {"2 (BC_1, A2, output3, X, 0, 0, Z),~", "1 (BC_1, A1,~output3, X, 0, 1, Z),", "0 (BC_2, *, control, 1)"}},
        {"no blanks", {"1(BC_1,A,input,X),~", "0(BC_2,*,control,1)~"}},
        {"upper and mixed case", {"1 (bc_1 , P~, INPUT , x ) ,", "0 ( BC_1,Q,Output2,1 )~"}},
        {"comma on the next line", {"1 (BC_1, A, input, X)~", "~, 0 (BC_1, B, input, X)"}},
        {"vector ports", {"1 (BC_1, D(1), output3, X, 0, 0, Z),~", "0 (BC_2, *, control, 1)"}},
        {"parentheses nested deeper", {"1 (BC_1, D((1)), input, X),~", "0 (BC_1, (E)(2), input~, X)"}},
        {"a closing parenthesis first", {"1 ) (BC_1, A, input, X),~", "0 (BC_1, B, input, X)"}},
        {"parentheses after the element", {"1 (BC_1, A, input, X) (B)~,", "0 (BC_1, B, input, X)"}},
        {"a parenthesis never closed", {"1 (BC_1, A(, input, X),~", "0 (BC_1, B, input, X)"}},
        {"a comma alone on its line", {"1 (BC_1, A, input, X)~", "~,", "0 (BC_1, B, input, X)"}},
        {"a line without an element", {"1 (BC_1, A, input, X),~", "junk~,", "0 (BC_1, B, input, X)"}},
        {"two cells on a line", {"1 (BC_1, A, input, X),~0 (BC_1, B, input, X)"}},
        {"text after the element", {"1 (BC_1, A, input, X) junk~,", "0 (BC_1, B, input, X)"}},
        {"empty fields", {"1 (BC_1, , input, ),~", "0 (,~B, input, X)"}},
        {"bad function", {"0 (BC_1, A, inputs~, X)"}},
        {"bad number", {"0x1 (BC_1, A, input~, X)"}},
        {"unclosed", {"0 (BC_1, A, input, X~"}},
    };
    for (const auto &layout : layouts)
        for (const char *blank : {" ", "\t"})
            for (int pad = 0; pad <= 70; ++pad) {
                Lines lines;
                for (std::string line : layout.lines) {
                    for (size_t at; (at = line.find('~')) != std::string::npos;) {
                        std::string padding;
                        for (int k = 0; k < pad; ++k) padding += blank;
                        line.replace(at, 1, padding);
                    }
                    lines.push_back(line);
                }
                expectSameReadings(lines, std::string(layout.name) + ", padding " + std::to_string(pad));
            }
}

TEST(BoundaryRegister, CellTypesReadWhole) {
    TJTAGPins pins(nullptr);
    pins.SetBoundaryRegister({"2 (BC_ENVLOW, A, input, X),", "1 (bc_4, B, input, X),", "0 (BC_10, C, input, X)"});
    const auto &reg = pins.FBoundaryRegister;
    EXPECT_EQ(reg[2].CELLTYPE, "BC_ENVLOW");
    EXPECT_EQ(reg[2].CELL, 0);  // a maker's own cell type has no number
    EXPECT_EQ(reg[1].CELLTYPE, "bc_4");
    EXPECT_EQ(reg[1].CELL, 4);
    EXPECT_EQ(reg[0].CELL, 10);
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
        {{"1 (BC_1, A, input, X),", "0 (BC_1, B, foo, X)"}, "line 2: Unkebannter Boundary Scan Cell Type foo"},
        {{"1 (BC_1, A, input, X),", "0 (BC_1, B, output3, X, 1, 0, Maybe)"},
         "line 2: Unkebannter Boundary Scan Rslt Typ maybe"},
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

// A number that is not one, or that lies outside BOUNDARY_LENGTH, is an error naming the file and
// the line, never a silent 0.
TEST(BoundaryRegister, NumberErrorsNameFileAndLine) {
    const struct {
        const char *length, *value, *message;
    } cases[] = {
        {nullptr, "\"12a (BC_1, A, input, X)\"",
         "f.bsd:4: cell number \"12a\" is not a number in cell \"12a (BC_1, A, input, X)\""},
        {nullptr, "\"-1 (BC_1, A, input, X)\"",
         "f.bsd:4: cell number \"-1\" is not a number in cell \"-1 (BC_1, A, input, X)\""},
        {nullptr, "\"(BC_1, A, input, X)\"",
         "f.bsd:4: cell number \"\" is not a number in cell \"(BC_1, A, input, X)\""},
        {nullptr, "\"99999999999 (BC_1, A, input, X)\"",
         "f.bsd:4: cell number 99999999999 lies outside the register (BOUNDARY_LENGTH 1048576) in cell "
         "\"99999999999 (BC_1, A, input, X)\""},
        {"2", "\"1 (BC_1, A, input, X),\" &\n\"2 (BC_1, B, input, X)\"",
         "f.bsd:5: cell number 2 lies outside the register (BOUNDARY_LENGTH 2) in cell \"2 (BC_1, B, input, X)\""},
        {"2", "\"1 (BC_1, A, output3, X, 1a, 0, z)\"",
         "f.bsd:4: control cell \"1a\" is not a number in cell \"1 (BC_1, A, output3, X, 1a, 0, z)\""},
        {"2", "\"1 (BC_1, A, output3, X, 7, 0, z)\"",
         "f.bsd:4: control cell 7 lies outside the register (BOUNDARY_LENGTH 2) in cell "
         "\"1 (BC_1, A, output3, X, 7, 0, z)\""},
        {"2", "\"1 BC_1, A, input, X\"", "f.bsd:4: '(' missing in cell \"1 BC_1\""},
        {"2", "\"1 (BC_1, A, output3, X, 0)\"",
         "f.bsd:4: a control part needs control cell, disable value and disable result in cell "
         "\"1 (BC_1, A, output3, X, 0)\""},
        {"-1", "\"0 (BC_1, A, input, X)\"", "f.bsd:2: BOUNDARY_LENGTH \"-1\" is not a length between 1 and 1048576"},
        {"2147483648", "\"0 (BC_1, A, input, X)\"",
         "f.bsd:2: BOUNDARY_LENGTH \"2147483648\" is not a length between 1 and 1048576"},
    };
    for (const auto &c : cases) {
        TBSDLFile file;
        file.LoadFromText(std::string("entity E is\n") +
                              (c.length ? std::string("attribute BOUNDARY_LENGTH of E : entity is ") + c.length + ";\n"
                                        : std::string("\n")) +
                              "attribute BOUNDARY_REGISTER of E : entity is\n" + c.value + ";\nend E;\n",
                          "f.bsd");
        const TEntityParameter *e = file.GetDeviceByIndex(0);
        TJTAGPins pins(nullptr);
        try {
            pins.SetBoundaryRegister(*e->GetParameter("BOUNDARY_REGISTER"), e->GetParameter("BOUNDARY_LENGTH"),
                                     "f.bsd");
            ADD_FAILURE() << c.message;
        } catch (const ESourceError &err) {
            EXPECT_STREQ(err.what(), c.message);
        }
    }
}

TEST(BoundaryRegister, LengthFromBoundaryLength) {
    TBSDLFile file;
    file.LoadFromText(
        "entity E is\n"
        "attribute BOUNDARY_LENGTH of E : entity is 4;\n"
        "attribute BOUNDARY_REGISTER of E : entity is \"1 (BC_1, A, input, X), 0 (BC_1, B, input, X)\";\n"
        "end E;\n");
    const TEntityParameter *e = file.GetDeviceByIndex(0);
    TJTAGPins pins(nullptr);
    pins.SetBoundaryRegister(*e->GetParameter("BOUNDARY_REGISTER"), e->GetParameter("BOUNDARY_LENGTH"), "");
    EXPECT_EQ(pins.FBoundaryRegister.size(), 2u);
    EXPECT_EQ(pins.FBoundaryLength, 3);  // the register is four cells long; cells 2 and 3 are not listed
}
