// SPDX-License-Identifier: GPL-3.0-or-later
// Test fixture: the binding loads the simulated adapter library, whose world each test describes.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "link/adapter_scan.h"
#include "link/libusb_binding.h"
#include "test_env.h"
#include "vantrel_usbsim.h"

namespace vantrel::test {

// The binding loads the simulated adapter library, whose world starts empty.
inline void loadSimulatorLibrary() {
    setEnv(libusbOverrideVariable, VANTREL_USBSIM_LIB);
    LoadDLL();
    ASSERT_TRUE(LibUSBLoaded());
    vsim_reset();
}

inline void unloadSimulatorLibrary() {
    UnloadDLL();
    vsim_reset();
    unsetEnv(libusbOverrideVariable);
}

}  // namespace vantrel::test

class SimTest : public ::testing::Test {
protected:
    void SetUp() override { vantrel::test::loadSimulatorLibrary(); }
    void TearDown() override { vantrel::test::unloadSimulatorLibrary(); }

    // Replaces the world by scenario text; paths relative to baseDir.
    static void loadScenario(const std::string &text, const std::string &baseDir = ".") {
        ASSERT_EQ(vsim_load_scenario_text(text.c_str(), baseDir.c_str()), 0) << vsim_last_error();
    }
    // One adapter whose chain holds `count` chips with consecutive IDCODEs from firstIdcode.
    static int addChain(int count, unsigned firstIdcode = 0x10000001) {
        std::string chain;
        for (int i = 0; i < count; ++i)
            chain += "chip c" + std::to_string(i) + " idcode=" + hex(idcodeOf(i, firstIdcode)) +
                     " irlen=" + std::to_string(4 + i % 3) + "\n";
        const int adapter = vsim_add_adapter(VSIM_FIRMWARE_JTAG, chain.c_str());
        EXPECT_GE(adapter, 0) << vsim_last_error();
        return adapter;
    }
    // IDCODE of chip i of addChain: consecutive part numbers.
    static unsigned idcodeOf(int i, unsigned firstIdcode = 0x10000001) {
        return firstIdcode + 0x1000u * static_cast<unsigned>(i);
    }
    static std::string hex(unsigned value) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%08X", value);
        return buf;
    }
    static vantrel::PUSBDevice onlyAdapter() {
        const auto adapters = vantrel::ScanAdapters();
        EXPECT_EQ(adapters.size(), 1u);
        return adapters.empty() ? nullptr : adapters.front();
    }
    static std::vector<vsim_request> requestLog() {
        std::vector<vsim_request> log(static_cast<size_t>(vsim_log_count()));
        for (size_t i = 0; i < log.size(); ++i) vsim_log_get(static_cast<int>(i), &log[i]);
        return log;
    }
    static int countRequests(int code) {
        int n = 0;
        for (const auto &r : requestLog()) n += r.request == code;
        return n;
    }
    // An empty data folder of the test's own: every device stays unidentified.
    static std::filesystem::path emptyDataDir() {
        const auto dir = std::filesystem::path(::testing::TempDir()) / "vantrel_usb_empty_data";
        std::filesystem::create_directories(dir);
        return dir;
    }
};
