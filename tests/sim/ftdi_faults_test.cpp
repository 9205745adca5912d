// SPDX-License-Identifier: GPL-3.0-or-later
// Faults of an FTDI probe seen through libftdi1 and libusb-1.0: failing and short bulk
// transfers, a stuck TDO, unplugging and plugging in again.
#include <gtest/gtest.h>
#include <libusb-1.0/libusb.h>

#include "ftdi_link.h"

namespace vantrel::sim::test {
namespace {

constexpr std::uint32_t kIdcode = 0x0970203F;
constexpr unsigned char kOut = 0x02, kIn = 0x81;  // channel A's endpoints

class FtdiFaults : public ::testing::Test {
protected:
    void SetUp() override { loadFtdiScenario("ftdi chip=ft2232h serial=F1\nchip A idcode=0x0970203F irlen=4\n"); }

    static int bulk(FtdiLink &link, unsigned char endpoint, std::vector<std::uint8_t> &bytes, int *got) {
        return libusb_bulk_transfer(link.context()->usb_dev, endpoint, bytes.data(), static_cast<int>(bytes.size()),
                                    got, 1000);
    }
};

TEST_F(FtdiFaults, AFailedBulkTransferReturnsItsErrorAndChangesNothing) {
    FtdiLink link;
    ASSERT_EQ(usb1sim_fault_error(0, USB1SIM_BULK_OUT, USB1SIM_ANY, 0, 1, LIBUSB_ERROR_IO), 0);
    EXPECT_LT(link.write({kSetLow, 0x08, 0x0B}), 0);
    ASSERT_EQ(usb1sim_fault_error(0, USB1SIM_BULK_IN, USB1SIM_ANY, 0, 1, LIBUSB_ERROR_PIPE), 0);
    ASSERT_EQ(link.write({kReadLow}), 1);
    std::vector<std::uint8_t> in(512);
    int got = -1;
    EXPECT_EQ(bulk(link, kIn, in, &got), LIBUSB_ERROR_PIPE);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(bulk(link, kIn, in, &got), 0);
    EXPECT_EQ(got, 3) << "the pin byte waited for the next transfer";
    EXPECT_EQ(wordAt(link.readDr(4), 0), kIdcode);
}

TEST_F(FtdiFaults, AFailedControlTransferNamesItsRequest) {
    FtdiLink link;
    constexpr int kSetLatencyTimer = 0x09;
    ASSERT_EQ(usb1sim_fault_error(0, USB1SIM_CONTROL, kSetLatencyTimer, 0, 1, LIBUSB_ERROR_PIPE), 0);
    EXPECT_EQ(ftdi_set_bitmode(link.context(), 0, BITMODE_MPSSE), 0) << "another request passes";
    EXPECT_LT(ftdi_set_latency_timer(link.context(), 2), 0);
    EXPECT_EQ(ftdi_set_latency_timer(link.context(), 2), 0);
}

// Short transfers lose nothing: OUT takes fewer bytes, IN holds bytes back for the next transfer.
TEST_F(FtdiFaults, ShortTransfersMoveFewerBytesAndLoseNone) {
    FtdiLink link;
    std::vector<std::uint8_t> setup{kSetLow, 0x00, 0x0B, kLoopbackOn, kBytesOutInLsb, 7, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(usb1sim_fault_short_transfer(0, USB1SIM_BULK_OUT, 8, 0, 1), 0);
    int got = 0;
    ASSERT_EQ(bulk(link, kOut, setup, &got), 0);
    ASSERT_EQ(got, 7) << "the chip took 8 bytes fewer";
    std::vector<std::uint8_t> rest(setup.begin() + 7, setup.end());
    ASSERT_EQ(bulk(link, kOut, rest, &got), 0);
    ASSERT_EQ(usb1sim_fault_short_transfer(0, USB1SIM_BULK_IN, 3, 0, 1), 0);
    std::vector<std::uint8_t> in(512), data;
    ASSERT_EQ(bulk(link, kIn, in, &got), 0);
    ASSERT_EQ(got, 2 + 5);
    data.insert(data.end(), in.begin() + 2, in.begin() + got);
    ASSERT_EQ(bulk(link, kIn, in, &got), 0);
    ASSERT_EQ(got, 2 + 3);
    data.insert(data.end(), in.begin() + 2, in.begin() + got);
    EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(FtdiFaults, StuckTdoHoldsEveryBitAndClearingFreesIt) {
    for (int level : {0, 1}) {
        ASSERT_EQ(usb1sim_fault_tdo_stuck(0, level), 0);
        FtdiLink link;
        EXPECT_EQ(link.readDr(4), std::vector<std::uint8_t>(4, level ? 0xFF : 0x00)) << level;
    }
    usb1sim_clear_faults(USB1SIM_ANY);
    FtdiLink link;
    EXPECT_EQ(wordAt(link.readDr(4), 0), kIdcode);
}

TEST_F(FtdiFaults, UnplugFailsEveryCallAndPluggingInGivesANewDevice) {
    FtdiLink link;
    libusb_device *before = libusb_get_device(link.context()->usb_dev);
    const int address = libusb_get_device_address(before);
    ASSERT_EQ(usb1sim_unplug(0), 0);
    std::vector<std::uint8_t> bytes{kReadLow};
    int got = 0;
    EXPECT_EQ(bulk(link, kOut, bytes, &got), LIBUSB_ERROR_NO_DEVICE);
    EXPECT_EQ(libusb_control_transfer(link.context()->usb_dev, 0x40, 0x00, 0, 1, nullptr, 0, 100),
              LIBUSB_ERROR_NO_DEVICE);
    EXPECT_LT(link.write(bytes), 0);
    EXPECT_FALSE(FtdiLink().isOpen()) << "gone from the device list";
    ASSERT_EQ(usb1sim_plug(0), 0);
    FtdiLink fresh;
    ASSERT_TRUE(fresh.isOpen());
    EXPECT_NE(libusb_get_device(fresh.context()->usb_dev), before);
    EXPECT_NE(libusb_get_device_address(libusb_get_device(fresh.context()->usb_dev)), address);
    EXPECT_EQ(wordAt(fresh.readDr(4), 0), kIdcode);
    EXPECT_EQ(bulk(link, kOut, bytes, &got), LIBUSB_ERROR_NO_DEVICE) << "the old connection stays dead";
}

TEST_F(FtdiFaults, UnplugAfterSomeTransfers) {
    FtdiLink link;
    ASSERT_EQ(usb1sim_fault_unplug_after(0, 2), 0);
    ASSERT_EQ(link.write({kReadLow, kSendImmediate}), 2);
    EXPECT_EQ(link.read(1).size(), 1U);
    EXPECT_EQ(usb1sim_is_plugged(0), 0);
    EXPECT_LT(link.write({kReadLow}), 0);
}

TEST_F(FtdiFaults, ScenarioFaultOptionsApplyToTheProbe) {
    loadFtdiScenario("ftdi chip=ft232h tdo_stuck=0\nchip A idcode=0x0970203F irlen=4\n");
    EXPECT_EQ(FtdiLink(0x6014).readDr(4), std::vector<std::uint8_t>(4, 0x00));
    loadFtdiScenario("ftdi chip=ft232h unplugged\n");
    EXPECT_EQ(usb1sim_is_plugged(0), 0);
    EXPECT_FALSE(FtdiLink(0x6014).isOpen());
    EXPECT_EQ(usb1sim_fault_tdo_stuck(3, 1), -1);
    EXPECT_NE(std::string(usb1sim_last_error()), "");
}

}  // namespace
}  // namespace vantrel::sim::test
