// SPDX-License-Identifier: GPL-3.0-or-later
#include "interconnect/short_groups.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

namespace vantrel {

namespace {

// Beyond this many nets in one bridge, its splits into two bridges are not looked for (2^15 subsets).
constexpr std::size_t maxSplitNets = 16;

std::uint64_t wiredOf(const VectorPlan &plan, const std::vector<int> &nets, Wired wired) {
    std::uint64_t word = wired == Wired::And ? ~std::uint64_t{0} : 0;
    for (int net : nets) word = wired == Wired::And ? word & plan.response(net) : word | plan.response(net);
    return word;
}

// How `nets` combine into `word`, or None.
Wired wiredFit(const VectorPlan &plan, const std::vector<int> &nets, std::uint64_t word) {
    if (nets.size() < 2) return Wired::None;
    if (wiredOf(plan, nets, Wired::And) == word) return Wired::And;
    if (wiredOf(plan, nets, Wired::Or) == word) return Wired::Or;
    return Wired::None;
}

// The rule a reading cannot contradict: low wins where it is below every net's response, high wins
// where it is above.
Wired closestWired(const VectorPlan &plan, const std::vector<int> &nets, std::uint64_t word) {
    const bool below = std::ranges::all_of(nets, [&](int net) { return (plan.response(net) & word) == word; });
    const bool above = std::ranges::all_of(nets, [&](int net) { return (plan.response(net) | word) == word; });
    if (below && !above) return Wired::And;
    if (above && !below) return Wired::Or;
    return Wired::None;
}

std::vector<int> with(std::vector<int> nets, int net) {
    nets.insert(std::ranges::upper_bound(nets, net), net);
    return nets;
}

// Two bridges among `nets` that each read `word` on their own, read the same as one bridge of all.
void addSplits(const VectorPlan &plan, Fault &fault, std::uint64_t word) {
    const std::vector<int> &nets = fault.nets;
    if (nets.size() < 4 || nets.size() > maxSplitNets) return;
    const std::size_t rest = nets.size() - 1;
    // The first net stays in the first part, so each split is met once.
    for (std::uint32_t mask = 1; mask + 1 < (std::uint32_t{1} << rest); ++mask) {
        std::vector<int> first{nets[0]}, second;
        for (std::size_t i = 0; i < rest; ++i) ((mask >> i) & 1U ? first : second).push_back(nets[i + 1]);
        if (first.size() < 2 || second.size() < 2) continue;
        if (wiredOf(plan, first, fault.wired) != word || wiredOf(plan, second, fault.wired) != word) continue;
        fault.alternatives.push_back(
            {{FaultKind::Short, first, fault.wired, false}, {FaultKind::Short, second, fault.wired, false}});
    }
}

// A net bridged to the readers, itself unseen (no receivers, or none that follow): each one that
// completes the reading, else all that could, together.
bool addHiddenPartners(const ShortContext &context, Fault &fault, std::uint64_t word) {
    std::vector<int> candidates;
    for (int net = 0; net < static_cast<int>(context.nets.size()); ++net) {
        if (context.nets[static_cast<std::size_t>(net)].driver < 0 || context.followed[static_cast<std::size_t>(net)] ||
            std::ranges::binary_search(fault.nets, net))
            continue;
        candidates.push_back(net);
    }
    for (Wired wired : {Wired::And, Wired::Or}) {
        std::vector<std::vector<int>> fits;
        for (int net : candidates)
            if (wiredOf(context.plan, with(fault.nets, net), wired) == word) fits.push_back(with(fault.nets, net));
        if (fits.empty()) {
            std::vector<int> all = fault.nets;
            const std::uint64_t rule = wired == Wired::And ? word : ~word;
            for (int net : candidates) {
                const std::uint64_t response = context.plan.response(net);
                if (((wired == Wired::And ? response : ~response) & rule) == rule) all = with(all, net);
            }
            if (all.size() > fault.nets.size() && wiredOf(context.plan, all, wired) == word) fits.push_back(all);
        }
        if (fits.empty()) continue;
        fault.nets = fits.front();
        fault.wired = wired;
        for (std::size_t i = 1; i < fits.size(); ++i)
            fault.alternatives.push_back({{FaultKind::Short, fits[i], wired, false}});
        return true;
    }
    return false;
}

Fault explainGroup(const ShortContext &context, const std::unordered_map<std::uint64_t, int> &netOfResponse,
                   std::vector<int> nets, std::vector<int> pins, std::uint64_t word) {
    Fault fault;
    fault.kind = FaultKind::Short;
    fault.nets = std::move(nets);
    fault.pins = std::move(pins);
    fault.wired = wiredFit(context.plan, fault.nets, word);
    if (fault.wired != Wired::None) {
        addSplits(context.plan, fault, word);
        return fault;
    }
    // The readers follow another net altogether: bridged to it, that net winning.
    if (const auto found = netOfResponse.find(word); found != netOfResponse.end()) {
        fault.nets = with(fault.nets, found->second);
        return fault;
    }
    if (addHiddenPartners(context, fault, word)) return fault;
    fault.wired = closestWired(context.plan, fault.nets, word);
    return fault;
}

}  // namespace

std::vector<Fault> explainOddReadings(std::vector<OddReading> readings, const ShortContext &context) {
    std::vector<Fault> faults;
    if (readings.empty()) return faults;
    std::unordered_map<std::uint64_t, int> netOfResponse;
    for (int net = 0; net < static_cast<int>(context.nets.size()); ++net)
        if (context.nets[static_cast<std::size_t>(net)].driver >= 0)
            netOfResponse.emplace(context.plan.response(net), net);
    std::ranges::sort(readings, [](const OddReading &a, const OddReading &b) {
        if (a.word != b.word) return a.word < b.word;
        return a.net != b.net ? a.net < b.net : a.pin < b.pin;
    });
    for (std::size_t first = 0; first < readings.size();) {
        std::size_t end = first;
        std::vector<int> nets, pins;
        for (; end < readings.size() && readings[end].word == readings[first].word; ++end) {
            if (nets.empty() || nets.back() != readings[end].net) nets.push_back(readings[end].net);
            pins.push_back(readings[end].pin);
        }
        std::ranges::sort(pins);
        faults.push_back(explainGroup(context, netOfResponse, std::move(nets), std::move(pins), readings[first].word));
        first = end;
    }
    return faults;
}

}  // namespace vantrel
