// SPDX-License-Identifier: GPL-3.0-or-later
// Readings that are neither a net's own response nor a rail, explained as bridges between nets.
#pragma once

#include <cstdint>
#include <vector>

#include "interconnect/diagnosis.h"

namespace vantrel {

// A receiver that read something other than its net's response and other than a constant level.
struct OddReading {
    std::uint64_t word = 0;  // bit v: the level read after vector v
    int net = -1;
    int pin = -1;
};

// The nets a short could take in without a receiver showing it: a driver and no receiver that follows.
struct ShortContext {
    const std::vector<TestNet> &nets;
    const VectorPlan &plan;
    const std::vector<bool> &followed;  // per net: some receiver read the net's own response
};

// One fault per distinct reading: the nets whose receivers read it, bridged as the reading's wired
// AND or OR shows, with the pins that read it.
std::vector<Fault> explainOddReadings(std::vector<OddReading> readings, const ShortContext &context);

}  // namespace vantrel
