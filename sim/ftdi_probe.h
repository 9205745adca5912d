// SPDX-License-Identifier: GPL-3.0-or-later
// One simulated FTDI USB device: its channels' MPSSE engines, the chain on one channel, the
// vendor requests, the bulk endpoints with their modem-status bytes, counters and faults.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "faults.h"
#include "ftdi_chip.h"
#include "jtag_chain.h"
#include "mpsse.h"

namespace vantrel::sim {

// libusb-1.0's error codes: the libusb-1.0 stand-in hands them on as they are (and checks them
// against its header).
constexpr int kUsbErrorIo = -1;
constexpr int kUsbErrorInvalidParam = -2;
constexpr int kUsbErrorNoDevice = -4;
constexpr int kUsbErrorNotFound = -5;
constexpr int kUsbErrorTimeout = -7;
constexpr int kUsbErrorOverflow = -8;
constexpr int kUsbErrorPipe = -9;
constexpr int kUsbErrorNotSupported = -12;

// What a fault rule of an FTDI probe matches: the kind of transfer (and for control transfers
// the request code as its value).
enum TransferKind : int { kTransferControl = 1, kTransferBulkOut = 2, kTransferBulkIn = 3 };

struct FtdiCounters {
    long long bulkOut = 0, bulkIn = 0, control = 0;
    long long outBytes = 0;  // taken by the chip
    long long inBytes = 0;   // data bytes delivered, without the modem-status bytes
    long long tckAtReset = 0;
};

struct FtdiChannel {
    FtdiChannel(const FtdiChipInfo &chip, JtagChain *chain) : mpsse(chip, chain) {}
    Mpsse mpsse;
    int bitmode = 0;
    int latencyMs = 16;
};

class FtdiProbe {
public:
    FtdiProbe(Board &board, FtdiChip chip, int wiredChannel);

    const FtdiChipInfo &chip;
    int vendor = kFtdiVendor;
    int product;
    std::string serial, description;
    int bus = 1, devNum = 0;
    const int wiredChannel;  // 0 for A
    JtagChain chain;         // the chips on that channel's pins
    bool plugged = true;
    unsigned generation = 0;  // changes on every plug and unplug
    FaultList faults;
    CountdownFaults countdown;  // counts transfers of every kind
    FtdiCounters counters;

    // Plugging in: chain in Test-Logic-Reset, every channel in reset mode with empty buffers.
    void powerUp();
    // Returns the bytes transferred or a negative libusb error code.
    int control(int requestType, int request, int value, int index, std::uint8_t *data, int size);
    int bulkOut(int endpoint, const std::uint8_t *data, int size);
    // idle: the chip had nothing to send, so its status-only packet comes when the latency timer
    // runs out.
    int bulkIn(int endpoint, std::uint8_t *data, int size, bool *idle);
    int latencyMs(int endpoint) const;
    // Bytes an IN endpoint has to send (1 for an endpoint that is none: its transfer fails at once).
    std::size_t waiting(int endpoint) const;
    // A bus reset: every channel in reset mode with empty buffers; the chain keeps its state.
    void resetChannels();
    long long tckClocks() const;
    void resetCounters();

    std::vector<std::uint8_t> deviceDescriptor() const;
    std::vector<std::uint8_t> configDescriptor() const;
    int channelCount() const { return static_cast<int>(channels_.size()); }
    FtdiChannel &channel(int i) { return *channels_[static_cast<size_t>(i)]; }

private:
    int standardRequest(int requestType, int request, int value, int index, std::uint8_t *data, int size);
    int vendorRequest(int requestType, int request, int value, int index, std::uint8_t *data, int size);
    int channelOfEndpoint(int endpoint) const;
    bool mpsseActive(int channel) const;
    int finish(int result);

    std::vector<std::unique_ptr<FtdiChannel>> channels_;
};

}  // namespace vantrel::sim
