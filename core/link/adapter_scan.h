// Finding the Vantrel adapters that run the JTAG firmware on the library's busses.
#pragma once

#include <cstdint>
#include <vector>

#include "link/libusb_records.h"

namespace vantrel {

inline constexpr std::uint16_t adapterVendorID = 0x16C0;
inline constexpr std::uint16_t adapterProductID = 0x05DC;
inline constexpr std::uint8_t firmwareTypeJTAG = 10;

// Asks the device for its firmware type on a handle of its own, opened and closed around the
// request; true when the answer byte came and is the JTAG firmware.
bool AnswersAsJTAGAdapter(PUSBDevice dev);

// Refreshes the library's lists (usb_init, usb_find_busses, usb_find_devices) and returns, in
// bus and device order, the records of the devices with the adapter's IDs that answer as JTAG
// adapters. A record stays the same while its device stays plugged in, so callers recognise
// adapters they already know by comparing records. No library: an empty list.
std::vector<PUSBDevice> ScanAdapters();

}  // namespace vantrel
