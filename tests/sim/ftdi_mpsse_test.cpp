// SPDX-License-Identifier: GPL-3.0-or-later
// MPSSE commands through libftdi1 on the simulated chips: IDCODEs of a chain on every chip and
// channel, bit orders in loopback, packets and their modem-status bytes, bad opcodes, the pins,
// and the counters.
#include <gtest/gtest.h>
#include <libusb-1.0/libusb.h>

#include "ftdi_link.h"

namespace vantrel::sim::test {
namespace {

constexpr const char *kChain = "\nchip N bsdl=vt40d.bsd\nchip M idcode=0x4BA00477 irlen=4\n";
constexpr std::uint32_t kVt40dIdcode = 0x1D040FFF;  // data/vt40d.bsd

TEST(FtdiMpsse, ReadsTheIdcodesOfItsChainOnEveryChipAndChannel) {
    struct Case {
        const char *probe;
        int product;
        ftdi_interface channel;
    };
    const Case cases[] = {
        {"ftdi chip=ft2232h", 0x6010, INTERFACE_A},
        {"ftdi chip=ft2232h channel=B", 0x6010, INTERFACE_B},
        {"ftdi chip=ft232h", 0x6014, INTERFACE_A},
        {"ftdi chip=ft4232h channel=B", 0x6011, INTERFACE_B},
        {"ftdi chip=ft2232d channel=A", 0x6010, INTERFACE_A},
    };
    for (const auto &c : cases) {
        loadFtdiScenario(std::string(c.probe) + kChain);
        FtdiLink link(c.product, c.channel);
        ASSERT_TRUE(link.isOpen()) << c.probe;
        const auto bytes = link.readDr(12);
        ASSERT_EQ(bytes.size(), 12U) << c.probe;
        EXPECT_EQ(wordAt(bytes, 0), kVt40dIdcode) << c.probe << ": the chip nearest TDO first";
        EXPECT_EQ(wordAt(bytes, 4), 0x4BA00477U) << c.probe;
        EXPECT_EQ(wordAt(bytes, 8), 0xFFFFFFFFU) << c.probe << ": then the ones shifted in";
    }
}

TEST(FtdiMpsse, TheOtherChannelHasNothingOnItsPins) {
    loadFtdiScenario(std::string("ftdi chip=ft2232h channel=B") + kChain);
    FtdiLink link(0x6010, INTERFACE_A);
    EXPECT_EQ(link.readDr(4), std::vector<std::uint8_t>(4, 0xFF)) << "TDO floats high";
    EXPECT_EQ(usb1sim_tap_state(0), 1) << "channel B's chain saw no clock";
}

// Loopback joins TDI to TDO: each command's answer is its own data, placed as the chip places
// read bits (bit-mode reads LSB first fill the top of the byte, MSB first the bottom).
TEST(FtdiMpsse, LoopbackAnswersEachShiftCommandWithItsOwnBits) {
    loadFtdiScenario("ftdi chip=ft2232h\n");
    FtdiLink link;
    std::vector<std::uint8_t> setup = kJtagPins;
    setup.push_back(kLoopbackOn);
    ASSERT_EQ(link.write(setup), 4);
    struct Case {
        std::vector<std::uint8_t> command;
        std::vector<std::uint8_t> answer;
        std::uint8_t mask;  // of the last answer byte
        const char *what;
    };
    const Case cases[] = {
        {{kBytesOutInLsb, 1, 0, 0x5A, 0xC3}, {0x5A, 0xC3}, 0xFF, "bytes, LSB first"},
        {{kBytesOutInMsb, 0, 0, 0x96}, {0x96}, 0xFF, "bytes, MSB first"},
        {{kBitsOutInLsb, 2, 0x05}, {0xA0}, 0xE0, "3 bits LSB first: in the top 3"},
        {{kBitsOutInMsb, 2, 0xA0}, {0x05}, 0x07, "3 bits MSB first: in the bottom 3"},
        {{kTmsOutIn, 3, 0x80}, {0xF0}, 0xF0, "TMS with TDI held high from bit 7"},
        {{kTmsOutIn, 3, 0x7F}, {0x00}, 0xF0, "TMS with TDI held low"},
    };
    for (const auto &c : cases) {
        auto command = c.command;
        command.push_back(kSendImmediate);
        auto answer = link.exchange(command, c.answer.size());
        ASSERT_EQ(answer.size(), c.answer.size()) << c.what;
        answer.back() &= c.mask;
        EXPECT_EQ(answer, c.answer) << c.what;
    }
}

std::vector<std::uint8_t> pattern(size_t n) {
    std::vector<std::uint8_t> bytes;
    for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    return bytes;
}

std::vector<std::uint8_t> loopbackShift(const std::vector<std::uint8_t> &data) {
    std::vector<std::uint8_t> commands = kJtagPins;
    commands.push_back(kLoopbackOn);
    commands.push_back(kBytesOutInLsb);
    commands.push_back(static_cast<std::uint8_t>((data.size() - 1) & 0xFF));
    commands.push_back(static_cast<std::uint8_t>((data.size() - 1) >> 8));
    commands.insert(commands.end(), data.begin(), data.end());
    commands.push_back(kSendImmediate);
    return commands;
}

// Every packet on the IN endpoint starts with the two modem-status bytes (the ones the modem
// status request reports); libftdi's own code takes them out again.
TEST(FtdiMpsse, EveryPacketStartsWithTheModemStatusAndLibftdiStripsIt) {
    struct Case {
        const char *chip;
        int packet;
    };
    for (const Case c : {Case{"ft2232h", 512}, Case{"ft2232d", 64}}) {
        loadFtdiScenario(std::string("ftdi chip=") + c.chip + "\n");
        FtdiLink link;
        const auto data = pattern(1500);
        ASSERT_EQ(link.write(loopbackShift(data)), static_cast<int>(data.size()) + 8);
        EXPECT_EQ(link.read(data.size()), data) << c.chip;

        unsigned short status = 0;
        ASSERT_EQ(ftdi_poll_modem_status(link.context(), &status), 0);
        const auto three = pattern(3 * static_cast<size_t>(c.packet - 2));
        ASSERT_GT(link.write(loopbackShift(three)), 0);
        std::vector<std::uint8_t> raw(4096);
        int got = 0;
        ASSERT_EQ(libusb_bulk_transfer(link.context()->usb_dev, 0x81, raw.data(), 4096, &got, 1000), 0);
        ASSERT_EQ(got, 3 * c.packet + 2) << c.chip << ": three full packets, then a status-only one ends the transfer";
        std::vector<std::uint8_t> stripped;
        for (int at = 0; at < got; at += c.packet) {
            EXPECT_EQ(raw[static_cast<size_t>(at)], status & 0xFF) << c.chip << " packet at " << at;
            EXPECT_EQ(raw[static_cast<size_t>(at) + 1], status >> 8) << c.chip << " packet at " << at;
            const int end = std::min(at + c.packet, got);
            stripped.insert(stripped.end(), raw.begin() + at + 2, raw.begin() + end);
        }
        EXPECT_EQ(stripped, three) << c.chip;
    }
}

TEST(FtdiMpsse, BadOpcodesAnswerFaAndTheOpcode) {
    loadFtdiScenario("ftdi chip=ft2232h\n");
    {
        FtdiLink h;
        // 0x8A (divide by 5 off) is an H-series command: no answer; 0xAA is no command at all.
        EXPECT_EQ(h.exchange({0x8A, 0xAA, kSendImmediate}, 2), (std::vector<std::uint8_t>{0xFA, 0xAA}));
    }
    loadFtdiScenario("ftdi chip=ft2232d\n");
    FtdiLink d;
    EXPECT_EQ(d.exchange({0x8A, 0xAA, kSendImmediate}, 4), (std::vector<std::uint8_t>{0xFA, 0x8A, 0xFA, 0xAA}));
}

TEST(FtdiMpsse, PinsReadBackOutputsAndTdoAndFloatingInputs) {
    loadFtdiScenario(std::string("ftdi chip=ft2232h") + kChain);
    FtdiLink link;
    // Every low pin an output but TDO: the outputs read as set, TDO is released (high) in
    // Test-Logic-Reset. High byte: four outputs, four inputs floating high.
    const auto pins =
        link.exchange({kSetLow, 0x50, 0xFB, kReadLow, kSetHigh, 0x05, 0x0F, kReadHigh, kSendImmediate}, 2);
    EXPECT_EQ(pins, (std::vector<std::uint8_t>{0x54, 0xF5}));
}

// TCK moved by "set data bits" commands clocks the chain like any other TCK edge.
TEST(FtdiMpsse, TckToggledThroughTheLowByteClocksTheChain) {
    loadFtdiScenario("ftdi chip=ft232h\nchip A idcode=0x0970203F irlen=4\n");
    FtdiLink link(0x6014);
    ASSERT_EQ(usb1sim_reset_counters(0), 0);
    std::vector<std::uint8_t> commands;
    auto pins = [&](bool tms, bool tck) {
        const auto level = static_cast<std::uint8_t>((tms ? 0x08 : 0) | (tck ? 0x01 : 0) | 0x02);
        commands.insert(commands.end(), {kSetLow, level, 0x0B});
    };
    for (bool tms : {true, true, true, true, true, false, true, false, false}) {
        pins(tms, false);
        pins(tms, true);
    }
    for (int k = 0; k < 8; ++k) {
        pins(false, false);  // the falling edge puts the next bit on TDO
        commands.push_back(kReadLow);
        pins(false, true);
    }
    commands.push_back(kSendImmediate);
    const auto levels = link.exchange(commands, 8);
    ASSERT_EQ(levels.size(), 8U);
    unsigned low = 0;
    for (int k = 0; k < 8; ++k) low |= ((levels[static_cast<size_t>(k)] >> 2) & 1U) << k;
    EXPECT_EQ(low, 0x3FU) << "the IDCODE's low byte";
    usb1sim_counters counters{};
    ASSERT_EQ(usb1sim_get_counters(0, &counters), 0);
    EXPECT_EQ(counters.tck, 17);
}

TEST(FtdiMpsse, CountersSeeOneWriteAndOneReadPerPass) {
    loadFtdiScenario(std::string("ftdi chip=ft2232h") + kChain);
    FtdiLink link;
    ASSERT_EQ(usb1sim_reset_counters(USB1SIM_ANY), 0);
    for (int pass = 1; pass <= 3; ++pass) {
        ASSERT_EQ(link.readDr(8).size(), 8U);
        usb1sim_counters c{};
        ASSERT_EQ(usb1sim_get_counters(0, &c), 0);
        EXPECT_EQ(c.bulk_out, pass);
        EXPECT_EQ(c.bulk_in, pass);
        EXPECT_EQ(c.control, 0);
        EXPECT_EQ(c.in_bytes, 8 * pass);
        EXPECT_EQ(c.tck, (5 + 4 + 64) * pass) << "TMS to Shift-DR and 64 data clocks per pass";
    }
    EXPECT_EQ(usb1sim_get_counters(7, nullptr), -1);
}

}  // namespace
}  // namespace vantrel::sim::test
