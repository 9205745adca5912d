// SPDX-License-Identifier: GPL-3.0-or-later
// Memory size, the memory fill's pass counts and rate sign, and the clock-rate measurement.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "system_benchmark.h"
#include "text/utils.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#include <sys/resource.h>
#endif

namespace vantrel {
namespace {

TEST(FillTestMemory, PassCountsFollowTheTruncatingHalf) {
    const struct {
        std::int32_t mb;
        std::int64_t passes;
    } cases[] = {
        {-3, 0},   {-2, 0},            // N = -1023: the loop does not run
        {-1, 1},   {0, 1},    {1, 1},  // N = 0: one pass
        {2, 1024}, {3, 1024}, {4, 2047},
    };
    for (const auto &c : cases) EXPECT_EQ(FillTestMemory(c.mb), c.passes) << "MBToTest " << c.mb;
}

TEST(GetMemoryTransferRate, SignFollowsTheAmount) {
    EXPECT_EQ(GetMemoryTransferRate(0), 0.0);
    EXPECT_LT(GetMemoryTransferRate(-1), 0.0);
    EXPECT_LT(GetMemoryTransferRate(-2), 0.0);
    EXPECT_GT(GetMemoryTransferRate(2), 0.0);
}

#ifdef __linux__
// The kernel's own count of usable memory, read independently of the code under test.
std::int64_t memTotalFromProc() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        std::istringstream fields(line);
        std::string key;
        std::int64_t kib = 0;
        if (fields >> key >> kib && key == "MemTotal:") return kib * 1024;
    }
    return -1;
}

TEST(GetMemorySize, MatchesTheKernelCountAlsoAbove2GiB) {
    const std::int64_t expected = memTotalFromProc();
    ASSERT_GT(expected, 0);
    // The two sources round to a page and to a KiB.
    EXPECT_NEAR(static_cast<double>(GetMemorySize()), static_cast<double>(expected), 4096.0);
}
#endif

TEST(SizeToText, MemorySizesBeyond32Bits) {
    EXPECT_EQ(SizeToText(std::int64_t{3} << 30, '.'), "3.00 Gb");
    EXPECT_EQ(SizeToText((std::int64_t{64} << 30) + (std::int64_t{1} << 29), ','), "64,50 Gb");
}

#if defined(__x86_64__) || defined(__i386__)
// The process's and the thread's scheduling settings, as the measurement raises them.
struct Priorities {
    static Priorities now() {
#ifdef _WIN32
        return {static_cast<int>(GetPriorityClass(GetCurrentProcess())), GetThreadPriority(GetCurrentThread())};
#else
        errno = 0;
        return {getpriority(PRIO_PROCESS, 0), sched_getscheduler(0)};
#endif
    }
    int process, thread;
};

TEST(CalcCPUSpeed, MeasuresAClockAndRestoresThePriorities) {
    const Priorities before = Priorities::now();
    const double mhz = CalcCPUSpeed();
    EXPECT_GT(mhz, 100.0);
    EXPECT_LT(mhz, 20000.0);
    const Priorities after = Priorities::now();
    EXPECT_EQ(after.process, before.process);
    EXPECT_EQ(after.thread, before.thread);
}
#endif

}  // namespace
}  // namespace vantrel
