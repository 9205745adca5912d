// SPDX-License-Identifier: GPL-3.0-or-later
// What the receivers of an interconnect test read back, explained as faults of the nets: opens, nets
// held at a rail, and nets bridged to each other. Where the same readings fit other faults too, each
// fault lists them, so that a report can say which faults cannot be told apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interconnect/vector_plan.h"

namespace vantrel {

// A net the test drives: one pin drives it, the others read it. Pins are indices into the caller's pin
// table; a net's index is its index in the plan.
struct TestNet {
    std::string name;
    int driver = -1;
    std::vector<int> receivers;  // may include the driver's own read-back
};

enum class FaultKind : std::uint8_t {
    Open,    // receivers cut off from the net's driver
    Short,   // nets bridged to each other
    Stuck0,  // a net held low
    Stuck1,  // a net held high
};

// How bridged nets combine: low wins (And) or high wins (Or); None where the readings follow no rule.
enum class Wired : std::uint8_t { None, And, Or };

// One fault as a cause, without the readings it explains.
struct FaultCause {
    FaultKind kind = FaultKind::Open;
    std::vector<int> nets;  // ascending
    Wired wired = Wired::None;
    bool atDriver = false;  // an open: the driver's own pin is off the net

    bool operator==(const FaultCause &) const = default;
};

struct Fault {
    FaultKind kind = FaultKind::Open;
    std::vector<int> nets;  // ascending; a short names every net bridged
    std::vector<int> pins;  // every receiver that read wrong, ascending
    Wired wired = Wired::None;
    bool atDriver = false;  // an open: the driver's own pin is off the net (no receiver but its read-back follows)
    // Other causes the same readings fit; each entry is one cause or several faults together.
    std::vector<std::vector<FaultCause>> alternatives;

    FaultCause cause() const { return {kind, nets, wired, atDriver}; }
};

// responses[v][pin]: the level read at `pin` after vector v, nonzero for high; only receivers are
// looked at. The faults come in the order of their first net, every wrong reading in one of them; a
// fault-free board gives none. Nets without a driver or without receivers are passed over, except as
// the hidden partner of a short. Throws std::invalid_argument when the plan has fewer nets, the
// responses have another number of vectors, or a vector has no level for a receiver.
std::vector<Fault> diagnose(const std::vector<TestNet> &nets, const VectorPlan &plan,
                            const std::vector<std::vector<std::uint8_t>> &responses);

}  // namespace vantrel
