// SPDX-License-Identifier: GPL-3.0-or-later
// Package pin maps: rebuilding a device's pins from a PIN_MAP_STRING constant.
#include <gtest/gtest.h>

#include <cctype>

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
    "constant NOCOLON : PIN_MAP_STRING := \"A 1\";\n"
    "constant OPEN : PIN_MAP_STRING := \"W : (1, 2\";\n"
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
                                   {"C", 3, 0},  // two ports in one literal
                                   {"D", 4, 0},
                                   {"V(0)", 5, 2},
                                   {"V(1)", 6, 0},
                                   {"V(2)", 7, 0},
                                   {"VCC", 9, 0},  // a supply pin has no cells
                                   {"B", 2, 1},    // the last entry has no comma
                               });
    EXPECT_EQ(device->FPins->GetPin("V(0)")->GetType(), BFOUTPUT3);
    EXPECT_EQ(device->FPins->GetPin("V(1)")->FDesignator, "6");
}

// Layouts of real pin maps: each case is a map for ports A, B and the vector port V (declared
// "(2 downto 1)", so the list's first element is V(2)), and the pins it must give.
TEST(SetPinout, LayoutsOfRealPinMaps) {
    const struct {
        const char *name, *value;
        std::vector<std::pair<const char *, const char *>> pins;  // pin name, designator
    } cases[] = {
        {"entries split over literals",
         "\"A : 1, B\" & \" : 2, V : (3,\" &\n\"4)\"",
         {{"A", "1"}, {"B", "2"}, {"V(2)", "3"}, {"V(1)", "4"}}},
        {"padded numbers and TABs",
         "\"A\t:\t1    ,\" &\n\"B :   2  , V : (  3 ,\t4  )\"",
         {{"A", "1"}, {"B", "2"}, {"V(2)", "3"}, {"V(1)", "4"}}},
        {"ball names",
         "\"A : A1, B : AC17, V : (S16, BARE158)\"",
         {{"A", "A1"}, {"B", "AC17"}, {"V(2)", "S16"}, {"V(1)", "BARE158"}}},
        {"comment lines and lower-case ports",
         "\"a : 1,\" & -- first\n-- a comment; with a semicolon\n\"b : 2\"",
         {{"a", "1"}, {"b", "2"}}},
    };
    for (const auto &c : cases) {
        auto file = std::make_unique<TBSDLFile>();
        file->LoadFromText(std::string("entity Chip is\n"
                                       "port (A : inout bit; B : in bit; V : out bit_vector(2 downto 1));\n"
                                       "constant PKG : PIN_MAP_STRING := ") +
                           c.value +
                           ";\n"
                           "attribute BOUNDARY_REGISTER of Chip : entity is \"1 (BC_1, A, input, X), 0 (BC_1, "
                           "V(2), output2, X)\";\n"
                           "end Chip;\n");
        TJTAGDevice device(std::move(file), 0);
        device.FPins->SetPinout("pkg");
        ASSERT_EQ(device.FPins->Count(), static_cast<int>(c.pins.size())) << c.name;
        for (size_t i = 0; i < c.pins.size(); ++i) {
            const TJTAGPin *pin = device.FPins->Get(static_cast<int>(i));
            EXPECT_EQ(pin->FName, c.pins[i].first) << c.name;
            EXPECT_EQ(pin->FDesignator, c.pins[i].second) << c.name;
            const bool numeric = std::isdigit(static_cast<unsigned char>(c.pins[i].second[0]));
            EXPECT_EQ(pin->FPin, numeric ? std::stoi(c.pins[i].second) : 0) << c.name;
        }
        EXPECT_EQ(device.FPins->GetPin(c.pins[0].first)->CellCount(), 1) << c.name;
        if (c.pins.size() > 2) {
            EXPECT_EQ(device.FPins->GetPin("V(2)")->GetType(), BFOUTPUT2) << c.name;
        }
    }
}

