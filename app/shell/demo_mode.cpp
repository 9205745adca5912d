// Choosing the simulated adapter for the demo: one environment setting read by the USB binding.
#include "demo_mode.h"

#include <cstdlib>
#include <cstring>

#include "link/libusb_binding.h"
#include "text/program_dir.h"

namespace vantrel {

std::filesystem::path simulatorLibrary(const std::filesystem::path &programDir) {
#ifdef _WIN32
    return programDir / "libusb0.dll";  // the simulator is built under libusb's own name there
#else
    return (programDir / ".." / "lib" / "libvantrel-usbsim.so").lexically_normal();
#endif
}

bool applyDemoMode(int argc, char **argv) {
    bool demo = false;
    for (int i = 1; i < argc; ++i) demo = demo || std::strcmp(argv[i], demoOption) == 0;
    if (!demo) return false;
    const std::string lib = simulatorLibrary(ProgramDir()).string();
#ifdef _WIN32
    _putenv_s(libusbOverrideVariable, lib.c_str());
#else
    setenv(libusbOverrideVariable, lib.c_str(), 1);
#endif
    return true;
}

}  // namespace vantrel
