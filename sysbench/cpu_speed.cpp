// SPDX-License-Identifier: GPL-3.0-or-later
// CalcCPUSpeed and GetMemorySize: the quick queries the info dialog makes when it is created.
#include "platform.h"
#include "system_benchmark.h"

namespace vantrel {

namespace {
constexpr unsigned DelayTime = 500;  // ms between the two counter readings
}

double CalcCPUSpeed() {
    try {
        // The raised priority only serves to wake the sleeping thread on time; the guard
        // restores it however the measurement ends.
        platform::RaisedPriority raised;
        platform::SleepMs(10);
        const auto start = platform::ReadCycleCounter();
        if (!start) return -1;
        platform::SleepMs(DelayTime);
        const auto stop = platform::ReadCycleCounter();
        if (!stop) return -1;
        // The whole 64-bit difference: its low 32 bits alone would wrap above 8.59 GHz.
        return static_cast<double>(*stop - *start) / (1000.0 * DelayTime);
    } catch (...) {
        return -1;
    }
}

std::int64_t GetMemorySize() {
    return platform::PhysicalMemorySize();
}

}  // namespace vantrel
