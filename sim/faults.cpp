// SPDX-License-Identifier: GPL-3.0-or-later
// Matching requests against fault rules and counting down the delayed faults.
#include "faults.h"

#include "jtag_chain.h"

namespace vantrel::sim {

const FaultRule *FaultList::hit(FaultKind kind, int request, int value) {
    for (FaultRule &rule : rules_) {
        if (rule.kind != kind || (rule.request >= 0 && rule.request != request) ||
            (rule.value >= 0 && rule.value != value) || rule.count == 0)
            continue;
        if (rule.skip > 0) {
            --rule.skip;
            continue;
        }
        if (rule.count > 0) --rule.count;
        return &rule;
    }
    return nullptr;
}

bool CountdownFaults::step(JtagChain *chain) {
    if (tdoStuckAfter > 0 && --tdoStuckAfter == 0) {
        if (chain) chain->tdoStuck = tdoStuckLevel;
        tdoStuckAfter = -1;
    }
    if (unplugAfter > 0 && --unplugAfter == 0) {
        unplugAfter = -1;
        return true;
    }
    return false;
}

}  // namespace vantrel::sim
