// SPDX-License-Identifier: GPL-3.0-or-later
// A board that reads an interconnect test back with faults placed on it: the levels every pin reads
// after each vector, as the scan chain would capture them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "interconnect/diagnosis.h"

namespace vantrel::test {

struct Bridge {
    std::vector<int> nets;
    Wired wired = Wired::And;
};

struct BoardFaults {
    std::map<int, bool> stuck = {};     // net -> the level it is held at
    std::vector<Bridge> bridges = {};   // nets on disjoint bridges
    std::map<int, bool> openPins = {};  // receiver pin -> the level it floats at
    std::set<int> liftedDrivers = {};   // nets whose driver pin is off the board: the rest float high
};

inline int pinCountOf(const std::vector<TestNet> &nets) {
    int count = 0;
    for (const TestNet &net : nets) {
        count = std::max(count, net.driver + 1);
        for (int pin : net.receivers) count = std::max(count, pin + 1);
    }
    return count;
}

inline std::vector<std::vector<std::uint8_t>> readBack(const std::vector<TestNet> &nets, const VectorPlan &plan,
                                                       const BoardFaults &faults = {}) {
    const int pinCount = pinCountOf(nets);
    std::vector<std::vector<std::uint8_t>> responses;
    for (int v = 0; v < plan.vectorCount(); ++v) {
        std::vector<bool> level(nets.size());
        for (int net = 0; net < static_cast<int>(nets.size()); ++net)
            level[net] = nets[net].driver >= 0 && !faults.liftedDrivers.contains(net) && plan.level(v, net);
        for (const Bridge &bridge : faults.bridges) {
            bool wired = bridge.wired == Wired::And;
            for (int net : bridge.nets) wired = bridge.wired == Wired::And ? wired && level[net] : wired || level[net];
            for (int net : bridge.nets) level[net] = wired;
        }
        for (const auto &[net, held] : faults.stuck) level[net] = held;
        std::vector<std::uint8_t> pins(pinCount, 0);
        for (int net = 0; net < static_cast<int>(nets.size()); ++net) {
            for (int pin : nets[net].receivers) {
                bool read = level[net];
                if (faults.liftedDrivers.contains(net)) read = pin == nets[net].driver ? plan.level(v, net) : true;
                if (const auto open = faults.openPins.find(pin); open != faults.openPins.end()) read = open->second;
                pins[pin] = read ? 1 : 0;
            }
        }
        responses.push_back(std::move(pins));
    }
    return responses;
}

}  // namespace vantrel::test
