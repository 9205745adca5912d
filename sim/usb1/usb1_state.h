// SPDX-License-Identifier: GPL-3.0-or-later
// What the libusb-1.0 stand-in keeps beside the world: device records, handles, contexts, the
// transfers in flight, and the one lock every entry point takes.
#pragma once

#include <libusb-1.0/libusb.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

#include "world.h"

// The opaque libusb types, defined by the stand-in (libusb.h only declares them).
struct libusb_context {
    int logLevel = 0;
};

// A device as one enumeration saw it: a record stays valid for the life of the process and
// turns dead when its device is unplugged or the world is replaced.
struct libusb_device {
    int probe = -1;           // index into the world's USB probes (FTDI, CMSIS-DAP), or -1
    int other = -1;           // index into the world's other devices, or -1
    unsigned generation = 0;  // the probe's plug generation the record belongs to
    unsigned epoch = 0;       // the world the record belongs to
    std::uint8_t bus = 0, address = 0;
    int refs = 0;
    std::vector<std::uint8_t> device, config;  // descriptors as read at enumeration
};

struct libusb_device_handle {
    libusb_device *dev = nullptr;
    std::set<int> claimed;
};

namespace vantrel::sim::usb1 {

using Clock = std::chrono::steady_clock;

// A submitted transfer; IN transfers to a probe with nothing to say wait (an FTDI chip for its
// latency timer, a CMSIS-DAP probe for an answer).
struct InFlight {
    libusb_transfer *transfer;
    Clock::time_point submitted;
    bool cancelled = false;
};

class State {
public:
    std::mutex lock;
    std::condition_variable wake;  // a submission, a completion, an interruption

    World &world();
    // Replaces the world (the caller has loaded it): every record and handle of the old one is dead.
    void newWorld() { ++epoch_; }

    // The live probe or other device behind a record, null when it is gone.
    UsbProbe *probeOf(const libusb_device *dev);
    bool live(const libusb_device *dev);
    // The record of a probe's present connection, or of another device.
    libusb_device *recordOfProbe(int probe);
    libusb_device *recordOfOther(int other);
    std::vector<libusb_device *> liveDevices();
    // The transfer type (LIBUSB_TRANSFER_TYPE_BULK, _INTERRUPT) of a device's endpoint, -1 for none.
    static int endpointType(const libusb_device *dev, int endpoint);

    // A control transfer to whatever the handle's device is; bytes or a libusb error code.
    int control(libusb_device_handle *handle, int requestType, int request, int value, int index, std::uint8_t *data,
                int size);

    std::set<libusb_device_handle *> handles;
    std::deque<InFlight> inFlight;

private:
    std::vector<std::unique_ptr<libusb_device>> records_;  // never freed: callers keep them
    unsigned epoch_ = 0;
};

State &state();

// Maps a transfer result (bytes or a libusb error) to a transfer status.
libusb_transfer_status statusOf(int result);

}  // namespace vantrel::sim::usb1
