// SPDX-License-Identifier: GPL-3.0-or-later
// Pin-map lines taken apart for the picture, and the package model built from a small chip's pin map.
#include "drawing/package_model.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "bsdl/bsdl_file.h"
#include "model/jtag_device.h"
#include "model/pin_map.h"
#include "text/errors.h"

namespace vantrel::test {
namespace {

// Entries as the pin tree shows them: node text, and per list element label, port and designator.
TEST(PinMapEntry, SplitsSinglePinsAndLists) {
    TBSDLFile file;
    file.LoadFromText(
        "entity E is\n"
        "port (VCC : linkage bit_vector(0 to 1); GND : linkage bit_vector(2 downto 1));\n"
        "constant P : PIN_MAP_STRING := \"PB5 : 1, VCC : (10, 30),\" &\n"
        "  \"GND : (11,\" & \" 31), D : (7), Q : A12\";\n"
        "end E;\n");
    const TEntityParameter &e = *file.GetDeviceByIndex(0);
    const auto entries = parsePinMap(*findPinMap(e, "p"), e);
    const struct {
        const char *node;
        int line;
        std::vector<std::array<std::string, 3>> elements;  // label, port, designator
    } want[] = {
        {"PB5 [1]", 3, {{"PB5", "PB5", "1"}}},
        {"VCC [(10, 30)]", 3, {{"VCC0", "VCC(0)", "10"}, {"VCC1", "VCC(1)", "30"}}},
        {"GND [(11, 31)]", 4, {{"GND2", "GND(2)", "11"}, {"GND1", "GND(1)", "31"}}},
        {"D [(7)]", 4, {{"D0", "D(0)", "7"}}},
        {"Q [A12]", 4, {{"Q", "Q", "A12"}}},
    };
    ASSERT_EQ(entries.size(), std::size(want));
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto &entry = entries[i];
        EXPECT_EQ(entry.NodeText(), want[i].node);
        EXPECT_EQ(entry.Line, want[i].line) << want[i].node;
        EXPECT_EQ(entry.IsList, entry.Rest.front() == '(') << want[i].node;
        ASSERT_EQ(entry.Elements.size(), want[i].elements.size()) << want[i].node;
        for (size_t k = 0; k < entry.Elements.size(); ++k) {
            EXPECT_EQ(entry.Elements[k].Label, want[i].elements[k][0]) << want[i].node;
            EXPECT_EQ(entry.Elements[k].PortName, want[i].elements[k][1]) << want[i].node;
            EXPECT_EQ(entry.Elements[k].Designator, want[i].elements[k][2]) << want[i].node;
        }
    }
    EXPECT_EQ(entries[4].Elements[0].Number, 0);
    EXPECT_EQ(entries[1].Elements[1].Number, 30);
}

std::unique_ptr<TJTAGDevice> deviceFrom(const std::string &text) {
    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromText(text);
    return std::make_unique<TJTAGDevice>(std::move(file), 0);
}

const char *const chip = R"bsdl(entity CHIP is
  generic (PHYSICAL_PIN_MAP : string := "DIP8");
  port (A : inout bit; VCC : linkage bit_vector (0 to 1); TDI : in bit);
  use STD_1149_1_2001.all;
  attribute PIN_MAP of CHIP : entity is PHYSICAL_PIN_MAP;
  constant DIP8 : PIN_MAP_STRING :=
    "A : 3," &
    "VCC : (8, 4)," &
    "TDI : 1";
  constant BAD : PIN_MAP_STRING :=
    "A : 3," &
    "TDI : 1X";
  attribute INSTRUCTION_LENGTH of CHIP : entity is 2;
  attribute INSTRUCTION_OPCODE of CHIP : entity is "BYPASS (11)";
  attribute BOUNDARY_LENGTH of CHIP : entity is 2;
  attribute BOUNDARY_REGISTER of CHIP : entity is
    "1 (BC_1, A, output3, X, 0, 1, Z)," &
    "0 (BC_1, *, control, 0)";
end CHIP;
)bsdl";

