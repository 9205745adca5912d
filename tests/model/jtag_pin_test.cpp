// SPDX-License-Identifier: GPL-3.0-or-later
// Pins: attaching cells by port name, and the drive and sense states.
#include <gtest/gtest.h>

#include <cctype>

#include "model/jtag_pins.h"
#include "text/errors.h"

using namespace vantrel;

namespace {

// Listed from the highest number down, so element index and cell number agree.
const std::vector<std::string> registerLines = {
    "5 (BC_1, *, control, 0),",
    "4 (BC_1, OUT, output3, X, 5, 0, z),",
    "3 (BC_1, *, control, 1, 0, 1, z),",  // a control cell with its own disable value 1
    "2 (BC_1, INV, output3, X, 3, 1, z),",
    "1 (BC_1, IN, input, X),",
    "0 (BC_1, IN, output2, X),",  // element 0: IN drives through cell 0 and reads cell 1
};

struct PinsSetup {
    PinsSetup() { pins.SetBoundaryRegister(registerLines); }
    TJTAGPin *pin(const std::string &name) {
        TJTAGPin *p = pins.Add(std::make_unique<TJTAGPin>(&pins));
        p->SetName(name);
        return p;
    }
    void capture(bool in) {
        for (auto &c : pins.FBoundaryRegister) {
            c.READ = true;
            c.INVALUE = in;
        }
    }
    TJTAGPins pins{nullptr};
};

struct PinsFixture : ::testing::Test, PinsSetup {};

}  // namespace

TEST_F(PinsFixture, SetNameAttachesDataAndControlCell) {
    TJTAGPin *out = pin("OUT");
    ASSERT_EQ(out->CellCount(), 2);
    EXPECT_EQ(out->GetCells(0).CELLNUMBER, 4);
    EXPECT_EQ(out->GetCells(1).CELLNUMBER, 5);
    EXPECT_EQ(out->GetType(), BFOUTPUT3);
    EXPECT_THROW(out->GetCells(2), EListError);

    // A port with an output and a separate input cell: the output cell first, then the input cell.
    TJTAGPin *in = pin("IN");
    ASSERT_EQ(in->CellCount(), 2);
    EXPECT_EQ(in->GetCells(0).CELLNUMBER, 0);
    EXPECT_EQ(in->GetCells(1).CELLNUMBER, 1);
    EXPECT_EQ(in->GetType(), BFOUTPUT2);
    EXPECT_TRUE(in->CanDrive());

    TJTAGPin *none = pin("VCC");
    EXPECT_EQ(none->CellCount(), 0);
    EXPECT_EQ(none->GetType(), BFINTERNAL);
    EXPECT_EQ(none->GetState(), JSUNKNOWN);
    EXPECT_EQ(none->GetInState(), JSUNKNOWN);
    EXPECT_EQ(pins.GetPin("IN"), in);
    EXPECT_EQ(pins.GetPin("in"), nullptr);
    // Ports are matched to cells without regard to case.
    EXPECT_EQ(pin("out")->CellCount(), 2);
}

// The STM32 layout: input, output3 and control cells of one port, listed in any order. The pin is
// driven through the output cell, switched by the control cell that the output cell's element
// names, and reads back its input cell.
TEST(Pins, SeparateInputOutputAndControlCells) {
    TJTAGPins pins(nullptr);
    pins.SetBoundaryRegister({
        "5 (BC_1, *, control, 1),",
        "4 (BC_1, PA1, output3, X, 5, 1, Z),",
        "3 (BC_4, PA1, input, X),",
        "2 (BC_4, PA0, input, X),",
        "1 (BC_1, PA0, output3, X, 0, 1, Z),",
        "0 (BC_1, *, control, 1),",
    });
    TJTAGPin *pa0 = pins.Add(std::make_unique<TJTAGPin>(&pins));
    pa0->SetName("PA0");
    ASSERT_EQ(pa0->CellCount(), 3);
    EXPECT_EQ(pa0->GetCells(0).CELLNUMBER, 1);
    EXPECT_EQ(pa0->GetCells(1).CELLNUMBER, 0);
    EXPECT_EQ(pa0->GetCells(2).CELLNUMBER, 2);
    EXPECT_EQ(pa0->GetType(), BFOUTPUT3);

    pa0->SetState(JSON);
    auto &reg = pins.FBoundaryRegister;
    EXPECT_TRUE(reg[1].VALUE);   // the output cell
    EXPECT_FALSE(reg[0].VALUE);  // the control cell: 0 enables where 1 disables
    for (auto &c : reg) c.READ = true;
    reg[2].INVALUE = true;   // the input cell sees a high level
    reg[1].INVALUE = false;  // the output cell captures something else
    EXPECT_EQ(pa0->GetState(), JSON);
    EXPECT_EQ(pa0->GetInState(), JSON);
    reg[2].INVALUE = false;
    EXPECT_EQ(pa0->GetInState(), JSOFF);
    pa0->SetState(JSTRISTATE);
    EXPECT_TRUE(reg[0].VALUE);
    EXPECT_EQ(pa0->GetState(), JSTRISTATE);
}

