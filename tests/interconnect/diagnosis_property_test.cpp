// SPDX-License-Identifier: GPL-3.0-or-later
// Random boards with random single and double faults (fixed seed): every fault placed is found at its
// net and pin, or among the causes listed as reading the same; every pin that reads wrong is named;
// nothing is reported that no fault placed explains, and nothing at all on a board without faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>

#include "board_model.h"
#include "interconnect/diagnosis.h"

using namespace vantrel;
using vantrel::test::BoardFaults;
using vantrel::test::readBack;

namespace {

std::vector<TestNet> randomBoard(std::mt19937 &random, int netCount) {
    std::vector<TestNet> nets;
    int pin = 0;
    for (int net = 0; net < netCount; ++net) {
        TestNet testNet{"N" + std::to_string(net), pin++, {}};
        if (random() % 2 == 0) testNet.receivers.push_back(testNet.driver);
        const int others = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < others; ++i) testNet.receivers.push_back(pin++);
        std::ranges::shuffle(testNet.receivers, random);
        nets.push_back(std::move(testNet));
    }
    return nets;
}

enum class Placed { OpenPin, LiftedDriver, Stuck0, Stuck1, AndShort, OrShort };

struct PlacedFault {
    Placed kind;
    std::vector<int> nets;  // ascending
    int pin = -1;           // an open receiver
};

bool isCause(const FaultCause &cause, const PlacedFault &placed) {
    switch (placed.kind) {
        case Placed::OpenPin:
            return cause.kind == FaultKind::Open && cause.nets == placed.nets && !cause.atDriver;
        case Placed::LiftedDriver:
            return cause.kind == FaultKind::Open && cause.nets == placed.nets && cause.atDriver;
        case Placed::Stuck0:
            return cause.kind == FaultKind::Stuck0 && cause.nets == placed.nets;
        case Placed::Stuck1:
            return cause.kind == FaultKind::Stuck1 && cause.nets == placed.nets;
        case Placed::AndShort:
            return cause.kind == FaultKind::Short && cause.nets == placed.nets && cause.wired == Wired::And;
        case Placed::OrShort:
            return cause.kind == FaultKind::Short && cause.nets == placed.nets && cause.wired == Wired::Or;
    }
    return false;
}

bool found(const std::vector<Fault> &faults, const PlacedFault &placed) {
    return std::ranges::any_of(faults, [&](const Fault &fault) {
        if (placed.pin >= 0 && !std::ranges::binary_search(fault.pins, placed.pin)) return false;
        if (isCause(fault.cause(), placed)) return true;
        return std::ranges::any_of(fault.alternatives, [&](const std::vector<FaultCause> &alternative) {
            return std::ranges::any_of(alternative, [&](const FaultCause &cause) { return isCause(cause, placed); });
        });
    });
}

// A fault on nets no other fault of the run touches.
PlacedFault placeOne(std::mt19937 &random, const std::vector<TestNet> &nets, std::set<int> &used) {
    auto freeNet = [&] {
        int net = 0;
        do net = static_cast<int>(random() % nets.size());
        while (used.contains(net));
        used.insert(net);
        return net;
    };
    const auto kind = static_cast<Placed>(random() % 6);
    PlacedFault placed{kind, {freeNet()}};
    const TestNet &net = nets[placed.nets.front()];
    if (kind == Placed::OpenPin) {
        std::vector<int> receivers;
        std::ranges::copy_if(net.receivers, std::back_inserter(receivers), [&](int pin) { return pin != net.driver; });
        placed.pin = receivers[random() % receivers.size()];
    }
    if (kind == Placed::AndShort || kind == Placed::OrShort) {
        const int size = 2 + static_cast<int>(random() % 2);
        while (static_cast<int>(placed.nets.size()) < size) placed.nets.push_back(freeNet());
        std::ranges::sort(placed.nets);
    }
    return placed;
}

BoardFaults boardFaults(const std::vector<PlacedFault> &placed) {
    BoardFaults faults;
    for (const PlacedFault &p : placed) {
        switch (p.kind) {
            case Placed::OpenPin:
                faults.openPins[p.pin] = true;
                break;
            case Placed::LiftedDriver:
                faults.liftedDrivers.insert(p.nets.front());
                break;
            case Placed::Stuck0:
                faults.stuck[p.nets.front()] = false;
                break;
            case Placed::Stuck1:
                faults.stuck[p.nets.front()] = true;
                break;
            case Placed::AndShort:
                faults.bridges.push_back({p.nets, Wired::And});
                break;
            case Placed::OrShort:
                faults.bridges.push_back({p.nets, Wired::Or});
                break;
        }
    }
    return faults;
}

std::string describe(const std::vector<PlacedFault> &placed) {
    std::ostringstream out;
    for (const PlacedFault &p : placed) {
        out << " kind " << static_cast<int>(p.kind) << " nets";
        for (int net : p.nets) out << " " << net;
        if (p.pin >= 0) out << " pin " << p.pin;
        out << ";";
    }
    return out.str();
}

}  // namespace

TEST(InterconnectDiagnosisProperty, RandomFaultsAreFoundWhereTheyWerePlaced) {
    std::mt19937 random(20240611);
    for (int boardIndex = 0; boardIndex < 4; ++boardIndex) {
        const auto nets = randomBoard(random, 200 + static_cast<int>(random() % 200));
        const VectorPlan plan = planVectors(nets.size());
        const auto good = readBack(nets, plan);
        EXPECT_TRUE(diagnose(nets, plan, good).empty()) << "board " << boardIndex;
        for (int run = 0; run < 150; ++run) {
            std::set<int> used;
            std::vector<PlacedFault> placed{placeOne(random, nets, used)};
            if (run % 2 == 1) placed.push_back(placeOne(random, nets, used));
            const auto responses = readBack(nets, plan, boardFaults(placed));
            const std::vector<Fault> faults = diagnose(nets, plan, responses);
            const std::string context = "board " + std::to_string(boardIndex) + ":" + describe(placed);

            for (const PlacedFault &p : placed) EXPECT_TRUE(found(faults, p)) << context;
            // Every pin reading wrong is named, and every fault lies on nets a placed fault touches.
            std::set<int> named;
            for (const Fault &fault : faults) {
                named.insert(fault.pins.begin(), fault.pins.end());
                EXPECT_TRUE(std::ranges::any_of(fault.nets, [&](int net) { return used.contains(net); })) << context;
            }
            for (int pin = 0; pin < static_cast<int>(good.front().size()); ++pin) {
                bool wrong = false;
                for (std::size_t v = 0; v < good.size(); ++v) wrong = wrong || good[v][pin] != responses[v][pin];
                EXPECT_EQ(named.contains(pin), wrong) << context << " pin " << pin;
            }
        }
    }
}