TEST(SetPinout, SameNameTwiceKeepsThePins) {
    const auto device = chip();
    device->FPins->SetPinout("PKG");
    TJTAGPin *first = device->FPins->Get(0);
    first->FPin = 99;
    device->FPins->SetPinout("PKG");
    EXPECT_EQ(device->FPins->Count(), 8);
    EXPECT_EQ(device->FPins->Get(0), first);
    EXPECT_EQ(first->FPin, 99);
}

TEST(SetPinout, PackageNamesAreTheFirstEntitysPinMapConstants) {
    const auto device = chip(1);
    EXPECT_EQ(pinMapNames(*device->FBSDLFile),
              (std::vector<std::string>{"PKG", "BAD", "BLANK", "SPACED", "NOCOLON", "OPEN"}));
    EXPECT_TRUE(pinMapNames(TBSDLFile()).empty());
}

TEST(SetPinout, UnknownNameClearsThePins) {
    const auto device = chip();
    device->FPins->SetPinout("PKG");
    for (const char *name : {"NOSUCH", "NOTMAP", "ONLYHERE"}) {
        device->FPins->SetPinout(name);
        EXPECT_EQ(device->FPins->Count(), 0) << name;
        EXPECT_EQ(device->FPins->FPinout, name);
    }
}

TEST(SetPinout, TheDevicesOwnEntityIsUsed) {
    const auto device = chip(1);
    EXPECT_EQ(device->FName, "Second");
    device->FPins->SetPinout("PKG");
    EXPECT_EQ(device->FPins->Count(), 0);
    device->FPins->SetPinout("onlyhere");  // package names compare without regard to case
    EXPECT_EQ(device->FPins->Count(), 1);
}

TEST(SetPinout, DeviceWithoutBSDLFileDoesNothing) {
    test::TempDir dir;
    TJTAGDevice device(1, 2, 3, dir.path());
    device.FPins->SetPinout("PKG");
    EXPECT_EQ(device.FPins->FPinout, "");
    EXPECT_EQ(device.FPins->Count(), 0);
}

// A map that cannot be read names the file's line, the package and the entry, and leaves no pins.
TEST(SetPinout, BadEntriesNamePackageLineAndEntry) {
    const struct {
        const char *map, *message;
    } cases[] = {
        {"BAD", "line 10: pin map BAD: \"2x\" is not a pin designator in entry \"W : (10, 2x, 12)\""},
        {"BLANK", "line 12: pin map BLANK: \"\" is not a pin designator in entry \"A :\""},
        {"NOCOLON", "line 14: pin map NOCOLON: ':' missing in entry \"A 1\""},
        {"OPEN", "line 15: pin map OPEN: ')' missing in entry \"W : (1, 2\""},
    };
    for (const auto &c : cases) {
        const auto device = chip();
        try {
            device->FPins->SetPinout(c.map);
            ADD_FAILURE() << c.map;
        } catch (const ESourceError &e) {
            EXPECT_STREQ(e.what(), c.message) << c.map;
        }
        EXPECT_EQ(device->FPins->FPinout, c.map);
        EXPECT_EQ(device->FPins->Count(), 0);
    }
}

// No pin of the package left may go on driving unseen, even when the new map cannot be read: the
// outputs are released (control cell 4 back at its disable value 0), the data cells keep their values.
TEST(SetPinout, AnotherMapReleasesTheOutputsAndKeepsTheData) {
    const auto device = chip();
    device->FPins->SetPinout("PKG");
    device->FPins->GetPin("A")->SetState(JSON);
    EXPECT_TRUE(device->FPins->FBoundaryRegister[4].VALUE);
    EXPECT_THROW(device->FPins->SetPinout("BLANK"), ESourceError);
    EXPECT_FALSE(device->FPins->FBoundaryRegister[4].VALUE);
    EXPECT_TRUE(device->FPins->FBoundaryRegister[0].VALUE);
}