// The rules every front end asks the pin: release, the releasing value, where it reads back.
TEST_F(PinsFixture, PinRulesControlReleaseAndReadBack) {
    const struct {
        const char *name;
        bool control;
        std::int32_t controlCell;
        bool disabledValue;
        std::int32_t readBack;
        bool readsNothingReleased;
    } cases[] = {
        {"OUT", true, 5, false, 4, true},    // disable value 0 written in its data line
        {"INV", true, 3, true, 2, true},     // disable value 1
        {"IN", false, -1, false, 1, false},  // output2 reading back through its own input cell
    };
    for (const auto &c : cases) {
        const TJTAGPin *p = pin(c.name);
        EXPECT_EQ(p->hasControlCell(), c.control) << c.name;
        EXPECT_EQ(p->controlCellNumber(), c.controlCell) << c.name;
        if (c.control) {
            EXPECT_EQ(p->disabledControlValue(), c.disabledValue) << c.name;
        }
        EXPECT_EQ(p->readBackCell().CELLNUMBER, c.readBack) << c.name;
        EXPECT_EQ(p->readsNothingWhenReleased(), c.readsNothingReleased) << c.name;
    }
}

TEST(Pins, PinsSharingAControlCellAreFoundInPinOrder) {
    TJTAGPins pins(nullptr);
    pins.SetBoundaryRegister({
        "4 (BC_1, *, control, 1),",
        "3 (BC_1, C, output3, X, 4, 1, Z),",
        "2 (BC_1, B, output3, X, 0, 1, Z),",
        "1 (BC_1, A, output3, X, 4, 1, Z),",
        "0 (BC_1, *, control, 1),",
    });
    std::vector<TJTAGPin *> made;
    for (const char *name : {"A", "B", "C", "D"}) {
        made.push_back(pins.Add(std::make_unique<TJTAGPin>(&pins)));
        made.back()->SetName(name);
    }
    EXPECT_EQ(pins.sharingControl(*made[0]), std::vector<TJTAGPin *>{made[2]});
    EXPECT_EQ(pins.sharingControl(*made[2]), std::vector<TJTAGPin *>{made[0]});
    EXPECT_TRUE(pins.sharingControl(*made[1]).empty());  // its own control cell
    EXPECT_TRUE(pins.sharingControl(*made[3]).empty());  // no cells at all
}

// The register starts with every driver released, and releaseOutputs releases them again: each
// control cell at the disable value its outputs' lines give, whatever its own safe column says.
TEST_F(PinsFixture, ControlCellsStartReleasedAndAreReleasedAgain) {
    auto &reg = pins.FBoundaryRegister;
    EXPECT_TRUE(reg[3].VALUE);   // disable value 1
    EXPECT_FALSE(reg[5].VALUE);  // disable value 0
    pin("INV")->SetState(JSON);
    pin("OUT")->SetState(JSOFF);
    EXPECT_FALSE(reg[3].VALUE);
    EXPECT_TRUE(reg[5].VALUE);
    pins.releaseOutputs();
    EXPECT_TRUE(reg[3].VALUE);
    EXPECT_FALSE(reg[5].VALUE);
    EXPECT_EQ(pin("INV")->GetCells(0).VALUE, true) << "data cells keep their values";
}

TEST_F(PinsFixture, SetNameWithTheSameNameKeepsCells) {
    TJTAGPin *p = pin("OUT");
    pins.FBoundaryRegister[4].PORT = "MOVED";
    p->SetName("OUT");
    EXPECT_EQ(p->CellCount(), 2);
    p->SetName("IN");
    EXPECT_EQ(p->CellCount(), 2);
}

// Listed upwards, element 0 is the last line (cell 2, port B); the control cell is still found by its
// number, not taken from the element at that position.
TEST(Pins, ControlCellIsFoundByNumberWhateverTheListingOrder) {
    TJTAGPins pins(nullptr);
    pins.SetBoundaryRegister(
        {"0 (BC_1, *, control, 0),", "1 (BC_1, A, output3, X, 0, 0, z),", "2 (BC_1, B, output3, X, 7, 0, z),"});
    ASSERT_EQ(pins.FBoundaryRegister[0].PORT, "B");
    TJTAGPin *a = pins.Add(std::make_unique<TJTAGPin>(&pins));
    a->SetName("A");
    ASSERT_EQ(a->CellCount(), 2);
    EXPECT_EQ(a->GetCells(1).CELLNUMBER, 0);
    EXPECT_EQ(a->GetCells(1).CELLFUNCTION, BFCONTROL);
    TJTAGPin *b = pins.Add(std::make_unique<TJTAGPin>(&pins));
    b->SetName("B");
    EXPECT_EQ(b->CellCount(), 1);  // control cell 7 is outside the register
}

