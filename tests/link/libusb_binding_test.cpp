// The run-time binding: missing library, missing entry points, a partial library, loading once.
#include "link/libusb_binding.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace vantrel;

class LibUsbBinding : public ::testing::Test {
protected:
    void TearDown() override {
        UnloadDLL();
        unsetenv(libusbOverrideVariable);
    }
    static void loadFrom(const std::string &file) {
        setenv(libusbOverrideVariable, file.c_str(), 1);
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
    void *stub = dlopen(VANTREL_STUB_LIBUSB, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(stub, nullptr);
    auto initCalls = reinterpret_cast<int (*)()>(dlsym(stub, "stub_init_calls"));
    auto debugLevel = reinterpret_cast<int (*)()>(dlsym(stub, "stub_debug_level"));
    ASSERT_TRUE(initCalls && debugLevel);
    const int before = initCalls();

    loadFrom(VANTREL_STUB_LIBUSB);
    loadFrom(VANTREL_STUB_LIBUSB);
    EXPECT_TRUE(LibUSBLoaded());
    EXPECT_EQ(initCalls(), before + 1);
    EXPECT_EQ(debugLevel(), 0);

    // After unloading, the wrappers no longer reach the library.
    UnloadDLL();
    EXPECT_FALSE(LibUSBLoaded());
    usb_init();
    EXPECT_EQ(initCalls(), before + 1);
    EXPECT_EQ(usb_find_busses(), usbErrorNotLoaded);
    dlclose(stub);
}

}  // namespace
