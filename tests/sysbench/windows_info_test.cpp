// SPDX-License-Identifier: GPL-3.0-or-later
// The info figures on Windows (operating system, memory, clock) against the system's own answers,
// read another way: the registry, and under Wine the host's memory count.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "os_version.h"
#include "system_benchmark.h"

namespace vantrel {
namespace {

std::string registryText(HKEY root, const char *key, const char *value) {
    char buffer[256] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueA(root, key, value, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS) return {};
    return buffer;
}

DWORD registryNumber(HKEY root, const char *key, const char *value) {
    DWORD number = 0;
    DWORD size = sizeof number;
    if (RegGetValueA(root, key, value, RRF_RT_REG_DWORD, nullptr, &number, &size) != ERROR_SUCCESS) return 0;
    return number;
}

bool underWine() {
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

constexpr const char *currentVersionKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

TEST(WindowsInfo, OSNameIsTheVersionTheRegistryNames) {
    // "6.1" and "Service Pack 1" for Windows 7 SP1, the version Wine presents by default.
    const std::string version = registryText(HKEY_LOCAL_MACHINE, currentVersionKey, "CurrentVersion");
    ASSERT_FALSE(version.empty());
    TOSVersionRecord record;
    record.PlatformId = VER_PLATFORM_WIN32_NT;
    char dot = 0;
    std::istringstream(version) >> record.MajorVersion >> dot >> record.MinorVersion;
    record.ServicePack = registryText(HKEY_LOCAL_MACHINE, currentVersionKey, "CSDVersion");
    const std::string name = GetOSVersion();
    EXPECT_EQ(name, OSVersionText(record, true)) << "registry: " << version << " " << record.ServicePack;
    if (version == "6.1") {
        EXPECT_EQ(name.rfind("Windows 7 64bit", 0), 0u) << name;
    }
}

TEST(WindowsInfo, MemorySizeIsTheHostsCountUnderWine) {
    if (!underWine()) GTEST_SKIP() << "the host's count is only readable under Wine";
    // Wine shows the host's files on drive Z:.
    std::ifstream meminfo("Z:/proc/meminfo");
    std::int64_t expected = -1;
    for (std::string line; std::getline(meminfo, line);) {
        std::istringstream fields(line);
        std::string key;
        std::int64_t kib = 0;
        if (fields >> key >> kib && key == "MemTotal:") expected = kib * 1024;
    }
    ASSERT_GT(expected, 0);
    EXPECT_NEAR(static_cast<double>(GetMemorySize()), static_cast<double>(expected), 1 << 20);
}

TEST(WindowsInfo, ClockIsNearTheRateTheRegistryGives) {
    const DWORD mhz = registryNumber(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz");
    ASSERT_GT(mhz, 0u);
    // The measured rate of the cycle counter and the nominal rate differ by turbo and power saving.
    const double measured = CalcCPUSpeed();
    EXPECT_GT(measured, 0.5 * mhz) << "registry " << mhz << " MHz";
    EXPECT_LT(measured, 2.0 * mhz) << "registry " << mhz << " MHz";
}

}  // namespace
}  // namespace vantrel
