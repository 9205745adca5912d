// SPDX-License-Identifier: GPL-3.0-or-later
// Test helper: libftdi1 calls on a simulated FTDI probe.
#include "ftdi_link.h"

#include <gtest/gtest.h>

namespace vantrel::sim::test {

namespace {
constexpr int kEmptyReadsBeforeGivingUp = 4;
}

void loadFtdiScenario(const std::string &text) {
    ASSERT_EQ(usb1sim_load_scenario_text(text.c_str(), VANTREL_SOURCE_DATA_DIR), 0) << usb1sim_last_error();
}

FtdiLink::FtdiLink(int product, ftdi_interface channel, const char *description, const char *serial) {
    ftdi_ = ftdi_new();
    ftdi_set_interface(ftdi_, channel);
    openResult_ = ftdi_usb_open_desc(ftdi_, 0x0403, product, description, serial);
    open_ = openResult_ == 0;
    if (open_) {
        ftdi_usb_reset(ftdi_);
        ftdi_set_bitmode(ftdi_, 0, BITMODE_RESET);
        ftdi_set_bitmode(ftdi_, 0, BITMODE_MPSSE);
    }
}

FtdiLink::~FtdiLink() {
    if (open_) ftdi_usb_close(ftdi_);
    ftdi_free(ftdi_);
}

int FtdiLink::write(const std::vector<std::uint8_t> &bytes) {
    return ftdi_write_data(ftdi_, bytes.data(), static_cast<int>(bytes.size()));
}

std::vector<std::uint8_t> FtdiLink::read(size_t n) {
    std::vector<std::uint8_t> bytes(n);
    size_t got = 0;
    for (int empty = 0; got < n && empty < kEmptyReadsBeforeGivingUp;) {
        const int r = ftdi_read_data(ftdi_, bytes.data() + got, static_cast<int>(n - got));
        if (r < 0) break;
        got += static_cast<size_t>(r);
        empty = r == 0 ? empty + 1 : 0;
    }
    bytes.resize(got);
    return bytes;
}

std::vector<std::uint8_t> FtdiLink::exchange(const std::vector<std::uint8_t> &commands, size_t n) {
    EXPECT_EQ(write(commands), static_cast<int>(commands.size()));
    return read(n);
}

std::vector<std::uint8_t> FtdiLink::readDr(size_t bytes) {
    std::vector<std::uint8_t> commands = kJtagPins;
    // Five TMS ones reach Test-Logic-Reset; then 0, 1, 0, 0: Idle, Select-DR, Capture-DR, Shift-DR.
    commands.insert(commands.end(), {kTmsOut, 0x04, 0x1F, kTmsOut, 0x03, 0x02, kBytesOutInLsb});
    commands.push_back(static_cast<std::uint8_t>((bytes - 1) & 0xFF));
    commands.push_back(static_cast<std::uint8_t>((bytes - 1) >> 8));
    commands.insert(commands.end(), bytes, 0xFF);
    commands.push_back(kSendImmediate);
    return exchange(commands, bytes);
}

std::uint32_t wordAt(const std::vector<std::uint8_t> &bytes, size_t at) {
    std::uint32_t v = 0;
    for (size_t b = 0; b < 4 && at + b < bytes.size(); ++b) v |= static_cast<std::uint32_t>(bytes[at + b]) << (8 * b);
    return v;
}

}  // namespace vantrel::sim::test
