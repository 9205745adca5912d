// SPDX-License-Identifier: GPL-3.0-or-later
// The records as the program reads them against the records as the simulated adapter library
// wrote them: every field the library fills must come back at the place the program reads it.
// Runs on every platform, also where no libusb header exists to compare with.
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "link/libusb_binding.h"
#include "sim_fixture.h"

namespace {

using namespace vantrel;

class UsbRecordsAcrossLibraries : public SimTest {};

std::string threeDigits(unsigned number) {
    char text[16];
    std::snprintf(text, sizeof text, "%03u", number);
    return text;
}

TEST_F(UsbRecordsAcrossLibraries, EveryFieldTheSimulatorFillsReadsBackThroughTheProgramsRecords) {
    addChain(1);
    ASSERT_GE(vsim_add_usb_device(0x1234, 0xABCD), 0) << vsim_last_error();
    ASSERT_GE(usb_find_busses(), 0);
    ASSERT_GE(usb_find_devices(), 0);

    std::set<std::pair<unsigned, unsigned>> ids;
    int devices = 0;
    for (PUSBBus bus = usb_get_busses(); bus; bus = bus->next) {
        EXPECT_EQ(std::string(bus->dirname), threeDigits(bus->location));
        if (bus->next) {
            EXPECT_EQ(bus->next->prev, bus);
        }
        for (PUSBDevice dev = bus->devices; dev; dev = dev->next) {
            ++devices;
            SCOPED_TRACE(std::string(bus->dirname) + "/" + dev->filename);
            EXPECT_EQ(dev->bus, bus);
            EXPECT_EQ(std::string(dev->filename), threeDigits(dev->devnum));
            EXPECT_EQ(dev->descriptor.bLength, 18);
            EXPECT_EQ(dev->descriptor.bDescriptorType, 1);
            EXPECT_EQ(dev->descriptor.bcdUSB, 0x0110);
            EXPECT_EQ(dev->descriptor.bMaxPacketSize0, 8);
            EXPECT_EQ(dev->descriptor.bNumConfigurations, 1);
            EXPECT_EQ(dev->num_children, 0);
            EXPECT_EQ(dev->children, nullptr);
            if (dev->next) {
                EXPECT_EQ(dev->next->prev, dev);
            }
            ids.insert({dev->descriptor.idVendor, dev->descriptor.idProduct});
        }
    }
    EXPECT_EQ(devices, 2);
    const std::set<std::pair<unsigned, unsigned>> expected{{VSIM_ADAPTER_VENDOR, VSIM_ADAPTER_PRODUCT},
                                                           {0x1234, 0xABCD}};
    EXPECT_EQ(ids, expected);
}

}  // namespace
