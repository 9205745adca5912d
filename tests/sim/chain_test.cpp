// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated chain through the adapter protocol: discovery, BYPASS, IDCODE, IR capture, bit order.
#include <gtest/gtest.h>

#include "usb_link.h"

namespace vantrel::sim::test {
namespace {

std::string chainOf(int devices) {
    std::string text = "adapter\n";
    for (int i = 0; i < devices; ++i)
        text += "chip C" + std::to_string(i) + " idcode=0x" + std::to_string(1001 + i) +
                "F irlen=" + std::to_string(2 + i % 4) + "\n";
    return text;
}

TEST(SimDiscovery, AdaptersAndOtherDevicesInBusOrderWithFirmwareTypes) {
    loadScenario("adapter bus=2 device=4\nadapter bus=1 device=7 firmware=1\nusbdevice vendor=0x1234 product=0x5678\n");
    const auto adapters = scanDevices();
    ASSERT_EQ(adapters.size(), 2U);
    EXPECT_EQ(adapters[0]->devnum, 7);
    EXPECT_EQ(adapters[1]->devnum, 4);
    const int expectedType[] = {1, 10};
    for (size_t i = 0; i < adapters.size(); ++i) {
        usb_dev_handle *h = usb_open(adapters[i]);
        ASSERT_NE(h, nullptr);
        char type = 0;
        EXPECT_EQ(usb_control_msg(h, 0xC0, kType, 0, 0, &type, 1, 5000), 1);
        EXPECT_EQ(type, expectedType[i]);
        EXPECT_EQ(usb_close(h), 0);
    }
    const auto others = scanDevices(0x1234, 0x5678);
    ASSERT_EQ(others.size(), 1U);
    usb_dev_handle *h = usb_open(others[0]);
    char byte = 0;
    EXPECT_LT(usb_control_msg(h, 0xC0, kType, 0, 0, &byte, 1, 5000), 0);
    EXPECT_LT(usb_bulk_read(h, 1, &byte, 1, 5000), 0);
    usb_close(h);
    EXPECT_EQ(vsim_open_handle_count(), 0);
}

TEST(SimDiscovery, RecordsKeepTheirAddressAcrossScans) {
    loadScenario("adapter\n");
    const auto first = scanDevices();
    const auto second = scanDevices();
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first, second);
}

// The bypass path of N devices delays a row of ones by N clocks (0xFF << N in the first byte).
TEST(SimChain, BypassPathLengthIsTheDeviceCount) {
    for (int devices : {0, 1, 3, 7}) {
        loadScenario(chainOf(devices));
        UsbLink link;
        ASSERT_TRUE(link.isOpen());
        EXPECT_EQ(link.tap(kShiftIr), kShiftIr);
        link.shift(std::vector<std::uint8_t>(8, 0xFF));
        EXPECT_EQ(link.tap(kShiftDr), kShiftDr);
        link.shift(std::vector<std::uint8_t>(8, 0x00));
        std::uint8_t size[2] = {0, 0};
        EXPECT_EQ(link.request(0xC0, kChainSize, 0, size, 2), 2);
        EXPECT_EQ(size[0] + 256 * size[1], devices);
        EXPECT_EQ(link.shift({0xFF}), 0);
        EXPECT_EQ(link.read(1)[0], static_cast<std::uint8_t>(0xFF << devices)) << devices << " devices";
    }
}

TEST(SimChain, IdcodesAfterResetArriveMostSignificantByteFirstNearestTdoFirst) {
    loadScenario("adapter\nchip A idcode=0x0970203F irlen=4\nchip B idcode=0x1BA00477 irlen=5\n");
    UsbLink link;
    EXPECT_EQ(link.tap(kReset), kReset);
    EXPECT_EQ(link.tap(kShiftDr), kShiftDr);
    link.shift({0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(link.read(4), (std::vector<std::uint8_t>{0x09, 0x70, 0x20, 0x3F}));
    // Asking for the state the controller is in keeps the register: no second capture.
    EXPECT_EQ(link.tap(kShiftDr), kShiftDr);
    link.shift({0xFF, 0xFF});
    EXPECT_EQ(link.read(2), (std::vector<std::uint8_t>{0x04, 0x77}));
    link.shift({0xFF, 0xFF});
    EXPECT_EQ(link.read(2), (std::vector<std::uint8_t>{0x1B, 0xA0}));
}

TEST(SimChain, InstructionRegisterCapturesZeroOne) {
    struct Case {
        int irlen;
        std::uint8_t expected;
    };
    for (const Case c : {Case{2, 0xFD}, Case{4, 0xF1}, Case{6, 0xC1}}) {
        loadScenario("adapter\nchip A irlen=" + std::to_string(c.irlen) + "\n");
        UsbLink link;
        EXPECT_EQ(link.tap(kShiftIr), kShiftIr);
        link.shift({0xFF});
        EXPECT_EQ(link.read(1)[0], c.expected) << "irlen " << c.irlen;
    }
}

// Bytes laid out as the instruction loader writes them (first opcode character at bit 7 of
// byte 0, padding at the low end of the last byte) land in the register as written.
TEST(SimChain, OpcodeBytesLandInTheInstructionRegisterAsWritten) {
    struct Case {
        int irlen;
        std::vector<std::uint8_t> bytes;
        long long opcode;
        const char *name;
    };
    const Case cases[] = {
        {4, {0x40}, 0x4, ""},          {4, {0x10}, 0x1, "SAMPLE"},          {4, {0x00}, 0x0, "EXTEST"},
        {10, {0x80, 0xC0}, 0x203, ""}, {10, {0xFF, 0xC0}, 0x3FF, "BYPASS"},
    };
    for (const auto &c : cases) {
        loadScenario("adapter\nchip A idcode=0x1 irlen=" + std::to_string(c.irlen) + "\n");
        UsbLink link;
        link.loadIr(c.bytes);
        EXPECT_EQ(vsim_chip_instruction("A"), c.opcode) << c.irlen;
        EXPECT_STREQ(vsim_chip_instruction_name("A"), c.name);
    }
}

TEST(SimChain, ResetSelectsIdcodeOrBypass) {
    loadScenario("adapter\nchip A idcode=0x0970203F irlen=4\nchip B irlen=3\n");
    UsbLink link;
    link.loadIr({0x00});
    EXPECT_STREQ(vsim_chip_instruction_name("A"), "EXTEST");
    EXPECT_EQ(link.tap(kReset), kReset);
    EXPECT_STREQ(vsim_chip_instruction_name("A"), "IDCODE");
    EXPECT_STREQ(vsim_chip_instruction_name("B"), "BYPASS");
    // A sits nearest TDO: its 32 bits leave first, then B's one captured bypass bit.
    EXPECT_EQ(link.tap(kShiftDr), kShiftDr);
    link.shift({0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    const auto bytes = link.read(5);
    EXPECT_EQ(bytes[1], 0x09);
    EXPECT_EQ(bytes[4], 0x3F);
    EXPECT_EQ(bytes[0] & 0x03, 0x02) << "bit 32 is B's captured 0, then TDI ones";
}

TEST(SimChain, ReadingMoreThanTheLastShiftReturnsTheBufferBehindIt) {
    loadScenario("adapter\nchip A idcode=0x0970203F irlen=4\n");
    UsbLink link;
    link.tap(kShiftDr);
    link.shift({0xFF, 0xFF});
    const auto two = link.read(2);
    link.shift({0xFF});
    int result = 0;
    const auto bytes = link.read(2, &result);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(bytes[0], 0x70) << "IDCODE bits 23..16: the shift goes on where the last one stopped";
    EXPECT_EQ(bytes[1], two[1]) << "the rest of the buffer from the 2-byte shift";
}

TEST(SimChain, ExecchainOutsideAShiftStateStalls) {
    loadScenario("adapter\nchip A irlen=4\n");
    UsbLink link;
    EXPECT_EQ(link.tap(kIdle), kIdle);
    EXPECT_LT(link.shift({0xFF}), 0);
    EXPECT_EQ(link.tap(kIdle), kIdle);
}

}  // namespace
}  // namespace vantrel::sim::test
