// SPDX-License-Identifier: GPL-3.0-or-later
// Driving the vectors through the chain and reading the responses.
#include "board/interconnect_run.h"

#include <algorithm>
#include <set>

#include "board/interconnect_wording.h"
#include "chain/scan_chain.h"
#include "interconnect/diagnosis.h"
#include "model/jtag_device.h"
#include "model/jtag_pins.h"
#include "text/errors.h"

namespace vantrel {
namespace {

// Every pin the run may have turned on, released, and one pass to make it so; a failure of that
// pass is dropped, the first failure is the one told.
void releaseAll(TScanChain &chain, const BoundBoard &board) {
    for (const BoardPin &pin : board.pins)
        if (pin.jtag->CanDrive() && pin.jtag->hasControlCell()) pin.jtag->SetState(JSTRISTATE);
    try {
        chain.ShiftDataPath();
    } catch (const std::exception &) {  // NOLINT(bugprone-empty-catch)
    }
}

// What the next update will enable must be what the run asked, and one pin per net at most.
void checkSafe(const TScanChain &chain, const BoundBoard &board, const std::set<const TJTAGPin *> &asked) {
    for (const BoardNet &net : board.nets) {
        std::vector<int> driving;
        for (const int p : net.pins)
            if (board.pins[static_cast<size_t>(p)].jtag->drivesAfterUpdate()) driving.push_back(p);
        if (driving.size() > 1)
            throw EModelError("interconnect test stopped before a pass: net " + net.name + " would be driven by " +
                              board.pins[static_cast<size_t>(driving[0])].text() + " and " +
                              board.pins[static_cast<size_t>(driving[1])].text() + " at once");
    }
    for (int c = 0; c < chain.Count(); ++c) {
        const TJTAGPins &pins = *chain.GetDevices(c)->FPins;
        for (int i = 0; i < pins.Count(); ++i) {
            const TJTAGPin *pin = pins.Get(i);
            if (pin->hasControlCell() && pin->drivesAfterUpdate() && !asked.contains(pin))
                throw EModelError("interconnect test stopped before a pass: " + chain.GetDevices(c)->FName + " pin " +
                                  pin->FDesignator + " (" + pin->FName +
                                  ") would drive, which the test did not ask for");
        }
    }
}

}  // namespace

InterconnectReport runInterconnect(TScanChain &chain, const BoundBoard &board, const InterconnectObserver &observer) {
    const std::vector<int> testable = board.testableNets();
    std::vector<TestNet> nets;
    for (const int n : testable) {
        const BoardNet &net = board.nets[static_cast<size_t>(n)];
        nets.push_back({net.name, net.driver, net.receivers});
    }
    const VectorPlan plan = planVectors(nets.size());
    const int vectorCount = plan.vectorCount();

    InterconnectReport report;
    report.testableNets = static_cast<int>(nets.size());
    report.vectors = vectorCount;
    for (int v = 0; v < vectorCount; ++v) {
        std::string levels;
        for (size_t n = 0; n < nets.size(); ++n) levels += plan.level(v, static_cast<int>(n)) ? '1' : '0';
        report.vectorLevels.push_back(std::move(levels));
    }

    std::set<const TJTAGPin *> asked;
    for (const auto &[pin, high] : board.holds) asked.insert(board.pins[static_cast<size_t>(pin)].jtag);
    for (const TestNet &net : nets) asked.insert(board.pins[static_cast<size_t>(net.driver)].jtag);

    chain.ExtestAllReleased();
    if (observer.afterPass) observer.afterPass();
    std::vector<std::vector<std::uint8_t>> responses(static_cast<size_t>(vectorCount),
                                                     std::vector<std::uint8_t>(board.pins.size(), 0));
    const int passes = vectorCount + 1;
    try {
        for (const auto &[pin, high] : board.holds)
            board.pins[static_cast<size_t>(pin)].jtag->SetState(high ? JSON : JSOFF);
        for (int pass = 0; pass < passes; ++pass) {
            if (observer.cancelled && observer.cancelled()) {
                releaseAll(chain, board);
                throw InterconnectCancelled();
            }
            // The vector of this pass goes out at its update; the capture at its start reads the last one.
            for (size_t n = 0; n < nets.size(); ++n) {
                TJTAGPin &driver = *board.pins[static_cast<size_t>(nets[n].driver)].jtag;
                if (pass < vectorCount)
                    driver.SetState(plan.level(pass, static_cast<int>(n)) ? JSON : JSOFF);
                else if (driver.hasControlCell())
                    driver.SetState(JSTRISTATE);
            }
            if (pass == vectorCount)
                for (const auto &[pin, high] : board.holds)
                    if (board.pins[static_cast<size_t>(pin)].jtag->hasControlCell())
                        board.pins[static_cast<size_t>(pin)].jtag->SetState(JSTRISTATE);
            checkSafe(chain, board, asked);
            chain.ShiftDataPath();
            if (observer.afterPass) observer.afterPass();
            if (pass > 0)
                for (size_t p = 0; p < board.pins.size(); ++p)
                    responses[static_cast<size_t>(pass - 1)][p] = board.pins[p].jtag->GetInState() == JSON ? 1 : 0;
            if (observer.progress) observer.progress(pass + 1, passes);
        }
    } catch (const InterconnectCancelled &) {
        throw;
    } catch (...) {
        releaseAll(chain, board);
        throw;
    }

    for (const Fault &fault : diagnose(nets, plan, responses))
        report.faults.push_back(describeFault(board, testable, fault));
    report.passed = report.faults.empty();
    return report;
}

}  // namespace vantrel
