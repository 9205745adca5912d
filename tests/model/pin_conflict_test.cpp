// SPDX-License-Identifier: GPL-3.0-or-later
// Conflicts: a pin driven to one level that reads back the other.
#include "model/pin_conflict.h"

#include <gtest/gtest.h>

#include "model/jtag_pins.h"

using namespace vantrel;

namespace {

// IO: output3 with a control cell and an input cell of its own; BI: one bidir cell; OUT: a two-state
// output read back only through its output cell; IN: an input.
const std::vector<std::string> registerLines = {
    "6 (BC_1, *, control, 1),", "5 (BC_1, IO, output3, X, 6, 1, Z),", "4 (BC_1, IO, input, X),",
    "3 (BC_1, *, control, 1),", "2 (BC_7, BI, bidir, X, 3, 1, Z),",   "1 (BC_1, OUT, output2, X),",
    "0 (BC_1, IN, input, X),",
};

}  // namespace

TEST(PinConflicts, DrivenLevelAgainstTheLevelReadBack) {
    const struct Case {
        const char *pin;
        TJTAGPinState driven;  // JSUNKNOWN: not driven by the test
        bool read;             // whether the cells were captured
        bool level;            // the level every cell captured
        bool underDrive;
        PinConflict expected;
    } cases[] = {
        {"IO", JSON, true, false, true, PinConflict::Driven1Reads0},
        {"IO", JSOFF, true, true, true, PinConflict::Driven0Reads1},
        {"IO", JSON, true, true, true, PinConflict::None},
        {"IO", JSOFF, true, false, true, PinConflict::None},
        {"IO", JSON, true, false, false, PinConflict::None},  // not driving (SAMPLE), or the level just set
        {"IO", JSTRISTATE, true, false, true, PinConflict::None},
        {"IO", JSON, false, false, true, PinConflict::None},  // nothing read yet
        {"BI", JSON, true, false, true, PinConflict::Driven1Reads0},
        {"BI", JSOFF, true, true, true, PinConflict::Driven0Reads1},
        {"OUT", JSON, true, false, true, PinConflict::None},  // its output cell says nothing of the pad
        {"IN", JSUNKNOWN, true, false, true, PinConflict::None},
    };
    for (const Case &c : cases) {
        TJTAGPins pins(nullptr);
        pins.SetBoundaryRegister(registerLines);
        TJTAGPin *pin = pins.Add(std::make_unique<TJTAGPin>(&pins));
        pin->SetName(c.pin);
        ASSERT_GT(pin->CellCount(), 0) << c.pin;
        if (c.driven != JSUNKNOWN) pin->SetState(c.driven);
        for (TJTAGBoundaryCell &cell : pins.FBoundaryRegister) {
            cell.READ = c.read;
            cell.INVALUE = c.level;
        }
        EXPECT_EQ(pinConflict(*pin, c.underDrive), c.expected)
            << c.pin << " driven " << int(c.driven) << " read " << c.level << " under drive " << c.underDrive;
    }
}
