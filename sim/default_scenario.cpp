// SPDX-License-Identifier: GPL-3.0-or-later
// The process's world and where its default scenario comes from.
#include <sys/stat.h>

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#else
#include <dlfcn.h>
#endif

#include "scenario.h"
#include "world.h"

namespace vantrel::sim {

namespace {

std::unique_ptr<World> &current() {
    static std::unique_ptr<World> instance;
    return instance;
}

bool exists(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The folder of this library file (asked of the loader, so it works wherever the library lies).
#ifdef _WIN32
std::string libraryDir() {
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(reinterpret_cast<void *>(&libraryDir)), &self))
        return ".";
    std::wstring file(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(self, file.data(), static_cast<DWORD>(file.size()));
        if (length == 0) return ".";
        if (length < file.size()) {
            file.resize(length);
            break;
        }
        file.resize(file.size() * 2);
    }
    return std::filesystem::path(file).parent_path().generic_string();
}
#else
std::string libraryDir() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void *>(&libraryDir), &info) == 0 || !info.dli_fname) return ".";
    const std::string file = info.dli_fname;
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? "." : file.substr(0, slash);
}
#endif

// Build tree: <libdir>/../bin/data; installed: <libdir>/../share/vantrel/data. The libusb-1.0
// stand-in lies one folder deeper (<libdir>/usb1sim).
std::string demoScenarioPath() {
    const std::string dir = libraryDir();
    for (const char *rel : {"/../bin/data/demo.scenario", "/../share/vantrel/data/demo.scenario",
                            "/../../bin/data/demo.scenario", "/../../share/vantrel/data/demo.scenario"})
        if (exists(dir + rel)) return dir + rel;
    return dir + "/../bin/data/demo.scenario";
}

}  // namespace

World &world() {
    if (!current()) loadDefaultWorld();
    return *current();
}

void resetWorld() {
    current() = std::make_unique<World>();
}

bool loadDefaultWorld() {
    current() = std::make_unique<World>();
    const char *env = std::getenv("VANTREL_SIM_SCENARIO");
    const std::string path = env && *env ? std::string(env) : demoScenarioPath();
    try {
        loadScenarioFile(*current(), path);
        return true;
    } catch (const std::exception &e) {
        current() = std::make_unique<World>();
        const std::string message = e.what();
        current()->lastError = message.find(path) == std::string::npos ? path + ": " + message : message;
        return false;
    }
}

}  // namespace vantrel::sim