// The index that the pin maps look ports up in finds what the plain search finds: port names of
// every length (the index hashes them a word at a time), in any case, neighbours that differ in
// one letter, names that no cell carries, and "*", which marks cells of no port.
TEST(Pins, RegisterIndexFindsWhatTheSearchFinds) {
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<std::string> ports;
    for (size_t n = 1; n <= 24; ++n) {
        ports.push_back(letters.substr(0, n));
        ports.push_back(letters.substr(0, n - 1) + "9");  // differs in the last letter only
    }
    std::vector<std::string> lines;
    int number = 3 * static_cast<int>(ports.size());
    for (const auto &port : ports) {  // an input, an output and its control cell for each port
        lines.push_back(std::to_string(number) + " (BC_1, *, control, 0),");
        lines.push_back(std::to_string(number - 1) + " (BC_1, " + port + ", output3, X, " + std::to_string(number) +
                        ", 0, Z),");
        lines.push_back(std::to_string(number - 2) + " (BC_1, " + port + ", input, X),");
        number -= 3;
    }
    lines.push_back("0 (BC_1, *, internal, X)");
    TJTAGPins pins(nullptr);
    pins.SetBoundaryRegister(lines);
    const TJTAGPin::TRegisterIndex index(pins.FBoundaryRegister);
    auto cellsOf = [](const TJTAGPin &pin) {
        std::vector<int> cells;
        for (int i = 0; i < pin.CellCount(); ++i) cells.push_back(pin.GetCells(i).CELLNUMBER);
        return cells;
    };
    std::vector<std::string> names;
    for (const auto &port : ports) {
        std::string lower = port, mixed = port;
        for (size_t i = 0; i < port.size(); ++i) {
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(port[i])));
            if (i % 2) mixed[i] = lower[i];
        }
        names.insert(names.end(), {port, lower, mixed, port + "X", "Q" + port});
    }
    names.push_back("*");  // the mark of a cell of no port: no pin is attached to such cells
    for (const auto &name : names) {
        TJTAGPin searched(&pins), indexed(&pins);
        searched.SetName(name);
        indexed.SetName(name, index);
        EXPECT_EQ(cellsOf(indexed), cellsOf(searched)) << name;
    }
    TJTAGPin noPort(&pins);
    noPort.SetName(std::string("*"), index);
    EXPECT_EQ(noPort.CellCount(), 0);
    TJTAGPin longest(&pins);
    longest.SetName(std::string("abcdefghijklmnopqrstuvwx"), index);
    EXPECT_EQ(longest.CellCount(), 3);  // output, control and input cell of the longest port
}

// Wanted state, then what GetState answers once item 0 has been captured, and the cell values.
TEST_F(PinsFixture, SetStateAndGetState) {
    const struct {
        const char *pin;
        TJTAGPinState set, get;
        bool data, control;
    } cases[] = {
        {"OUT", JSTRISTATE, JSTRISTATE, false, false},
        {"OUT", JSUNKNOWN, JSTRISTATE, false, false},
        {"OUT", JSON, JSON, true, true},
        {"OUT", JSOFF, JSOFF, false, true},
        // Disable value 1: the control cell switches the driver off with a 1.
        {"INV", JSTRISTATE, JSTRISTATE, false, true},
        {"INV", JSON, JSON, true, false},
        {"INV", JSOFF, JSOFF, false, false},
        {"IN", JSTRISTATE, JSOFF, false, false},
        {"IN", JSON, JSON, true, false},
    };
    for (const auto &c : cases) {
        PinsSetup f;
        TJTAGPin *p = f.pin(c.pin);
        p->SetState(c.set);
        EXPECT_EQ(p->GetState(), JSUNKNOWN) << c.pin << " before capture";
        f.capture(false);
        EXPECT_EQ(p->GetState(), c.get) << c.pin << ' ' << int(c.set);
        EXPECT_EQ(p->GetCells(0).VALUE, c.data) << c.pin << ' ' << int(c.set);
        if (p->CellCount() > 1) {
            EXPECT_EQ(p->GetCells(1).VALUE, c.control) << c.pin << ' ' << int(c.set);
        }
    }
}

TEST_F(PinsFixture, SetStateWithoutCellsIsAListError) {
    TJTAGPin *p = pin("VCC");
    try {
        p->SetState(JSON);
        FAIL();
    } catch (const EListError &e) {
        EXPECT_STREQ(e.what(), "List index (0) out of bounds");
    }
}

// Reading the sampled state is a plain query: the picture's figure is coloured by the display's
// refresh, never by the getter.
TEST_F(PinsFixture, GetInStateReportsTheCaptureAndLeavesTheFigureAlone) {
    TJTAGPin *p = pin("IN");
    TDrawableICPin figure(1, "IN");
    figure.FState = ISTRISTATE;
    p->FDrawable = &figure;
    EXPECT_EQ(p->GetInState(), JSUNKNOWN);
    capture(true);
    EXPECT_EQ(p->GetInState(), JSON);
    capture(false);
    EXPECT_EQ(p->GetInState(), JSOFF);
    EXPECT_EQ(figure.FState, ISTRISTATE);
}

TEST_F(PinsFixture, ClearDestroysPinsButNotTheRegister) {
    pin("OUT")->SetState(JSON);
    pins.Clear();
    EXPECT_EQ(pins.Count(), 0);
    EXPECT_THROW(pins.Get(0), EListError);
    EXPECT_TRUE(pins.FBoundaryRegister[4].VALUE);
}
