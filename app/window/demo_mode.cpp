// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the simulated probes for the demo: one environment setting read by the USB binding, and
// the library path that libusb-1.0 is found on.
#include "demo_mode.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "link/libusb_binding.h"
#include "text/program_dir.h"

namespace vantrel {
namespace {

constexpr const char *libraryPathVariable = "LD_LIBRARY_PATH";
constexpr const char *usb1Library = "libusb-1.0.so.0";
constexpr char pathSeparator = ':';
constexpr const char *selfLink = "/proc/self/exe";

}  // namespace

std::filesystem::path simulatorLibrary(const std::filesystem::path &programDir) {
#ifdef _WIN32
    return programDir / "libusb0.dll";  // the simulator is built under libusb's own name there
#else
    return (programDir / ".." / "lib" / "libvantrel-usbsim.so").lexically_normal();
#endif
}

std::filesystem::path probeSimulatorFolder(const std::filesystem::path &programDir) {
    return (programDir / ".." / "lib" / "usb1sim").lexically_normal();
}

bool demoRequested(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], demoOption) == 0) return true;
    return false;
}

bool applyDemoMode(int argc, char **argv) {
    if (!demoRequested(argc, argv)) return false;
    const std::string lib = simulatorLibrary(ProgramDir()).string();
#ifdef _WIN32
    _putenv_s(libusbOverrideVariable, lib.c_str());
#else
    setenv(libusbOverrideVariable, lib.c_str(), 1);
#endif
    return true;
}

std::string libraryPathWithFirst(const std::string &folder, const char *current) {
    const std::string path = current ? current : "";
    const std::string first = path.substr(0, path.find(pathSeparator));
    if (first == folder) return {};
    return path.empty() ? folder : folder + pathSeparator + path;
}

void restartWithProbeSimulator(char **argv) {
#ifdef _WIN32
    (void)argv;
#else
    const std::filesystem::path folder = probeSimulatorFolder(ProgramDir());
    std::error_code error;
    if (!std::filesystem::exists(folder / usb1Library, error)) return;
    const char *current = std::getenv(libraryPathVariable);
    const std::optional<std::string> kept = current ? std::optional<std::string>(current) : std::nullopt;
    const std::string path = libraryPathWithFirst(folder.string(), current);
    if (path.empty()) return;
    setenv(libraryPathVariable, path.c_str(), 1);
    // The program's own file, so that the process keeps its name; /proc/self/exe when that is gone.
    const std::filesystem::path self = std::filesystem::read_symlink(selfLink, error);
    execv(!error && std::filesystem::exists(self, error) ? self.c_str() : selfLink, argv);
    execv(selfLink, argv);
    // The program could not be started again: it goes on with the system's libusb-1.0 and shows no
    // simulated FTDI probe.
    if (kept)
        setenv(libraryPathVariable, kept->c_str(), 1);
    else
        unsetenv(libraryPathVariable);
#endif
}

}  // namespace vantrel