// Every package pin gets a figure, in map order; the entries carry their pins and figures linked,
// and the model lets go of the pins when it goes.
TEST(PackageModel, LinksEntriesPinsAndFiguresInOneWalk) {
    auto device = deviceFrom(chip);
    {
        PackageModel model(*device, "DIP8");
        const TDrawableICPinout &pinout = model.pinout();
        ASSERT_EQ(pinout.Count(), 4);
        const std::pair<int, const char *> want[] = {{3, "A"}, {8, "VCC0"}, {4, "VCC1"}, {1, "TDI"}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(pinout.Get(i)->FNumber, want[i].first);
            EXPECT_EQ(pinout.Get(i)->FName, want[i].second);
        }
        ASSERT_EQ(model.entries().size(), 3u);
        const PackageEntry &a = model.entries()[0], &vcc = model.entries()[1];
        EXPECT_EQ(a.port.text, "A [3]");
        EXPECT_FALSE(a.isList());
        EXPECT_EQ(a.port.pin, device->FPins->GetPin("A"));
        EXPECT_EQ(a.port.figure, pinout.Get(0));
        EXPECT_EQ(device->FPins->GetPin("A")->FDrawable, pinout.Get(0));
        // A list: its own line has no figure, each element has its own pin and figure.
        ASSERT_TRUE(vcc.isList());
        EXPECT_EQ(vcc.port.text, "VCC [(8, 4)]");
        EXPECT_EQ(vcc.port.figure, nullptr);
        ASSERT_EQ(vcc.elements.size(), 2u);
        EXPECT_EQ(vcc.elements[1].text, "VCC1 [4]");
        EXPECT_EQ(vcc.elements[1].pin, device->FPins->GetPin("VCC(1)"));
        EXPECT_EQ(vcc.elements[1].figure, pinout.Get(2));
        EXPECT_EQ(model.pinOf(pinout.Get(2)), device->FPins->GetPin("VCC(1)"));
        // Every figure with a pin, in map order.
        ASSERT_EQ(model.figuredPins().size(), 4u);
        EXPECT_EQ(model.figuredPins()[3].pin, device->FPins->GetPin("TDI"));
        EXPECT_EQ(model.figuredPins()[3].figure, pinout.Get(3));
        EXPECT_EQ(device->FPins->FPinout, "DIP8");
    }
    EXPECT_EQ(device->FPins->GetPin("A")->FDrawable, nullptr);
}

TEST(PackageModel, UnknownNameLeavesEverythingAsItWas) {
    auto device = deviceFrom(chip);
    PackageModel model(*device, "QFN8");
    EXPECT_EQ(model.pinout().Count(), 0);
    EXPECT_TRUE(model.entries().empty());
    EXPECT_EQ(model.device(), nullptr);
    EXPECT_EQ(device->FPins->FPinout, "");
}

TEST(PackageModel, AMapThatCannotBeReadTouchesNoPin) {
    auto device = deviceFrom(chip);
    try {
        PackageModel model(*device, "BAD");
        ADD_FAILURE() << "no error";
    } catch (const ESourceError &e) {
        EXPECT_STREQ(e.what(), "line 12: pin map BAD: \"1X\" is not a pin designator in entry \"TDI : 1X\"");
    }
    EXPECT_EQ(device->FPins->FPinout, "");
}

TEST(PackageModel, BallNamesKeepTheirDesignator) {
    auto device = deviceFrom(std::string(chip).replace(std::string(chip).find("\"A : 3,\""), 8, "\"A : C3,\""));
    PackageModel model(*device, "DIP8");
    ASSERT_EQ(model.pinout().Count(), 4);
    EXPECT_EQ(model.pinout().Get(0)->FDesignator, "C3");
    EXPECT_EQ(model.pinout().Get(0)->FNumber, 0);
    EXPECT_EQ(model.pinout().Get(1)->FDesignator, "8");
    EXPECT_EQ(device->FPins->GetPin("A")->FDesignator, "C3");
}

}  // namespace
}  // namespace vantrel::test
