// SPDX-License-Identifier: GPL-3.0-or-later
// From devices found on the bus to probe entries: one per channel of the chosen layout, the
// alternatives named, devices without an MPSSE left out, unreadable strings noted.
#include "probe/ftdi/ftdi_discovery.h"

#include <gtest/gtest.h>

#include "test_support.h"

using namespace vantrel;

namespace {

FoundFtdiDevice found(std::uint16_t pid, const std::string &product, std::optional<FtdiChip> chip, std::uint8_t bus,
                      std::uint8_t address, const std::string &serial, std::uint16_t vid = ftdiVendorId) {
    FoundFtdiDevice device;
    device.identity = {vid, pid, product, chip};
    device.bus = bus;
    device.address = address;
    device.serial = serial;
    device.stringsRead = !serial.empty();
    return device;
}

}  // namespace

TEST(FtdiDiscovery, OneEntryPerChannelOfTheChosenLayout) {
    auto layouts = loadLayouts({std::filesystem::path(VANTREL_SOURCE_DATA_DIR) / "probes"});
    layouts.addText(
        "name = two\ndescription = Two channels\nvid = 0x1234\npid = 0x0001\nchip = ft4232h\nchannel = A, B\n"
        "low.value = 0x08\nlow.direction = 0x0b\n",
        "two.probe");
    // The third device's strings could not be read (no access rights yet).
    const std::vector<FoundFtdiDevice> devices = {
        found(ft2232ProductId, "Tigard V1.1", FtdiChip::FT2232H, 1, 4, "TG1"),
        found(ft2232ProductId, "Dual RS232-HS", FtdiChip::FT2232H, 1, 5, "FT2"),
        found(ft2232ProductId, "", FtdiChip::FT2232H, 2, 9, ""),
        found(0x6001, "FT232R USB UART", std::nullopt, 1, 6, "R1"),
        found(0x0001, "Quad", FtdiChip::FT4232H, 3, 2, "Q1", 0x1234),
    };
    const auto entries = probeEntries(devices, layouts);
    struct Expected {
        std::string layout;
        int channel;
        std::uint8_t bus, address;
        std::string serial;
        bool noted;
        std::vector<std::string> alternatives;
    };
    const std::vector<Expected> expected = {
        {"tigard", 1, 1, 4, "TG1", false, {}},      {"generic-ft2232h", 0, 1, 5, "FT2", false, {"bus-blaster"}},
        {"generic-ft2232h", 0, 2, 9, "", true, {}}, {"two", 0, 3, 2, "Q1", false, {}},
        {"two", 1, 3, 2, "Q1", false, {}},
    };
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const auto &e = entries[i];
        EXPECT_EQ(e.layout.name, expected[i].layout);
        EXPECT_EQ(e.location.channel, expected[i].channel);
        EXPECT_EQ(e.location.bus, expected[i].bus);
        EXPECT_EQ(e.location.address, expected[i].address);
        EXPECT_EQ(e.location.serial, expected[i].serial);
        EXPECT_EQ(!e.note.empty(), expected[i].noted);
        EXPECT_EQ(e.alternatives, expected[i].alternatives);
    }
    EXPECT_EQ(entries[0].displayName(), "Tigard, Kanal B, Seriennummer TG1");
    // An entry opens as a probe with its layout, or with one the user picked instead.
    const auto probe = entries[1].makeProbe(*layouts.find("bus-blaster"));
    EXPECT_EQ(probe->layout().name, "bus-blaster");
    EXPECT_TRUE(probe->capabilities().hasTrst);
    EXPECT_EQ(probe->location().address, 5);
}
