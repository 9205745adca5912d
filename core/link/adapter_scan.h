// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the Vantrel adapters that run the JTAG firmware on the library's busses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/libusb_records.h"

namespace vantrel {

inline constexpr std::uint16_t adapterVendorID = 0x16C0;
inline constexpr std::uint16_t adapterProductID = 0x05DC;
inline constexpr std::uint8_t firmwareTypeJTAG = 10;

// Asks the device for its firmware type on a handle of its own, opened and closed around the
// request; true when the answer byte came and is the JTAG firmware.
bool AnswersAsJTAGAdapter(PUSBDevice dev);

// The firmware type a device with the adapter's IDs answers, or -1 when no answer byte came.
int AdapterFirmwareType(PUSBDevice dev);

// A device with the adapter's IDs as the scan met it.
struct AdapterFound {
    PUSBDevice Device = nullptr;
    int FirmwareType = -1;   // its answer to the firmware-type request; -1 none
    bool Opened = true;      // false: it could not be opened to be asked
    int FirmwareResult = 0;  // the request's result when no answer came: the library's error code, or 0
    int Bus = 0;             // the bus number (from the bus folder name, e.g. "001")
    int Address = 0;         // the device's address on its bus
    bool IsJTAG() const { return FirmwareType == firmwareTypeJTAG; }
};

// Like ScanAdapters, but every device with the adapter's IDs, whatever it answered.
std::vector<AdapterFound> ScanAllAdapters();

// Refreshes the library's lists (usb_init, usb_find_busses, usb_find_devices) and returns, in
// bus and device order, the records of the devices with the adapter's IDs that answer as JTAG
// adapters. A record stays the same while its device stays plugged in, so callers recognise
// adapters they already know by comparing records. No library: an empty list.
std::vector<PUSBDevice> ScanAdapters();

}  // namespace vantrel
