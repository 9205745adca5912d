// SPDX-License-Identifier: GPL-3.0-or-later
// Run-time loading of the libusb 0.1 library and the checked wrappers around its entry points.
#include "link/libusb_binding.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#ifdef _WIN32
#include <windows.h>

#include <filesystem>
#include <string>
#else
#include <dlfcn.h>
#endif

namespace vantrel {

namespace {

// Looked up in this order; the enumerators index the table of entry points.
constexpr std::array<const char *, 26> entryPointNames = {
    "usb_open",
    "usb_close",
    "usb_get_string",
    "usb_get_string_simple",
    "usb_get_descriptor_by_endpoint",
    "usb_get_descriptor",
    "usb_bulk_write",
    "usb_bulk_read",
    "usb_interrupt_write",
    "usb_interrupt_read",
    "usb_control_msg",
    "usb_set_configuration",
    "usb_claim_interface",
    "usb_release_interface",
    "usb_set_altinterface",
    "usb_resetep",
    "usb_clear_halt",
    "usb_reset",
    "usb_strerror",
    "usb_init",
    "usb_set_debug",
    "usb_find_busses",
    "usb_find_devices",
    "usb_device",
    "usb_get_busses",
    "usb_get_version",
};

enum EntryPoint : std::size_t {
    epOpen = 0,
    epClose = 1,
    epControlMsg = 10,
    epInit = 19,
    epSetDebug = 20,
    epFindBusses = 21,
    epFindDevices = 22,
    epGetBusses = 24,
};

constexpr bool nameIs(EntryPoint which, std::string_view name) {
    return entryPointNames[which] == name;
}
static_assert(nameIs(epOpen, "usb_open") && nameIs(epClose, "usb_close") && nameIs(epControlMsg, "usb_control_msg") &&
              nameIs(epInit, "usb_init") && nameIs(epSetDebug, "usb_set_debug") &&
              nameIs(epFindBusses, "usb_find_busses") && nameIs(epFindDevices, "usb_find_devices") &&
              nameIs(epGetBusses, "usb_get_busses"));

// The C signatures of the entry points the program calls.
extern "C" {
using UsbInitFn = void (*)();
using UsbSetDebugFn = void (*)(int);
using UsbIntFn = int (*)();
using UsbGetBussesFn = PUSBBus (*)();
using UsbOpenFn = PUSBDevHandle (*)(PUSBDevice);
using UsbCloseFn = int (*)(PUSBDevHandle);
using UsbControlMsgFn = int (*)(PUSBDevHandle, int, int, int, int, char *, int, int);
}

bool LibUSBLoadedFlag = false;
void *DLLHandle = nullptr;
std::array<void *, entryPointNames.size()> entryPoints{};

#ifdef _WIN32
// The system's library by name, but only from the safe directories (the program's folder and the
// system's), never from the current folder. An override must be an absolute path for the same
// reason; any other value loads nothing.
void *openLibrary() {
    const std::string_view variable = libusbOverrideVariable;
    const std::wstring wideName(variable.begin(), variable.end());
    const wchar_t *override = _wgetenv(wideName.c_str());
    HMODULE module = nullptr;
    if (override && *override) {
        const std::filesystem::path file(override);
        if (!file.is_absolute()) return nullptr;
        module =
            LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    } else {
        module = LoadLibraryExW(L"libusb0.dll", nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    }
    return reinterpret_cast<void *>(module);
}
void *lookUp(void *library, const char *name) {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void closeLibrary(void *library) {
    FreeLibrary(static_cast<HMODULE>(library));
}
#else
void *openLibrary() {
    const char *override = std::getenv(libusbOverrideVariable);
    const char *file = (override && *override) ? override : "libusb-0.1.so.4";
    // Local binding keeps a stand-in library's symbols from resolving anyone else's references.
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}
void *lookUp(void *library, const char *name) {
    return dlsym(library, name);
}
void closeLibrary(void *library) {
    dlclose(library);
}
#endif

template <typename Fn>
Fn entry(EntryPoint which) {
    return LibUSBLoadedFlag ? reinterpret_cast<Fn>(entryPoints[which]) : nullptr;
}

}  // namespace

void LoadDLL() {
    if (LibUSBLoadedFlag) return;
    void *library = openLibrary();
    if (!library) return;
    LibUSBLoadedFlag = true;
    DLLHandle = library;
    for (std::size_t i = 0; i < entryPointNames.size(); ++i) entryPoints[i] = lookUp(library, entryPointNames[i]);
    usb_init();
    usb_set_debug(0);
}

void UnloadDLL() {
    if (!LibUSBLoadedFlag) return;
    LibUSBLoadedFlag = false;
    entryPoints.fill(nullptr);
    if (DLLHandle) closeLibrary(DLLHandle);
    DLLHandle = nullptr;
}

bool LibUSBLoaded() {
    return LibUSBLoadedFlag;
}

bool LibUSBHasEntryPoint(const char *name) {
    for (std::size_t i = 0; i < entryPointNames.size(); ++i)
        if (std::strcmp(entryPointNames[i], name) == 0) return LibUSBLoadedFlag && entryPoints[i] != nullptr;
    return false;
}

std::string SimulatorLastError() {
    if (!LibUSBLoadedFlag || !DLLHandle) return {};
    using LastErrorFn = const char *(*)();
    auto fn = reinterpret_cast<LastErrorFn>(lookUp(DLLHandle, "vsim_last_error"));
    const char *text = fn ? fn() : nullptr;
    return text ? std::string(text) : std::string();
}

void usb_init() {
    if (auto fn = entry<UsbInitFn>(epInit)) fn();
}

void usb_set_debug(int level) {
    if (auto fn = entry<UsbSetDebugFn>(epSetDebug)) fn(level);
}

int usb_find_busses() {
    auto fn = entry<UsbIntFn>(epFindBusses);
    return fn ? fn() : usbErrorNotLoaded;
}

int usb_find_devices() {
    auto fn = entry<UsbIntFn>(epFindDevices);
    return fn ? fn() : usbErrorNotLoaded;
}

PUSBBus usb_get_busses() {
    auto fn = entry<UsbGetBussesFn>(epGetBusses);
    return fn ? fn() : nullptr;
}

PUSBDevHandle usb_open(PUSBDevice dev) {
    auto fn = entry<UsbOpenFn>(epOpen);
    return fn ? fn(dev) : nullptr;
}

int usb_close(PUSBDevHandle dev) {
    auto fn = entry<UsbCloseFn>(epClose);
    return fn ? fn(dev) : usbErrorNotLoaded;
}

int usb_control_msg(PUSBDevHandle dev, int requesttype, int request, int value, int index, char *bytes, int size,
                    int timeout) {
    auto fn = entry<UsbControlMsgFn>(epControlMsg);
    return fn ? fn(dev, requesttype, request, value, index, bytes, size, timeout) : usbErrorNotLoaded;
}

}  // namespace vantrel
