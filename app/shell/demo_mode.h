// The demo start: the simulated adapter library beside the program stands in for the USB library.
#pragma once

#include <filesystem>

namespace vantrel {

inline constexpr const char *demoOption = "--demo";

// The simulator library for a program in programDir: <programDir>/../lib/libvantrel-usbsim.so,
// the same in the build tree and in the installed tree.
std::filesystem::path simulatorLibrary(const std::filesystem::path &programDir);

// True when the arguments ask for the demo. Must run before the USB library is loaded: it points
// the binding at the simulator, which then plays its shipped demo scenario.
bool applyDemoMode(int argc, char **argv);

}  // namespace vantrel
