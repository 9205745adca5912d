// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the simulator holds: busses, devices, adapters, chips, the board, the request log.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "adapter.h"
#include "board.h"
#include "dap_probe.h"
#include "ftdi_probe.h"
#include "sim_chip.h"
#include "usb_records.h"
#include "vantrel_usbsim.h"

namespace vantrel::sim {

// The request log keeps this many of the latest requests.
constexpr size_t kLogLimit = 100000;

struct UsbEntry {
    std::unique_ptr<usb_device> record;
    int adapter;          // -1 for another device
    unsigned generation;  // the adapter's generation the record belongs to
};

struct OtherDevice {
    int vendor, product, bus, devnum;
    bool listed = false;
};

class World {
public:
    World() = default;
    World(const World &) = delete;
    World &operator=(const World &) = delete;

    SimChip *addChip(ChipDefinition def, JtagChain &chain);
    SimChip *chip(const std::string &name) const;
    // Board node of a chip's port, -1 when the chip or port is unknown.
    int node(const std::string &chipName, const std::string &port) const;
    // Lifts the port from its pad: the port gets a node of its own; the pad keeps its net with
    // whatever was joined, tied or pulled through the port's name. False for an unknown port.
    bool liftPort(const std::string &chipName, const std::string &port);
    int addAdapter(int firmwareType, int bus, int devnum);
    int addOther(int vendor, int product, int bus, int devnum);
    // An FTDI device whose chain sits on one channel (0 for A); only the libusb-1.0 side lists it.
    int addFtdi(FtdiChip chip, int channel, int bus, int devnum);
    // A CMSIS-DAP probe; only the libusb-1.0 side lists it. Returns its index among the USB probes.
    int addDap(DapSettings settings, int bus, int devnum);
    int nextDevnum(int bus) const;
    void plug(int adapter);
    void unplug(int adapter);
    // The libusb-1.0 side's probes by their index in usbProbes.
    void plugUsbProbe(int probe);
    void unplugUsbProbe(int probe);

    // The libusb side.
    int findBusses();
    int findDevices();
    usb_bus *busses() const { return FBusList; }
    usb_dev_handle *open(usb_device *device);
    int close(usb_dev_handle *handle);
    int control(usb_dev_handle *handle, int requestType, int request, int value, int index, char *bytes, int size);
    int openHandles() const { return static_cast<int>(FHandles.size()); }

    Board board;
    std::vector<std::unique_ptr<SimChip>> chips;
    std::vector<std::unique_ptr<Adapter>> adapters;
    std::vector<OtherDevice> others;
    std::vector<std::unique_ptr<FtdiProbe>> ftdiProbes;
    std::vector<std::unique_ptr<DapProbe>> dapProbes;
    std::vector<UsbProbe *> usbProbes;  // the FTDI and CMSIS-DAP probes in the order of their lines
    std::deque<vsim_request> log;
    std::string lastError;

private:
    bool live(const UsbEntry &entry) const;
    UsbEntry *entryOf(const usb_device *device) const;
    usb_bus *busRecord(int number);

    std::map<std::string, SimChip *> FChipByName;
    std::vector<std::unique_ptr<usb_bus>> FBusRecords;
    usb_bus *FBusList = nullptr;
    std::vector<std::unique_ptr<UsbEntry>> FEntries;  // never freed before the world: callers keep addresses
    std::map<usb_dev_handle *, std::unique_ptr<usb_dev_handle>> FHandles;
};

// The process's world, created with the default scenario on first use.
World &world();
// Replaces the world by an empty one.
void resetWorld();
// Loads the default scenario (VANTREL_SIM_SCENARIO or the demo beside the library) into a fresh world.
bool loadDefaultWorld();

}  // namespace vantrel::sim
