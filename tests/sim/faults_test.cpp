// SPDX-License-Identifier: GPL-3.0-or-later
// Injected faults, plugging and the request log, seen through the libusb API.
#include <gtest/gtest.h>

#include <cerrno>

#include "usb_link.h"

namespace vantrel::sim::test {
namespace {

constexpr const char *kOneChip = "adapter\nchip A idcode=0x0970203F irlen=4\n";

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override { loadScenario(kOneChip); }
};

TEST_F(FaultTest, ShortWriteTakesFewerBytes) {
    ASSERT_EQ(vsim_fault_short_transfer(0, kWrite, 1, 0, 1), 0);
    UsbLink link;
    std::uint8_t bytes[4] = {1, 2, 3, 4};
    link.tap(kShiftDr);
    EXPECT_EQ(link.request(0x40, kWrite, 0, bytes, 4), 3);
    EXPECT_EQ(link.request(0x40, kWrite, 0, bytes, 4), 4) << "count 1: only one request is hit";
}

TEST_F(FaultTest, ShortReadDeliversFewerBytes) {
    ASSERT_EQ(vsim_fault_short_transfer(0, kRead, 1, 0, VSIM_ANY), 0);
    UsbLink link;
    link.tap(kShiftDr);
    link.shift({0xFF, 0xFF});
    int result = 0;
    link.read(2, &result);
    EXPECT_EQ(result, 1);
}

TEST_F(FaultTest, ErrorForTheNextRequestsThenRecovery) {
    UsbLink link;
    ASSERT_EQ(vsim_fault_error(0, VSIM_ANY, VSIM_ANY, 0, 2, -EIO), 0);
    std::uint8_t state = 0;
    EXPECT_EQ(link.request(0xC0, kGetTap, 0, &state, 1), -EIO);
    EXPECT_EQ(link.request(0xC0, kGetTap, 0, &state, 1), -EIO);
    EXPECT_EQ(link.request(0xC0, kGetTap, 0, &state, 1), 1);
}

TEST_F(FaultTest, ErrorForOneRequestCodeAndValueAfterSkipping) {
    UsbLink link;
    // The second request for Shift-DR fails and so does not move the controller.
    ASSERT_EQ(vsim_fault_error(0, kTap, kShiftDr, 1, 1, -EPIPE), 0);
    EXPECT_EQ(link.tap(kShiftDr), kShiftDr);
    EXPECT_EQ(link.tap(kReset), kReset);
    EXPECT_EQ(link.tap(kShiftDr), kReset);
    EXPECT_EQ(link.tap(kShiftDr), kShiftDr);
}

TEST_F(FaultTest, WrongTapReadBack) {
    UsbLink link;
    ASSERT_EQ(vsim_fault_tap_readback(0, 7, 0, 1), 0);
    EXPECT_EQ(link.tap(kShiftDr), 7);
    EXPECT_EQ(vsim_tap_state(0), kShiftDr) << "the controller itself did move";
    EXPECT_EQ(link.tap(kShiftDr), kShiftDr);
}

TEST_F(FaultTest, TdoStuckAtEitherLevel) {
    for (int level : {0, 1}) {
        ASSERT_EQ(vsim_fault_tdo_stuck(0, level), 0);
        UsbLink link;
        link.tap(kReset);
        link.tap(kShiftDr);
        link.shift({0x00, 0xFF, 0x00, 0xFF});
        EXPECT_EQ(link.read(4), std::vector<std::uint8_t>(4, level ? 0xFF : 0x00));
    }
    vsim_clear_faults(VSIM_ANY);
    UsbLink link;
    link.tap(kReset);
    link.tap(kShiftDr);
    link.shift({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(link.read(4)[0], 0x09);
}

TEST_F(FaultTest, UnplugFailsRequestsAndReplugGivesANewRecord) {
    const auto before = scanDevices();
    ASSERT_EQ(before.size(), 1U);
    UsbLink link;
    ASSERT_EQ(vsim_unplug(0), 0);
    EXPECT_EQ(link.tap(kShiftDr), -ENODEV);
    EXPECT_EQ(link.shift({0xFF}), -ENODEV);
    EXPECT_TRUE(scanDevices().empty());
    EXPECT_EQ(usb_open(before[0]), nullptr);
    ASSERT_EQ(vsim_plug(0), 0);
    const auto after = scanDevices();
    ASSERT_EQ(after.size(), 1U);
    EXPECT_NE(after[0], before[0]);
    EXPECT_EQ(link.tap(kShiftDr), -ENODEV) << "a handle of the old connection stays dead";
    UsbLink fresh;
    EXPECT_EQ(fresh.tap(kShiftDr), kShiftDr);
    EXPECT_EQ(vsim_tap_state(0), kShiftDr);
}

TEST_F(FaultTest, UnplugAfterSomeRequests) {
    UsbLink link;
    ASSERT_EQ(vsim_fault_unplug_after(0, 3), 0);
    EXPECT_EQ(link.tap(kShiftIr), kShiftIr);  // two requests
    std::uint8_t state = 0;
    EXPECT_EQ(link.request(0xC0, kGetTap, 0, &state, 1), 1);
    EXPECT_EQ(link.request(0xC0, kGetTap, 0, &state, 1), -ENODEV);
    EXPECT_EQ(vsim_is_plugged(0), 0);
}

TEST_F(FaultTest, RequestLogRecordsEveryTransfer) {
    {
        UsbLink link;
        vsim_log_clear();
        link.tap(kShiftDr);
        link.shift({0xFF, 0xFF});
    }
    struct Expected {
        int type, request, value, size, result;
    };
    const Expected expected[] = {
        {0xC0, kTap, kShiftDr, 0, 0}, {0xC0, kGetTap, 0, 1, 1}, {0x40, kWrite, 0, 2, 2},
        {0x40, kExec, 0, 0, 0},       {0xC0, kClose, 0, 0, 0},
    };
    ASSERT_EQ(vsim_log_count(), 5);
    for (int i = 0; i < 5; ++i) {
        vsim_request r{};
        ASSERT_EQ(vsim_log_get(i, &r), 0);
        EXPECT_EQ(r.adapter, 0);
        EXPECT_EQ(r.requesttype, expected[i].type) << i;
        EXPECT_EQ(r.request, expected[i].request) << i;
        EXPECT_EQ(r.value, expected[i].value) << i;
        EXPECT_EQ(r.size, expected[i].size) << i;
        EXPECT_EQ(r.result, expected[i].result) << i;
    }
    vsim_request r{};
    EXPECT_EQ(vsim_log_get(5, &r), -1);
    vsim_log_clear();
    EXPECT_EQ(vsim_log_count(), 0);
}

TEST_F(FaultTest, FaultsOnMissingAdaptersAreRefused) {
    EXPECT_EQ(vsim_fault_error(3, VSIM_ANY, VSIM_ANY, 0, 1, -EIO), -1);
    EXPECT_NE(std::string(vsim_last_error()), "");
    EXPECT_EQ(vsim_fault_tdo_stuck(-2, 0), -1);
    EXPECT_EQ(vsim_unplug(5), -1);
}

TEST_F(FaultTest, ResetLeavesAnEmptyWorld) {
    vsim_reset();
    EXPECT_TRUE(scanDevices().empty());
    EXPECT_EQ(vsim_adapter_count(), 0);
    EXPECT_EQ(vsim_log_count(), 0);
    const int added = vsim_add_adapter(VSIM_FIRMWARE_JTAG, "chip X idcode=0x3 irlen=2; chip Y irlen=3");
    ASSERT_EQ(added, 0) << vsim_last_error();
    EXPECT_EQ(vsim_chip_count(0), 2);
    EXPECT_EQ(scanDevices().size(), 1U);
}

}  // namespace
}  // namespace vantrel::sim::test
