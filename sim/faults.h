// SPDX-License-Identifier: GPL-3.0-or-later
// Injected faults shared by every simulated probe: rules that hit matching requests, and faults
// that strike after a number of requests.
#pragma once

#include <vector>

namespace vantrel::sim {

class JtagChain;

enum class FaultKind { Error, Short, Readback };

struct FaultRule {
    FaultKind kind;
    int request;  // -1: any
    int value;    // -1: any
    int skip;
    int count;  // -1: unlimited
    int param;  // error code, missing bytes or reported state
};

class FaultList {
public:
    void add(const FaultRule &rule) { rules_.push_back(rule); }
    void clear() { rules_.clear(); }
    // The first rule of that kind that matches, counted as used; null when none does.
    const FaultRule *hit(FaultKind kind, int request, int value);

private:
    std::vector<FaultRule> rules_;
};

// Faults that strike once a number of requests has been answered (-1: not armed).
struct CountdownFaults {
    int unplugAfter = -1;
    int tdoStuckAfter = -1;  // then TDO sticks at tdoStuckLevel
    int tdoStuckLevel = 1;

    // One more request answered: sticks TDO when its count runs out; true when the device
    // unplugs itself now.
    bool step(JtagChain *chain);
    void clear() { *this = CountdownFaults{}; }
};

}  // namespace vantrel::sim
