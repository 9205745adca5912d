// SPDX-License-Identifier: GPL-3.0-or-later
// The benchmark suite behind one interface, so the info dialog can be run against a stand-in.
#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

class BenchmarkSuite {
public:
    virtual ~BenchmarkSuite() = default;
    virtual std::string GetOSVersion() = 0;
    virtual double CalcCPUSpeed() = 0;
    virtual std::int64_t GetMemorySize() = 0;
    virtual double GetMemoryTransferRate(std::int32_t MBToTest) = 0;
    virtual void GetHarddiskTransferRates(std::int32_t MBToTest, double &ReadRate, double &WriteRate) = 0;
    virtual double GetWhetstone(std::int32_t NLoops) = 0;
    virtual std::int64_t GetDrystone(std::int32_t NLoops) = 0;
};

// The suite that measures this machine.
class SystemBenchmarkSuite : public BenchmarkSuite {
public:
    std::string GetOSVersion() override;
    double CalcCPUSpeed() override;
    std::int64_t GetMemorySize() override;
    double GetMemoryTransferRate(std::int32_t MBToTest) override;
    void GetHarddiskTransferRates(std::int32_t MBToTest, double &ReadRate, double &WriteRate) override;
    double GetWhetstone(std::int32_t NLoops) override;
    std::int64_t GetDrystone(std::int32_t NLoops) override;
};

}  // namespace vantrel
