// SPDX-License-Identifier: GPL-3.0-or-later
#include "interconnect/diagnosis.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "interconnect/short_groups.h"

namespace vantrel {

namespace {

using Responses = std::vector<std::vector<std::uint8_t>>;

void checkShapes(const std::vector<TestNet> &nets, const VectorPlan &plan, const Responses &responses) {
    if (static_cast<std::size_t>(plan.netCount()) < nets.size())
        throw std::invalid_argument("interconnect diagnosis: the vectors were planned for " +
                                    std::to_string(plan.netCount()) + " nets, the test has " +
                                    std::to_string(nets.size()));
    if (responses.size() != static_cast<std::size_t>(plan.vectorCount()))
        throw std::invalid_argument("interconnect diagnosis: " + std::to_string(responses.size()) +
                                    " vectors read back, the test has " + std::to_string(plan.vectorCount()));
    std::size_t pinsRead = responses.empty() ? 0 : responses.front().size();
    for (const auto &vector : responses) pinsRead = std::min(pinsRead, vector.size());
    for (const TestNet &net : nets) {
        if (net.driver < 0) continue;
        for (int pin : net.receivers)
            if (pin < 0 || static_cast<std::size_t>(pin) >= pinsRead)
                throw std::invalid_argument("interconnect diagnosis: net " + net.name + ": receiver pin " +
                                            std::to_string(pin) + " has no level in every vector (" +
                                            std::to_string(pinsRead) + " pins read)");
    }
}

std::uint64_t readingOf(const Responses &responses, int pin) {
    std::uint64_t word = 0;
    for (std::size_t v = 0; v < responses.size(); ++v)
        if (responses[v][static_cast<std::size_t>(pin)] != 0) word |= std::uint64_t{1} << v;
    return word;
}

// A net's receivers sorted by what they read.
struct NetReadings {
    std::vector<int> following;  // read the net's own response
    std::vector<int> low, high;  // read one level throughout
    bool readBack = false;       // the driver reads its own pad
    int readBackLevel = -1;      // its constant level, -1 where it varies
    bool readBackFollows = false;
    bool odd = false;  // some receiver read something else
};

Fault netFault(FaultKind kind, int net, std::vector<int> pins, bool atDriver = false) {
    Fault fault;
    fault.kind = kind;
    fault.nets = {net};
    std::ranges::sort(pins);
    fault.pins = std::move(pins);
    fault.atDriver = atDriver;
    return fault;
}

// Receivers at a constant level: cut off from the driver, or the whole net held at a rail.
void addConstantFault(std::vector<Fault> &faults, int net, const TestNet &testNet, const NetReadings &r) {
    std::vector<int> constant = r.low;
    constant.insert(constant.end(), r.high.begin(), r.high.end());
    if (constant.empty()) return;
    const bool othersFollow = r.following.size() > (r.readBackFollows ? 1U : 0U);
    if (othersFollow || r.odd) {
        faults.push_back(netFault(FaultKind::Open, net, constant));
        return;
    }
    if (r.readBackFollows) {
        // The driver reaches its own pad only: its pin is off the board, or the one receiver is.
        faults.push_back(netFault(FaultKind::Open, net, constant, true));
        if (constant.size() == 1) faults.back().alternatives.push_back({{FaultKind::Open, {net}, Wired::None, false}});
        return;
    }
    if (r.low.empty() || r.high.empty()) {
        Fault fault = netFault(r.high.empty() ? FaultKind::Stuck0 : FaultKind::Stuck1, net, constant);
        // Without the driver's read-back, receivers floating at that level read the same.
        if (!r.readBack) {
            fault.alternatives.push_back({{FaultKind::Open, {net}, Wired::None, true}});
            if (testNet.receivers.size() == 1)
                fault.alternatives.push_back({{FaultKind::Open, {net}, Wired::None, false}});
        }
        faults.push_back(std::move(fault));
        return;
    }
    // Receivers at both levels and no follower: floating apart behind a lifted driver pin, unless the
    // driver's own pad is held, which holds the net.
    if (r.readBackLevel >= 0)
        faults.push_back(netFault(r.readBackLevel == 0 ? FaultKind::Stuck0 : FaultKind::Stuck1, net, constant));
    else
        faults.push_back(netFault(FaultKind::Open, net, constant, true));
}

}  // namespace

std::vector<Fault> diagnose(const std::vector<TestNet> &nets, const VectorPlan &plan, const Responses &responses) {
    checkShapes(nets, plan, responses);
    const std::uint64_t ones =
        plan.vectorCount() >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << plan.vectorCount()) - 1;
    std::vector<Fault> faults;
    std::vector<OddReading> odd;
    std::vector<bool> followed(nets.size(), false);
    for (std::size_t i = 0; i < nets.size(); ++i) {
        const TestNet &testNet = nets[i];
        if (testNet.driver < 0 || testNet.receivers.empty()) continue;
        const int net = static_cast<int>(i);
        const std::uint64_t expected = plan.response(net);
        NetReadings r;
        for (int pin : testNet.receivers) {
            const std::uint64_t word = readingOf(responses, pin);
            const bool isReadBack = pin == testNet.driver;
            if (word == expected) {
                r.following.push_back(pin);
            } else if (word == 0 || word == ones) {
                (word == 0 ? r.low : r.high).push_back(pin);
            } else {
                r.odd = true;
                odd.push_back({word, net, pin});
            }
            if (isReadBack) {
                r.readBack = true;
                r.readBackFollows = word == expected;
                r.readBackLevel = word == 0 ? 0 : word == ones ? 1 : -1;
            }
        }
        followed[i] = !r.following.empty();
        addConstantFault(faults, net, testNet, r);
    }
    std::vector<Fault> shorts = explainOddReadings(std::move(odd), {nets, plan, followed});
    faults.insert(faults.end(), std::make_move_iterator(shorts.begin()), std::make_move_iterator(shorts.end()));
    std::ranges::stable_sort(faults, [](const Fault &a, const Fault &b) {
        return a.nets.front() != b.nets.front() ? a.nets.front() < b.nets.front() : a.kind < b.kind;
    });
    return faults;
}

}  // namespace vantrel
