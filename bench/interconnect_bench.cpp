// SPDX-License-Identifier: GPL-3.0-or-later
// The interconnect test's arithmetic: the vectors for 10,000 nets (target: at most 10 ms), and the
// diagnosis of 1,000 nets of four receivers each, read back without faults and with a few.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "interconnect/diagnosis.h"

namespace {

using namespace vantrel;
using Responses = std::vector<std::vector<std::uint8_t>>;

constexpr int receiversPerNet = 4;  // the first the driver's read-back

std::vector<TestNet> boardOf(int netCount) {
    std::vector<TestNet> nets;
    for (int net = 0; net < netCount; ++net) {
        const int first = net * receiversPerNet;
        std::string name = "N";  // appended, not "N" + ...: GCC 12 sees an overlapping copy there
        name += std::to_string(net);
        nets.push_back({name, first, {first, first + 1, first + 2, first + 3}});
    }
    return nets;
}

Responses readBack(const std::vector<TestNet> &nets, const VectorPlan &plan) {
    Responses responses(static_cast<std::size_t>(plan.vectorCount()),
                        std::vector<std::uint8_t>(nets.size() * receiversPerNet));
    for (int v = 0; v < plan.vectorCount(); ++v)
        for (int net = 0; net < static_cast<int>(nets.size()); ++net)
            for (int pin : nets[static_cast<std::size_t>(net)].receivers)
                responses[static_cast<std::size_t>(v)][static_cast<std::size_t>(pin)] = plan.level(v, net) ? 1 : 0;
    return responses;
}

// Nets 10 and 20 bridged low-wins, net 30 held low, one receiver of net 40 open and floating high.
Responses withFaults(const std::vector<TestNet> &nets, const VectorPlan &plan) {
    Responses responses = readBack(nets, plan);
    for (int v = 0; v < plan.vectorCount(); ++v) {
        auto &levels = responses[static_cast<std::size_t>(v)];
        const std::uint8_t bridged = plan.level(v, 10) && plan.level(v, 20) ? 1 : 0;
        for (int net : {10, 20})
            for (int pin : nets[static_cast<std::size_t>(net)].receivers)
                levels[static_cast<std::size_t>(pin)] = bridged;
        for (int pin : nets[30].receivers) levels[static_cast<std::size_t>(pin)] = 0;
        levels[static_cast<std::size_t>(nets[40].receivers[2])] = 1;
    }
    return responses;
}

void BM_PlanVectors10000(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(planVectors(10000));
}
BENCHMARK(BM_PlanVectors10000)->Unit(benchmark::kMicrosecond);

void BM_Diagnose1000FaultFree(benchmark::State &state) {
    const auto nets = boardOf(1000);
    const VectorPlan plan = planVectors(nets.size());
    const Responses responses = readBack(nets, plan);
    for (auto _ : state) benchmark::DoNotOptimize(diagnose(nets, plan, responses));
}
BENCHMARK(BM_Diagnose1000FaultFree)->Unit(benchmark::kMicrosecond);

void BM_Diagnose1000FewFaults(benchmark::State &state) {
    const auto nets = boardOf(1000);
    const VectorPlan plan = planVectors(nets.size());
    const Responses responses = withFaults(nets, plan);
    if (diagnose(nets, plan, responses).size() != 3) state.SkipWithError("the faults placed were not all found");
    for (auto _ : state) benchmark::DoNotOptimize(diagnose(nets, plan, responses));
}
BENCHMARK(BM_Diagnose1000FewFaults)->Unit(benchmark::kMicrosecond);

}  // namespace
