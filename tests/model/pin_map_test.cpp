// Package pin maps: rebuilding a device's pins from a PIN_MAP_STRING constant.
#include <gtest/gtest.h>

#include "model/jtag_device.h"
#include "test_support.h"
#include "text/errors.h"

using namespace vantrel;

namespace {

const char *chipText =
    "entity Chip is\n"
    "constant PKG : PIN_MAP_STRING :=\n"
    "\"A : 1,\" &\n"
    "\"C : 3, D : 4,\" &\n"
    "\"V : (5, 6,7),\" &\n"
    "\"VCC : 9,\" &\n"
    "\"B : 2\";\n"
    "constant BAD : PIN_MAP_STRING :=\n"
    "\"A : 1,\" &\n"
    "\"W : (10, 2x, 12),\" &\n"
    "\"B : 2\";\n"
    "constant BLANK : PIN_MAP_STRING := \"A :  ,\";\n"
    "constant SPACED : PIN_MAP_STRING := \"W : (1 , 2)\";\n"
    "attribute NOTMAP of Chip : entity is \"A : 1\";\n"
    "constant OTHER : STRING := \"A : 1\";\n"
    "attribute BOUNDARY_REGISTER of Chip : entity is\n"
    "\"4 (BC_1, *, control, 0),\" &\n"
    "\"3 (BC_1, V(0), output3, X, 4, 0, z),\" &\n"
    "\"2 (BC_1, V, input, X),\" &\n"
    "\"1 (BC_1, B, input, X),\" &\n"
    "\"0 (BC_1, A, bidir, X, 4, 0, z)\";\n"
    "end Chip;\n"
    "entity Second is\n"
    "constant ONLYHERE : PIN_MAP_STRING := \"A : 1\";\n"
    "end Second;\n";

std::unique_ptr<TJTAGDevice> chip(int entity = 0) {
    auto file = std::make_unique<TBSDLFile>();
    file->LoadFromText(chipText);
    return std::make_unique<TJTAGDevice>(std::move(file), entity);
}

struct PinWant {
    const char *name;
    int number, cells;
};

void expectPins(const TJTAGPins &pins, const std::vector<PinWant> &want) {
    ASSERT_EQ(pins.Count(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        const TJTAGPin *p = pins.Get(static_cast<int>(i));
        EXPECT_EQ(p->FName, want[i].name) << i;
        EXPECT_EQ(p->FPin, want[i].number) << want[i].name;
        EXPECT_EQ(p->CellCount(), want[i].cells) << want[i].name;
    }
}

}  // namespace

TEST(SetPinout, ScalarVectorAndIrregularEntries) {
    const auto device = chip();
    device->FPins->SetPinout("PKG");
    EXPECT_EQ(device->FPins->FPinout, "PKG");
    expectPins(*device->FPins, {
                                   {"A", 1, 2},
                                   {"C", 0, 0},     // two ports on one line: only the first, without a number
                                   {"V(0)", 5, 2},  // first named V, then V(0): the element's cells
                                   {"V(1)", 6, 0},
                                   {"V(2)", 7, 0},
                                   {"VCC", 9, 0},  // a supply pin has no cells
                                   {"B", 2, 1},    // the last entry has no comma
                               });
    EXPECT_EQ(device->FPins->GetPin("V(0)")->GetType(), BFOUTPUT3);
}

TEST(SetPinout, SameNameTwiceKeepsThePins) {
    const auto device = chip();
    device->FPins->SetPinout("PKG");
    TJTAGPin *first = device->FPins->Get(0);
    first->FPin = 99;
    device->FPins->SetPinout("PKG");
    EXPECT_EQ(device->FPins->Count(), 7);
    EXPECT_EQ(device->FPins->Get(0), first);
    EXPECT_EQ(first->FPin, 99);
}

TEST(SetPinout, PackageNamesAreTheFirstEntitysPinMapConstants) {
    const auto device = chip(1);
    EXPECT_EQ(pinMapNames(*device->FBSDLFile), (std::vector<std::string>{"PKG", "BAD", "BLANK", "SPACED"}));
    EXPECT_TRUE(pinMapNames(TBSDLFile()).empty());
}

TEST(SetPinout, UnknownNameClearsThePins) {
    const auto device = chip();
    device->FPins->SetPinout("PKG");
    for (const char *name : {"NOSUCH", "pkg", "NOTMAP", "ONLYHERE"}) {
        device->FPins->SetPinout(name);
        EXPECT_EQ(device->FPins->Count(), 0) << name;
        EXPECT_EQ(device->FPins->FPinout, name);
    }
}

TEST(SetPinout, TheFirstEntityIsAlwaysUsed) {
    const auto device = chip(1);
    EXPECT_EQ(device->FName, "Second");
    device->FPins->SetPinout("ONLYHERE");
    EXPECT_EQ(device->FPins->Count(), 0);
    device->FPins->SetPinout("PKG");
    EXPECT_EQ(device->FPins->Count(), 7);
}

TEST(SetPinout, DeviceWithoutBSDLFileDoesNothing) {
    test::TempDir dir;
    TJTAGDevice device(1, 2, 3, dir.path());
    device.FPins->SetPinout("PKG");
    EXPECT_EQ(device.FPins->FPinout, "");
    EXPECT_EQ(device.FPins->Count(), 0);
}

TEST(SetPinout, BadNumbersKeepThePinsBuiltSoFar) {
    const struct {
        const char *map, *message;
        std::vector<PinWant> pins;
    } cases[] = {
        {"BAD", "\" 2x\" is an invalid integer", {{"A", 1, 2}, {"W(0)", 10, 0}, {"W(1)", 0, 0}}},
        {"BLANK", "\"\" is an invalid integer", {{"A", 0, 2}}},
        {"SPACED", "\"1 \" is an invalid integer", {{"W(0)", 0, 0}}},
    };
    for (const auto &c : cases) {
        const auto device = chip();
        try {
            device->FPins->SetPinout(c.map);
            FAIL() << c.map;
        } catch (const EConvertError &e) {
            EXPECT_STREQ(e.what(), c.message) << c.map;
        }
        EXPECT_EQ(device->FPins->FPinout, c.map);
        expectPins(*device->FPins, c.pins);
    }
}

TEST(SetPinout, AnotherMapKeepsTheCellValues) {
    const auto device = chip();
    device->FPins->SetPinout("PKG");
    device->FPins->GetPin("A")->SetState(JSON);
    EXPECT_THROW(device->FPins->SetPinout("BLANK"), EConvertError);  // the register is untouched
    EXPECT_TRUE(device->FPins->FBoundaryRegister[4].VALUE);
    EXPECT_TRUE(device->FPins->FBoundaryRegister[0].VALUE);
}
