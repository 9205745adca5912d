// SPDX-License-Identifier: GPL-3.0-or-later
// Test helper: an FTDI probe of the libusb-1.0 stand-in, driven through Debian's libftdi1.
#pragma once

#include <ftdi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vantrel_usb1sim.h"

namespace vantrel::sim::test {

// MPSSE opcodes the tests send (FTDI's AN_108).
constexpr std::uint8_t kBytesOutInLsb = 0x39;  // out on -ve edge, in on +ve edge, bytes, LSB first
constexpr std::uint8_t kBitsOutInLsb = 0x3B;
constexpr std::uint8_t kBytesOutInMsb = 0x31;
constexpr std::uint8_t kBitsOutInMsb = 0x33;
constexpr std::uint8_t kTmsOut = 0x4B;  // TMS out on -ve edge, no read
constexpr std::uint8_t kTmsOutIn = 0x6B;
constexpr std::uint8_t kSetLow = 0x80;
constexpr std::uint8_t kReadLow = 0x81;
constexpr std::uint8_t kSetHigh = 0x82;
constexpr std::uint8_t kReadHigh = 0x83;
constexpr std::uint8_t kLoopbackOn = 0x84;
constexpr std::uint8_t kSendImmediate = 0x87;
// TMS and TCK idle low; TCK, TDI, TMS outputs: the usual JTAG set-up of the low byte.
inline const std::vector<std::uint8_t> kJtagPins{kSetLow, 0x00, 0x0B};

// Loads scenario text into the stand-in and fails the test when it does not load.
void loadFtdiScenario(const std::string &text);

class FtdiLink {
public:
    // Opens the first device with these IDs (and description and serial, where given) on a
    // channel (INTERFACE_A, ...) and puts it in MPSSE mode.
    explicit FtdiLink(int product = 0x6010, ftdi_interface channel = INTERFACE_A, const char *description = nullptr,
                      const char *serial = nullptr);
    ~FtdiLink();
    FtdiLink(const FtdiLink &) = delete;
    FtdiLink &operator=(const FtdiLink &) = delete;

    ftdi_context *context() { return ftdi_; }
    bool isOpen() const { return open_; }
    int openResult() const { return openResult_; }
    int write(const std::vector<std::uint8_t> &bytes);
    // Reads n bytes, calling ftdi_read_data until they are there or a few calls brought nothing.
    std::vector<std::uint8_t> read(size_t n);
    // Writes commands and reads their n-byte answer.
    std::vector<std::uint8_t> exchange(const std::vector<std::uint8_t> &commands, size_t n);
    // From power-up through Test-Logic-Reset to Shift-DR, then `bytes` bytes of TDO (ones in).
    std::vector<std::uint8_t> readDr(size_t bytes);

private:
    ftdi_context *ftdi_ = nullptr;
    bool open_ = false;
    int openResult_ = 0;
};

// A little-endian word of a byte stream (bits arrive least significant first).
std::uint32_t wordAt(const std::vector<std::uint8_t> &bytes, size_t at);

}  // namespace vantrel::sim::test
