// SPDX-License-Identifier: GPL-3.0-or-later
// The operating-system name: rows of the Windows version table and the Linux kernel name.
#include "os_version.h"

#include <gtest/gtest.h>

#include "system_benchmark.h"

#ifndef _WIN32
#include <sys/utsname.h>
#endif

namespace vantrel {
namespace {

struct OSCase {
    TOSVersionRecord version;
    bool is64;
    const char *expected;
};

TEST(OSVersionText, TableRowsWordSizeAndServicePack) {
    const OSCase cases[] = {
        {{2, 5, 1, "Service Pack 3"}, false, "Windows XP 32bit Service Pack 3"},
        {{2, 6, 1, ""}, true, "Windows 7 64bit"},
        {{2, 6, 2, ""}, false, "Unknown OS 32bit"},
        {{2, 6, 0, ""}, true, "Windows Vista 64bit"},
        {{2, 6, 0, "Service Pack 2"}, false, "Windows Vista 32bit Service Pack 2"},
        {{1, 4, 0, ""}, false, "Windows 95 32bit"},
        {{1, 4, 10, " A "}, false, "Windows 98 32bit  A "},
        {{1, 4, 90, ""}, false, "Windows Me 32bit"},
        {{2, 3, 51, ""}, false, "Windows NT 3.51 32bit"},
        {{2, 4, 0, "Service Pack 6"}, false, "Windows NT 4 32bit Service Pack 6"},
        {{2, 5, 0, ""}, false, "Windows 2000 32bit"},
        {{2, 5, 2, ""}, true, "Windows .NET Server 64bit"},
        // The platform kind belongs to the row: NT 4.0 is not Windows 95, 5.1 on the consumer line is unknown.
        {{1, 5, 1, ""}, false, "Unknown OS 32bit"},
        {{0, 4, 0, ""}, false, "Unknown OS 32bit"},
        {{2, 10, 0, "Service Pack 1"}, true, "Unknown OS 64bit Service Pack 1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OSVersionText(c.version, c.is64), c.expected)
            << c.version.PlatformId << " " << c.version.MajorVersion << "." << c.version.MinorVersion;
}

#ifndef _WIN32
TEST(GetOSVersion, KernelNameReleaseAndWordSize) {
    utsname name{};
    ASSERT_EQ(uname(&name), 0);
    const std::string wordSize = sizeof(void *) == 8 ? " 64bit" : "";
    const std::string text = GetOSVersion();
    EXPECT_EQ(text.rfind(std::string("Linux ") + name.release + " ", 0), 0u) << text;
    EXPECT_TRUE(text.ends_with(" 64bit") || text.ends_with(" 32bit")) << text;
    if (!wordSize.empty()) {
        EXPECT_TRUE(text.ends_with(wordSize)) << text;
    }
}
#endif

}  // namespace
}  // namespace vantrel
