// SPDX-License-Identifier: GPL-3.0-or-later
// The demo start: the simulated adapter library beside the program stands in for the USB library,
// and on Linux the libusb-1.0 stand-in beside it for the FTDI probes' libusb-1.0.
#pragma once

#include <filesystem>
#include <string>

namespace vantrel {

inline constexpr const char *demoOption = "--demo";

// The simulator library for a program in programDir: <programDir>/../lib/libvantrel-usbsim.so,
// the same in the build tree and in the installed tree.
std::filesystem::path simulatorLibrary(const std::filesystem::path &programDir);
// The folder of the libusb-1.0 stand-in for a program in programDir: <programDir>/../lib/usb1sim.
std::filesystem::path probeSimulatorFolder(const std::filesystem::path &programDir);

// True when the arguments ask for the demo.
bool demoRequested(int argc, char **argv);

// When the arguments ask for the demo (then true). Must run before the USB library is loaded: it points
// the binding at the simulator, which then plays its shipped demo scenario.
bool applyDemoMode(int argc, char **argv);

// The library path that puts folder first, from the one in force (empty when it is first already).
std::string libraryPathWithFirst(const std::string &folder, const char *current);

// libusb-1.0 is bound when the program starts, so the stand-in has to be on the library path before
// that: on Linux the program runs itself again (same arguments) with the stand-in's folder first on
// LD_LIBRARY_PATH, unless it is first there already (which also keeps this from happening twice) or
// is not beside the program. Returns only when the program goes on as it is. Elsewhere it does nothing.
void restartWithProbeSimulator(char **argv);

}  // namespace vantrel
