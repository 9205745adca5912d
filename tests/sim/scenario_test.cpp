// SPDX-License-Identifier: GPL-3.0-or-later
// Scenario text: clear errors for bad input, real vendor BSDL files, the demo board.
#include <gtest/gtest.h>

#include "usb_link.h"

namespace vantrel::sim::test {
namespace {

TEST(Scenario, BadInputGivesAClearErrorAndAnEmptyWorld) {
    struct Case {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"adapter\nfrobnicate 3\n", "line 2: unknown keyword 'frobnicate'"},
        {"adapter colour=red\n", "unknown option 'colour'"},
        {"chip A irlen=4\n", "chip before any adapter"},
        {"adapter\nchip A\n", "needs bsdl= or irlen="},
        {"adapter\nchip A irlen=four\n", "irlen is not a number"},
        {"adapter\nchip A irlen=1\n", "irlen out of range"},
        {"adapter\nchip A irlen=4\nchip A irlen=4\n", "listed twice"},
        {"adapter\nchip A bsdl=missing.bsd\n", "BSDL file not found"},
        {"adapter\nchip A irlen=4\nnet A.X B.Y\n", "has no port 'X'"},
        {"adapter\nchip A irlen=4\ntie B.P high\n", "unknown chip 'B'"},
        {"adapter\nchip A bsdl=vt40d.bsd\ntie A.EN sideways\n", "tie level must be high or low"},
        {"usbdevice vendor=1\n", "needs vendor= and product="},
        {"adapter\nchip A bsdl=vt40d.bsd\ntoggle A.EN every=0\n", "line 3: every out of range"},
        {"adapter\nchip A bsdl=vt40d.bsd\ntoggle A.EN speed=2\n", "unknown option 'speed' of toggle"},
        {"adapter\nchip A bsdl=vt40d.bsd\ntoggle A.NOPE\n", "has no port 'NOPE'"},
        {"adapter tdo_stuck=2\n", "tdo_stuck must be 0 or 1"},
        {"adapter tdo_stuck_after=5\n", "tdo_stuck_after needs tdo_stuck=0 or 1"},
        {"adapter tdo_stuck=1 tdo_stuck_after=0\n", "tdo_stuck_after out of range"},
        {"ftdi channel=A\n", "line 1: ftdi needs chip="},
        {"adapter\nftdi chip=ft9999\n", "line 2: unknown FTDI chip 'ft9999'"},
        {"ftdi chip=ft2232h channel=C\n", "the ft2232h has no channel C"},
        {"ftdi chip=ft2232d channel=B\n", "channel B of the ft2232d has no MPSSE"},
        {"ftdi chip=ft4232h channel=C\n", "channel C of the ft4232h has no MPSSE"},
        {"ftdi chip=ft232h speed=3\n", "unknown option 'speed' of ftdi"},
        {"ftdi chip=ft232h tdo_stuck=5\n", "tdo_stuck must be 0 or 1"},
        {"\nftdi chip=ft232h description=\"open\n", "line 2: unterminated quote"},
        {"ftdi chip=ft232h bus=300\n", "bus 300 out of range (1..255)"},
        // Options out of range are errors, not taken for "none" or cut to fit.
        {"adapter\nchip A irlen=4 idcode=-5\n", "line 2: idcode -5 out of range"},
        {"adapter firmware=256\n", "firmware 256 out of range (0..255)"},
        {"adapter fail_after=-1\n", "fail_after -1 out of range"},
        {"adapter\nchip A bsdl=vt40d.bsd boundary=-1\n", "boundary -1 out of range"},
        {"ftdi chip=ft232h pid=0x10000\n", "pid 0x10000 out of range"},
        // The compliance key: a private opcode of the register's length, a key of 1..64 bits.
        {"adapter\nchip A irlen=4 compliance=1110\n", "line 2: compliance needs OPCODE:KEY"},
        {"adapter\nchip A irlen=4 compliance=111:1\n", "compliance opcode \"111\" is not 4 bits of 0 and 1"},
        {"adapter\nchip A irlen=4 compliance=11x0:1\n", "compliance opcode \"11x0\" is not 4 bits"},
        {"adapter\nchip A irlen=4 compliance=1111:1\n", "compliance opcode 1111 is BYPASS's"},
        {"adapter\nchip A irlen=4 compliance=1110:\n", "compliance key \"\" is not 1..64 bits"},
        {"adapter\nchip A irlen=4 compliance=1110:12\n", "compliance key \"12\" is not 1..64 bits"},
        {"adapter\nchip A irlen=4 compliance=1110:10000000000000000000000000000000000000000000000000000000000000001\n",
         "is not 1..64 bits"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vsim_load_scenario_text(c.text, VANTREL_SOURCE_DATA_DIR), -1) << c.text;
        EXPECT_NE(std::string(vsim_last_error()).find(c.message), std::string::npos)
            << c.text << " gave: " << vsim_last_error();
        EXPECT_EQ(vsim_adapter_count(), 0);
    }
    EXPECT_EQ(vsim_load_scenario_file("no/such/file.scenario"), -1);
    EXPECT_EQ(vsim_add_adapter(10, "chip Q whatever=1"), -1);
}

// One world, two buses: the libusb 0.1 side lists the adapters alone; chip lines go to the
// adapter or FTDI probe above them.
TEST(Scenario, FtdiProbesAreNotListedHere) {
    loadScenario(
        "ftdi chip=ft2232h description=\"Bench probe\"\nchip F idcode=0x3 irlen=2\n"
        "adapter\nchip A irlen=4\nchip B irlen=3\nftdi chip=ft232h\n");
    EXPECT_EQ(vsim_adapter_count(), 1);
    EXPECT_EQ(vsim_chip_count(0), 2);
    EXPECT_EQ(scanDevices().size(), 1U);
    EXPECT_TRUE(scanDevices(0x0403, 0x6010).empty());
    EXPECT_EQ(vsim_pin_level("F", "TDI"), -1) << "F is a chip of the world, without boundary cells";
    EXPECT_EQ(vsim_chip_instruction_name("F"), std::string("IDCODE"));
}

TEST(Scenario, CommentsSemicolonsAndBlankLines) {
    loadScenario("# board\n\nadapter firmware=10 ; chip A irlen=4 # first\n  chip B idcode=0x3 irlen=2\n");
    EXPECT_EQ(vsim_adapter_count(), 1);
    EXPECT_EQ(vsim_chip_count(0), 2);
}

// Vendor files: each chip's IDCODE as its BSDL gives it, read back after reset.
TEST(Scenario, VendorBsdlChainIsReadBackWithTheirIdcodes) {
    const std::string corpus = VANTREL_CORPUS_DIR;
    const std::string text = "adapter\nchip M bsdl=" + corpus + "/atmel/ATMEGA128.bsdl\nchip X bsdl=" + corpus +
                             "/xilinx/xc7a35t_csg324.bsd\nchip T bsdl=" + corpus + "/ti/am335x.bsd\n";
    loadScenario(text);
    ASSERT_EQ(vsim_chip_count(0), 3);
    UsbLink link;
    link.tap(kReset);
    link.tap(kShiftDr);
    link.shift(std::vector<std::uint8_t>(12, 0xFF));
    const auto bytes = link.read(12);
    for (int chip = 0; chip < 3; ++chip) {
        std::uint32_t id = 0;
        for (int b = 0; b < 4; ++b) id = (id << 8) | bytes[static_cast<size_t>(8 - 4 * chip + b)];
        EXPECT_EQ(id & 1U, 1U) << "chip " << chip << " IDCODE bit 0";
        EXPECT_NE(id, 0xFFFFFFFFU) << "chip " << chip;
    }
    // The ATmega128's part number field (bits 27..12) is 0x9702.
    EXPECT_EQ(((bytes[8] & 0x0F) << 12) | (bytes[9] << 4) | (bytes[10] >> 4), 0x9702);
}

TEST(Scenario, DemoBoardExtestOnU1IsSeenOnU2) {
    ASSERT_EQ(vsim_load_scenario_file(VANTREL_SOURCE_DATA_DIR "/demo.scenario"), 0) << vsim_last_error();
    ASSERT_EQ(vsim_chip_count(0), 5);
    EXPECT_EQ(scanDevices(0x046d, 0xc077).size(), 1U);
    EXPECT_EQ(vsim_pin_level("U1", "EN"), 1);
    EXPECT_EQ(vsim_pin_level("U1", "INT0"), 0);
    auto portB = [] {
        std::string levels;
        for (int k = 0; k < 8; ++k)
            levels += std::to_string(vsim_pin_level("U2", ("PB(" + std::to_string(k) + ")").c_str()));
        return levels;
    };
    EXPECT_EQ(portB(), "10101010") << "U1's core pattern";
    UsbLink link;
    link.loadIr({0xFF, 0xFF, 0x0F});  // 24 bits for 20: U1 (nearest TDO) EXTEST 0000, the others BYPASS
    EXPECT_STREQ(vsim_chip_instruction_name("U1"), "EXTEST");
    EXPECT_STREQ(vsim_chip_instruction_name("U4"), "BYPASS");
    link.shift(std::vector<std::uint8_t>(7, 0xFF));  // 45 cells + 4 bypass bits: every U1 cell 1
    EXPECT_EQ(link.tap(kUpdateDr), kUpdateDr);
    EXPECT_EQ(portB(), "11111111") << "every output enabled and high";
}

}  // namespace
}  // namespace vantrel::sim::test
