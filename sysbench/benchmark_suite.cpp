// SPDX-License-Identifier: GPL-3.0-or-later
// SystemBenchmarkSuite: the interface over the free functions of the suite.
#include "benchmark_suite.h"

#include "system_benchmark.h"

namespace vantrel {

std::string SystemBenchmarkSuite::GetOSVersion() {
    return vantrel::GetOSVersion();
}
double SystemBenchmarkSuite::CalcCPUSpeed() {
    return vantrel::CalcCPUSpeed();
}
std::int64_t SystemBenchmarkSuite::GetMemorySize() {
    return vantrel::GetMemorySize();
}
double SystemBenchmarkSuite::GetMemoryTransferRate(std::int32_t MBToTest) {
    return vantrel::GetMemoryTransferRate(MBToTest);
}
void SystemBenchmarkSuite::GetHarddiskTransferRates(std::int32_t MBToTest, double &ReadRate, double &WriteRate) {
    vantrel::GetHarddiskTransferRates(MBToTest, ReadRate, WriteRate);
}
double SystemBenchmarkSuite::GetWhetstone(std::int32_t NLoops) {
    return vantrel::GetWhetstone(NLoops);
}
std::int64_t SystemBenchmarkSuite::GetDrystone(std::int32_t NLoops) {
    return vantrel::GetDrystone(NLoops);
}

}  // namespace vantrel
