// SPDX-License-Identifier: GPL-3.0-or-later
// The FTDI probes on the bus: each MPSSE channel of each FTDI device, with the layout chosen for
// it, and a way to open it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "probe/ftdi/ftdi_probe.h"
#include "probe/ftdi/ftdi_usb.h"
#include "probe/ftdi/probe_layout_set.h"

namespace vantrel {

// The IDs FTDI's own chips enumerate with when their EEPROM leaves them unchanged.
inline constexpr std::uint16_t ftdiVendorId = 0x0403;
inline constexpr std::uint16_t ft2232ProductId = 0x6010;  // FT2232D and FT2232H
inline constexpr std::uint16_t ft4232hProductId = 0x6011;
inline constexpr std::uint16_t ft232hProductId = 0x6014;

// One FTDI device as the bus shows it.
struct FoundFtdiDevice {
    UsbIdentity identity;
    std::uint8_t bus = 0;
    std::uint8_t address = 0;
    std::string manufacturer;
    std::string serial;
    bool stringsRead = false;  // false: no access to the device's strings (no udev rule yet)
};

// One channel of a probe on the bus.
struct FtdiProbeEntry {
    ProbeLayout layout;                     // the layout chosen for it
    std::vector<std::string> alternatives;  // names of further layouts that fit its IDs
    FtdiLocation location;
    std::string manufacturer;
    std::string product;
    std::string note;  // for the user, when something limits the entry (strings not readable)

    // "Tigard (FT2232H, channel B), Kanal B, Seriennummer TG1234"
    std::string displayName() const;
    // The probe with the chosen layout, or with another the user picked (same chip).
    std::unique_ptr<FtdiProbe> makeProbe() const;
    std::unique_ptr<FtdiProbe> makeProbe(const ProbeLayout &layout) const;
};

// The entries for found devices: per device the layout that matches, else its chip's generic
// layout, one entry per channel of the layout. Devices without an MPSSE chip are left out.
std::vector<FtdiProbeEntry> probeEntries(const std::vector<FoundFtdiDevice> &devices, const ProbeLayoutSet &layouts);

// The devices on the bus with one of the IDs, each once. Throws EAdapterError when libftdi1
// cannot list the bus at all.
std::vector<FoundFtdiDevice> findFtdiDevices(const std::vector<std::pair<std::uint16_t, std::uint16_t>> &ids);

// Every layout's IDs and FTDI's own, listed and matched.
std::vector<FtdiProbeEntry> discoverFtdiProbes(const ProbeLayoutSet &layouts);

}  // namespace vantrel
