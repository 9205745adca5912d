// SPDX-License-Identifier: GPL-3.0-or-later
// What every probe the libusb-1.0 stand-in presents has in common: its place on the bus, its
// chain, its faults and counters, and the transfers the stand-in hands it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board.h"
#include "faults.h"
#include "jtag_chain.h"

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

// What a fault rule of a probe matches: the kind of transfer (and for control transfers the
// request code as its value). Interrupt transfers count as bulk ones of their direction.
enum TransferKind : int { kTransferControl = 1, kTransferBulkOut = 2, kTransferBulkIn = 3 };

struct UsbCounters {
    long long bulkOut = 0, bulkIn = 0, control = 0;
    long long outBytes = 0;    // taken by the probe
    long long inBytes = 0;     // data bytes delivered (an FTDI chip's modem-status bytes left out)
    long long roundTrips = 0;  // OUT transfers that follow an IN transfer (or come first)
    long long tckAtReset = 0;
};

class UsbProbe {
public:
    explicit UsbProbe(Board &board) : chain(board) {}
    virtual ~UsbProbe() = default;
    UsbProbe(const UsbProbe &) = delete;
    UsbProbe &operator=(const UsbProbe &) = delete;

    int vendor = 0, product = 0;
    std::string serial;
    int bus = 1, devNum = 0;
    JtagChain chain;  // the chips on the probe's JTAG pins
    bool plugged = true;
    unsigned generation = 0;  // changes on every plug and unplug
    FaultList faults;
    CountdownFaults countdown;  // counts transfers of every kind
    UsbCounters counters;

    // Plugging in: chain in Test-Logic-Reset, the probe's own state as after power-up.
    virtual void powerUp() = 0;
    // A bus reset: the probe's USB side starts afresh; the chain keeps its state.
    virtual void busReset() = 0;
    // Returns the bytes transferred or a negative libusb error code.
    virtual int control(int requestType, int request, int value, int index, std::uint8_t *data, int size) = 0;
    // Bulk and interrupt OUT and IN. idle: the probe had nothing to send.
    virtual int transferOut(int endpoint, const std::uint8_t *data, int size) = 0;
    virtual int transferIn(int endpoint, std::uint8_t *data, int size, bool *idle) = 0;
    // How long an IN transfer with nothing to send waits before it is answered (by transferIn).
    virtual int idleWaitMs(int endpoint) const = 0;
    // Whether an asynchronous IN transfer with nothing to send stays in flight until there is.
    virtual bool idleInWaitsForAnswer() const { return false; }
    // Bytes an IN endpoint has to send (1 for an endpoint that is none: its transfer fails at once).
    virtual std::size_t waiting(int endpoint) const = 0;
    // TCK periods driven since the counters were reset.
    long long tckClocks() const { return rawClocks() - counters.tckAtReset; }
    virtual std::vector<std::uint8_t> deviceDescriptor() const = 0;
    virtual std::vector<std::uint8_t> configDescriptor() const = 0;
    virtual int interfaceCount() const = 0;
    virtual bool highSpeed() const = 0;

    void resetCounters() {
        counters = UsbCounters{};
        counters.tckAtReset = rawClocks();
    }

protected:
    // TCK periods driven since power-up.
    virtual long long rawClocks() const = 0;
    // Every transfer counts down the delayed faults; the last one may unplug the device.
    int finish(int result) {
        if (countdown.step(&chain)) {
            plugged = false;
            ++generation;
        }
        return result;
    }
    // Counts an OUT transfer, and a round trip when it follows an IN transfer.
    void countOut() {
        ++counters.bulkOut;
        if (!lastOut_) ++counters.roundTrips;
        lastOut_ = true;
    }
    void countIn() {
        ++counters.bulkIn;
        lastOut_ = false;
    }

private:
    bool lastOut_ = false;
};

}  // namespace vantrel::sim
