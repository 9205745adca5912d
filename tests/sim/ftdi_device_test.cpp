// SPDX-License-Identifier: GPL-3.0-or-later
// The FTDI probes as libusb-1.0 and libftdi1 see them: the device list, strings, opening by
// description and serial, and the chip type told by the descriptors.
#include <gtest/gtest.h>
#include <libusb-1.0/libusb.h>

#include <cstdlib>
#include <set>

#include "ftdi_link.h"

namespace vantrel::sim::test {
namespace {

constexpr const char *kTwoProbes =
    "adapter\nchip V idcode=0x3 irlen=2\n"  // the libusb 0.1 side's adapter: not on this bus
    "usbdevice vendor=0x046d product=0xc077\n"
    "ftdi chip=ft2232h serial=AA01\nchip A idcode=0x0970203F irlen=4\n"
    "ftdi chip=ft232h serial=BB02 description=\"Bench probe\"\nchip B idcode=0x4BA00477 irlen=4\n";

TEST(FtdiDevice, TheDeviceListHoldsTheProbesAndOtherDevicesButNoAdapter) {
    loadFtdiScenario(kTwoProbes);
    libusb_context *ctx = nullptr;
    ASSERT_EQ(libusb_init(&ctx), 0);
    libusb_device **list = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &list);
    std::set<std::pair<int, int>> ids;
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor d{};
        ASSERT_EQ(libusb_get_device_descriptor(list[i], &d), 0);
        ids.insert({d.idVendor, d.idProduct});
    }
    libusb_free_device_list(list, 1);
    libusb_exit(ctx);
    EXPECT_EQ(ids, (std::set<std::pair<int, int>>{{0x0403, 0x6010}, {0x0403, 0x6014}, {0x046d, 0xc077}}));
}

TEST(FtdiDevice, LibftdiFindsBothProbesWithTheirStrings) {
    loadFtdiScenario(kTwoProbes);
    ftdi_context *ftdi = ftdi_new();
    ftdi_device_list *devices = nullptr;
    ASSERT_EQ(ftdi_usb_find_all(ftdi, &devices, 0, 0), 2) << ftdi_get_error_string(ftdi);
    std::set<std::string> seen;
    for (ftdi_device_list *d = devices; d; d = d->next) {
        char maker[64] = {}, description[64] = {}, serial[64] = {};
        ASSERT_EQ(ftdi_usb_get_strings(ftdi, d->dev, maker, 64, description, 64, serial, 64), 0)
            << ftdi_get_error_string(ftdi);
        seen.insert(std::string(maker) + "|" + description + "|" + serial);
    }
    ftdi_list_free(&devices);
    ftdi_free(ftdi);
    EXPECT_EQ(seen, (std::set<std::string>{"FTDI|Dual RS232-HS|AA01", "FTDI|Bench probe|BB02"}));
}

TEST(FtdiDevice, OpensByDescriptionAndSerialOnly) {
    loadFtdiScenario(kTwoProbes);
    constexpr int kNotFound = -3;  // ftdi_usb_open_desc: "device not found"
    EXPECT_TRUE(FtdiLink(0x6014, INTERFACE_A, "Bench probe").isOpen());
    EXPECT_TRUE(FtdiLink(0x6010, INTERFACE_A, nullptr, "AA01").isOpen());
    EXPECT_EQ(FtdiLink(0x6010, INTERFACE_A, nullptr, "BB02").openResult(), kNotFound);
    EXPECT_EQ(FtdiLink(0x6010, INTERFACE_A, "Bench probe").openResult(), kNotFound);
    EXPECT_EQ(usb1sim_open_handle_count(), 0) << "libftdi closed what it opened to compare strings";
}

// libftdi tells the chip from bcdDevice and takes the packet size from the endpoint descriptor.
TEST(FtdiDevice, ChipTypeInterfacesAndPacketSizeFollowTheChip) {
    struct Case {
        const char *chip;
        int product;
        ftdi_chip_type type;
        int packet;
        int interfaces;
    };
    const Case cases[] = {
        {"ft2232h", 0x6010, TYPE_2232H, 512, 2},
        {"ft232h", 0x6014, TYPE_232H, 512, 1},
        {"ft4232h", 0x6011, TYPE_4232H, 512, 4},
        {"ft2232d", 0x6010, TYPE_2232C, 64, 2},
    };
    for (const auto &c : cases) {
        loadFtdiScenario(std::string("ftdi chip=") + c.chip + "\n");
        FtdiLink link(c.product);
        ASSERT_TRUE(link.isOpen()) << c.chip;
        EXPECT_EQ(link.context()->type, c.type) << c.chip;
        EXPECT_EQ(static_cast<int>(link.context()->max_packet_size), c.packet) << c.chip;
        libusb_config_descriptor *config = nullptr;
        ASSERT_EQ(libusb_get_active_config_descriptor(libusb_get_device(link.context()->usb_dev), &config), 0);
        ASSERT_EQ(config->bNumInterfaces, c.interfaces) << c.chip;
        const libusb_interface_descriptor &last = config->interface[c.interfaces - 1].altsetting[0];
        ASSERT_EQ(last.bNumEndpoints, 2);
        EXPECT_EQ(last.endpoint[0].bEndpointAddress, 0x81 + 2 * (c.interfaces - 1)) << c.chip;
        EXPECT_EQ(last.endpoint[1].bEndpointAddress, 0x02 + 2 * (c.interfaces - 1)) << c.chip;
        libusb_free_config_descriptor(config);
    }
}

// Without a scenario named, the stand-in (in lib/usb1sim) finds the demo board two folders up.
TEST(FtdiDevice, TheDefaultWorldIsTheDemoBoardWithItsProbe) {
    unsetenv("VANTREL_SIM_SCENARIO");
    ASSERT_EQ(usb1sim_load_default(), 0) << usb1sim_last_error();
    ASSERT_EQ(usb1sim_probe_count(), 1);
    EXPECT_EQ(usb1sim_chip_count(0), 2);
    FtdiLink link(0x6010, INTERFACE_A, nullptr, "VT2232H01");
    ASSERT_TRUE(link.isOpen());
    const auto bytes = link.readDr(8);
    EXPECT_EQ(wordAt(bytes, 0), 0x1D044FFFU) << "F1, vt44q.bsd";
    EXPECT_EQ(wordAt(bytes, 4), 0x1D032FFFU) << "F2, vt32m.bsd";
}

}  // namespace
}  // namespace vantrel::sim::test
