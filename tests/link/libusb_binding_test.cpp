// SPDX-License-Identifier: GPL-3.0-or-later
// The run-time binding: missing library, missing entry points, a partial library, loading once.
#include "link/libusb_binding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "test_env.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

using namespace vantrel;

// The stub opened a second time, beside the binding, to read its counters.
class StubHandle {
public:
#ifdef _WIN32
    StubHandle() : FLibrary(LoadLibraryA(VANTREL_STUB_LIBUSB)) {}
    ~StubHandle() {
        if (FLibrary) FreeLibrary(FLibrary);
    }
    int call(const char *name) const {
        auto fn = reinterpret_cast<int (*)()>(reinterpret_cast<void *>(GetProcAddress(FLibrary, name)));
        return fn ? fn() : -1000;
    }
    bool loaded() const {
        return FLibrary != nullptr;
    }

private:
    HMODULE FLibrary;
#else
    StubHandle() : FLibrary(dlopen(VANTREL_STUB_LIBUSB, RTLD_NOW | RTLD_LOCAL)) {}
    ~StubHandle() {
        if (FLibrary) dlclose(FLibrary);
    }
    int call(const char *name) const {
        auto fn = reinterpret_cast<int (*)()>(dlsym(FLibrary, name));
        return fn ? fn() : -1000;
    }
    bool loaded() const {
        return FLibrary != nullptr;
    }

private:
    void *FLibrary;
#endif
    StubHandle(const StubHandle &) = delete;
    StubHandle &operator=(const StubHandle &) = delete;
};

class LibUsbBinding : public ::testing::Test {
protected:
    void TearDown() override {
        UnloadDLL();
        test::unsetEnv(libusbOverrideVariable);
    }
    static void loadFrom(const std::string &file) {
        test::setEnv(libusbOverrideVariable, file);
        LoadDLL();
    }
    // Every wrapper answers with its failure value and calls nothing.
    static void expectFailureValues() {
        usb_init();
        usb_set_debug(0);
        EXPECT_EQ(usb_find_busses(), usbErrorNotLoaded);
        EXPECT_EQ(usb_find_devices(), usbErrorNotLoaded);
        EXPECT_EQ(usb_get_busses(), nullptr);
        TUSBDevice device{};
        EXPECT_EQ(usb_open(&device), nullptr);
        EXPECT_EQ(usb_close(reinterpret_cast<PUSBDevHandle>(&device)), usbErrorNotLoaded);
        char byte = 0;
        EXPECT_EQ(usb_control_msg(nullptr, 0xC0, 254, 0, 0, &byte, 1, 5000), usbErrorNotLoaded);
    }
};

TEST_F(LibUsbBinding, NeverLoadedGivesFailureValues) {
    ASSERT_FALSE(LibUSBLoaded());
    expectFailureValues();
}

TEST_F(LibUsbBinding, UnloadableFilesLeaveTheBindingUnloaded) {
    const auto dir = std::filesystem::path(::testing::TempDir());
    const auto notALibrary = dir / "not_a_library.so";
    std::ofstream(notALibrary) << "plain text, no ELF header\n";
    for (const auto &file : {(dir / "no_such_libusb.so").string(), notALibrary.string()}) {
        SCOPED_TRACE(file);
        loadFrom(file);
        EXPECT_FALSE(LibUSBLoaded());
        EXPECT_FALSE(LibUSBHasEntryPoint("usb_init"));
        expectFailureValues();
    }
}

TEST_F(LibUsbBinding, PartialLibraryBindsWhatItHasAndFailsTheRest) {
    loadFrom(VANTREL_STUB_LIBUSB);
    ASSERT_TRUE(LibUSBLoaded());
    EXPECT_TRUE(LibUSBHasEntryPoint("usb_init"));
    EXPECT_TRUE(LibUSBHasEntryPoint("usb_find_busses"));
    EXPECT_FALSE(LibUSBHasEntryPoint("usb_get_version"));
    EXPECT_FALSE(LibUSBHasEntryPoint("usb_control_msg"));
    EXPECT_FALSE(LibUSBHasEntryPoint("not_a_bound_name"));
    EXPECT_EQ(usb_find_busses(), 7);  // passed through unchanged
    EXPECT_EQ(usb_find_devices(), usbErrorNotLoaded);
    EXPECT_EQ(usb_get_busses(), nullptr);
    TUSBDevice device{};
    EXPECT_EQ(usb_open(&device), nullptr);
    EXPECT_EQ(usb_close(nullptr), usbErrorNotLoaded);
    EXPECT_EQ(usb_control_msg(nullptr, 0xC0, 4, 0, 0, nullptr, 0, 5000), usbErrorNotLoaded);
}

TEST_F(LibUsbBinding, LoadsOnceAndInitialisesOnLoad) {
    const StubHandle stub;
    ASSERT_TRUE(stub.loaded());
    const int before = stub.call("stub_init_calls");
    ASSERT_GE(before, 0);

    loadFrom(VANTREL_STUB_LIBUSB);
    loadFrom(VANTREL_STUB_LIBUSB);
    EXPECT_TRUE(LibUSBLoaded());
    EXPECT_EQ(stub.call("stub_init_calls"), before + 1);
    EXPECT_EQ(stub.call("stub_debug_level"), 0);

    // After unloading, the wrappers no longer reach the library.
    UnloadDLL();
    EXPECT_FALSE(LibUSBLoaded());
    usb_init();
    EXPECT_EQ(stub.call("stub_init_calls"), before + 1);
    EXPECT_EQ(usb_find_busses(), usbErrorNotLoaded);
}

#ifdef _WIN32
// A library named relative to the current folder is never loaded, not even when it lies there.
TEST_F(LibUsbBinding, RelativeOverrideLoadsNothingOnWindows) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "vantrel_relative_override";
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(VANTREL_STUB_LIBUSB, dir / "stub_libusb.dll",
                               std::filesystem::copy_options::overwrite_existing);
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    for (const char *name : {"stub_libusb.dll", ".\\stub_libusb.dll"}) {
        SCOPED_TRACE(name);
        loadFrom(name);
        EXPECT_FALSE(LibUSBLoaded());
    }
    std::filesystem::current_path(before);
    loadFrom((dir / "stub_libusb.dll").string());
    EXPECT_TRUE(LibUSBLoaded()) << "the same file by its absolute path";
}
#endif

}  // namespace
