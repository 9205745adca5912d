// SPDX-License-Identifier: GPL-3.0-or-later
// The libusb 0.1 API bound at run time: a missing library or entry point only makes calls fail.
#pragma once

#include <string>

#include "link/libusb_records.h"

namespace vantrel {

// What every integer wrapper returns when the library or its entry point is missing.
inline constexpr int usbErrorNotLoaded = -4003;

// Environment variable naming another library file to load instead of the system's libusb 0.1
// (the simulated adapter, or a test double). On Windows it must be an absolute path; a relative
// one loads nothing, so that no library is ever taken from the current folder.
inline constexpr const char *libusbOverrideVariable = "VANTREL_LIBUSB";

// Loads the library once (a second call does nothing), looks up its entry points and calls
// usb_init and usb_set_debug(0). Failure leaves LibUSBLoaded() false and reports nothing.
void LoadDLL();
// Releases the library; every wrapper then returns its failure value.
void UnloadDLL();
bool LibUSBLoaded();
// Whether the loaded library exports one of the bound names ("usb_open", ...).
bool LibUSBHasEntryPoint(const char *name);
// The simulated adapter library's last error (why its scenario did not load, with the line);
// empty for a real USB library or when the simulator has nothing to say.
std::string SimulatorLastError();

// The wrappers carry the library's names and arguments and pass its results on unchanged.
void usb_init();
void usb_set_debug(int level);
int usb_find_busses();
int usb_find_devices();
PUSBBus usb_get_busses();
PUSBDevHandle usb_open(PUSBDevice dev);
int usb_close(PUSBDevHandle dev);
int usb_control_msg(PUSBDevHandle dev, int requesttype, int request, int value, int index, char *bytes, int size,
                    int timeout);

}  // namespace vantrel
