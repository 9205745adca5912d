// SPDX-License-Identifier: GPL-3.0-or-later
// GetOSVersion: the Windows version table, and "Linux <release>" with the word size on Linux.
#include "os_version.h"

#include <array>

#include "platform.h"
#include "system_benchmark.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vantrel {

namespace {
// Shown when the version record matches no known Windows release.
constexpr const char *strUnknownOS = "Unknown OS";
}  // namespace

namespace {

struct VersionRow {
    std::uint32_t platformId, major, minor;
    const char *text;
};

constexpr std::array<VersionRow, 10> versionTable{{
    {1, 4, 0, "Windows 95"},
    {1, 4, 10, "Windows 98"},
    {1, 4, 90, "Windows Me"},
    {2, 3, 51, "Windows NT 3.51"},
    {2, 4, 0, "Windows NT 4"},
    {2, 5, 0, "Windows 2000"},
    {2, 5, 1, "Windows XP"},
    {2, 5, 2, "Windows .NET Server"},
    {2, 6, 0, "Windows Vista"},
    {2, 6, 1, "Windows 7"},
}};

std::string withWordSize(std::string name, bool is64, const std::string &servicePack) {
    name += is64 ? " 64bit" : " 32bit";
    if (!servicePack.empty()) name += " " + servicePack;
    return name;
}

}  // namespace

std::string OSVersionText(const TOSVersionRecord &version, bool IsWindows64) {
    std::string name = strUnknownOS;
    for (const auto &row : versionTable) {
        if (row.platformId == version.PlatformId && row.major == version.MajorVersion &&
            row.minor == version.MinorVersion) {
            name = row.text;
            break;
        }
    }
    return withWordSize(name, IsWindows64, version.ServicePack);
}

#if defined(_WIN32)
std::string GetOSVersion() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    TOSVersionRecord version;
    if (GetVersionExA(&info)) {
        version.PlatformId = info.dwPlatformId;
        version.MajorVersion = info.dwMajorVersion;
        version.MinorVersion = info.dwMinorVersion;
        version.ServicePack = info.szCSDVersion;
    }
    return OSVersionText(version, platform::Is64BitSystem());
}
#else
std::string GetOSVersion() {
    std::string name = platform::KernelName();
    if (name.empty()) name = strUnknownOS;
    return withWordSize(name, platform::Is64BitSystem(), {});
}
#endif

}  // namespace vantrel
