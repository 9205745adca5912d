// Pin-map lines taken apart for the picture, and the picture built from a demo chip's pin map.
#include "drawing/pin_map_entry.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "drawing/drawable_ic_pinout.h"
#include "model/jtag_device.h"
#include "text/errors.h"

namespace vantrel::test {
namespace {

TEST(PinMapEntry, SplitsSinglePinsAndLists) {
    const struct {
        const char *line, *node;
        std::vector<std::array<std::string, 3>> elements;  // label, port, number text
    } cases[] = {
        {"PB5 : 1,", "PB5 [1]", {}},
        {"VCC : (10, 30),", "VCC [(10, 30)]", {{"VCC0", "VCC(0)", "10"}, {"VCC1", "VCC(1)", " 30"}}},
        {"GND : (11, 31)", "GND [(11, 31)]", {{"GND0", "GND(0)", "11"}, {"GND1", "GND(1)", " 31"}}},
        {"D : (7)", "D [(7)]", {{"D0", "D(0)", "7"}}},
        // No ')': the comma counts as the entry's end and the last (only) element's text is empty.
        {"X : (1, 2", "X [(1]", {{"X0", "X(0)", ""}}},
        {"NOCOLON", "NOCOLON", {}},
    };
    for (const auto &c : cases) {
        const PinMapEntry entry = parsePinMapLine(c.line);
        if (std::string(c.line) == "NOCOLON") {
            // No ':' gives an empty port and the whole line as the rest.
            EXPECT_EQ(entry.Port, "");
            EXPECT_EQ(entry.Rest, "NOCOLON");
            continue;
        }
        EXPECT_EQ(entry.NodeText(), c.node) << c.line;
        EXPECT_EQ(entry.IsList, !c.elements.empty()) << c.line;
        ASSERT_EQ(entry.Elements.size(), c.elements.size()) << c.line;
        for (size_t i = 0; i < c.elements.size(); ++i) {
            EXPECT_EQ(entry.Elements[i].Label, c.elements[i][0]) << c.line;
            EXPECT_EQ(entry.Elements[i].PortName, c.elements[i][1]) << c.line;
            EXPECT_EQ(entry.Elements[i].NumberText, c.elements[i][2]) << c.line;
        }
    }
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
    "TDI : X1";
  attribute INSTRUCTION_LENGTH of CHIP : entity is 2;
  attribute INSTRUCTION_OPCODE of CHIP : entity is "BYPASS (11)";
  attribute BOUNDARY_LENGTH of CHIP : entity is 2;
  attribute BOUNDARY_REGISTER of CHIP : entity is
    "1 (BC_1, A, output3, X, 0, 1, Z)," &
    "0 (BC_1, *, control, 0)";
end CHIP;
)bsdl";

TEST(BuildDrawablePinout, OnePinPerPackagePinLinkedToItsBoundaryScanPin) {
    auto device = deviceFrom(chip);
    TDrawableICPinout pinout("DIP8");
    buildDrawablePinout(*device, "DIP8", pinout);
    ASSERT_EQ(pinout.Count(), 4);
    const std::pair<int, const char *> want[] = {{3, "A"}, {8, "VCC0"}, {4, "VCC1"}, {1, "TDI"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pinout.Get(i)->FNumber, want[i].first);
        EXPECT_EQ(pinout.Get(i)->FName, want[i].second);
    }
    // The pins of the map link to their figures, list elements by their element names.
    EXPECT_EQ(device->FPins->GetPin("A")->FDrawable, pinout.Get(0));
    EXPECT_EQ(device->FPins->GetPin("VCC(1)")->FDrawable, pinout.Get(2));
    EXPECT_EQ(device->FPins->FPinout, "DIP8");
    pinout.unlinkFrom(*device->FPins);
    EXPECT_EQ(device->FPins->GetPin("A")->FDrawable, nullptr);
}

TEST(BuildDrawablePinout, UnknownNameLeavesEverythingAsItWas) {
    auto device = deviceFrom(chip);
    TDrawableICPinout pinout("QFN8");
    buildDrawablePinout(*device, "QFN8", pinout);
    EXPECT_EQ(pinout.Count(), 0);
    EXPECT_EQ(device->FPins->FPinout, "");
}

TEST(BuildDrawablePinout, ANumberThatDoesNotConvertStopsWithTheConversionError) {
    auto device = deviceFrom(chip);
    TDrawableICPinout pinout("BAD");
    EXPECT_THROW(buildDrawablePinout(*device, "BAD", pinout), EConvertError);
    EXPECT_EQ(pinout.Count(), 1);  // the entries before the fault stay
}

}  // namespace
}  // namespace vantrel::test
