// SPDX-License-Identifier: GPL-3.0-or-later
// Diagnosis of a small board read back with faults placed on it: each kind alone, two at once, the
// readings that fit more than one cause, readings that fit none, and readings of the wrong shape.
#include "interconnect/diagnosis.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

#include "board_model.h"

using namespace vantrel;
using vantrel::test::BoardFaults;
using vantrel::test::readBack;

namespace {

// Six nets with the 3-bit codes 1 .. 6, so A/F, B/E and C/D carry complementary codes.
// Pin 0 reads A's driver back, pin 6 C's and pin 10 E's.
std::vector<TestNet> board() {
    return {{"A", 0, {0, 1, 2}}, {"B", 3, {4, 5}},        {"C", 6, {6, 7}},
            {"D", 8, {9}},       {"E", 10, {10, 11, 12}}, {"F", 13, {14, 15}}};
}

// The same with a net that nothing reads (G) and one that nothing drives (H).
std::vector<TestNet> boardWithUntestedNets() {
    auto nets = board();
    nets.push_back({"G", 16, {}});
    nets.push_back({"H", -1, {17}});
    return nets;
}

const char *kindName(FaultKind kind) {
    switch (kind) {
        case FaultKind::Open:
            return "Open";
        case FaultKind::Short:
            return "Short";
        case FaultKind::Stuck0:
            return "Stuck0";
        case FaultKind::Stuck1:
            return "Stuck1";
    }
    return "?";
}

void writeList(std::ostream &out, const std::vector<int> &values) {
    for (std::size_t i = 0; i < values.size(); ++i) out << (i ? "," : "") << values[i];
}

void writeCause(std::ostream &out, const FaultCause &cause) {
    out << kindName(cause.kind) << (cause.atDriver ? "@driver" : "")
        << (cause.wired == Wired::And  ? "/and"
            : cause.wired == Wired::Or ? "/or"
                                       : "")
        << " nets ";
    writeList(out, cause.nets);
}

// One line per fault, for comparing and for the failure message.
std::string text(const std::vector<Fault> &faults) {
    std::ostringstream out;
    for (const Fault &fault : faults) {
        writeCause(out, fault.cause());
        out << " pins ";
        writeList(out, fault.pins);
        for (const auto &alternative : fault.alternatives) {
            out << " | or";
            for (const FaultCause &cause : alternative) writeCause(out << " ", cause);
        }
        out << "\n";
    }
    return out.str();
}

Fault fault(FaultCause cause, std::vector<int> pins, std::vector<std::vector<FaultCause>> alternatives = {}) {
    return {cause.kind, cause.nets, std::move(pins), cause.wired, cause.atDriver, std::move(alternatives)};
}

std::vector<Fault> diagnoseBoard(const std::vector<TestNet> &nets, const BoardFaults &faults) {
    const VectorPlan plan = planVectors(nets.size());
    return diagnose(nets, plan, readBack(nets, plan, faults));
}

}  // namespace

TEST(InterconnectDiagnosis, FaultFreeBoardReportsNothing) {
    for (const auto &nets : {board(), boardWithUntestedNets()}) EXPECT_EQ(text(diagnoseBoard(nets, {})), "");
}

TEST(InterconnectDiagnosis, EachFaultAloneIsNamedWithItsPins) {
    const FaultCause openDriverB{FaultKind::Open, {1}, Wired::None, true};
    const struct {
        const char *what;
        BoardFaults faults;
        Fault expected;
    } cases[] = {
        {"open receiver floating high", {.openPins = {{2, true}}}, fault({FaultKind::Open, {0}}, {2})},
        {"open receiver floating low", {.openPins = {{5, false}}}, fault({FaultKind::Open, {1}}, {5})},
        {"lifted driver: only its read-back follows",
         {.liftedDrivers = {4}},
         fault({FaultKind::Open, {4}, Wired::None, true}, {11, 12})},
        {"held low, the driver's read-back too", {.stuck = {{0, false}}}, fault({FaultKind::Stuck0, {0}}, {0, 1, 2})},
        {"held high without read-back: a lifted driver reads the same",
         {.stuck = {{1, true}}},
         fault({FaultKind::Stuck1, {1}}, {4, 5}, {{openDriverB}})},
        {"held low, one receiver: either end could be open",
         {.stuck = {{3, false}}},
         fault({FaultKind::Stuck0, {3}}, {9}, {{{FaultKind::Open, {3}, Wired::None, true}}, {{FaultKind::Open, {3}}}})},
        {"wired-AND short of two",
         {.bridges = {{{1, 2}, Wired::And}}},
         fault({FaultKind::Short, {1, 2}, Wired::And}, {4, 5, 6, 7})},
        {"wired-AND short of complementary codes is no rail",
         {.bridges = {{{0, 5}, Wired::And}}},
         fault({FaultKind::Short, {0, 5}, Wired::And}, {0, 1, 2, 14, 15})},
        {"wired-AND short of three",
         {.bridges = {{{1, 2, 5}, Wired::And}}},
         fault({FaultKind::Short, {1, 2, 5}, Wired::And}, {4, 5, 6, 7, 14, 15})},
        {"wired-OR short",
         {.bridges = {{{0, 3}, Wired::Or}}},
         fault({FaultKind::Short, {0, 3}, Wired::Or}, {0, 1, 2, 9})},
    };
    for (const auto &c : cases) EXPECT_EQ(text(diagnoseBoard(board(), c.faults)), text({c.expected})) << c.what;
}

TEST(InterconnectDiagnosis, ShortAndOpenElsewhereAreTwoFaults) {
    const BoardFaults faults{.bridges = {{{1, 2}, Wired::And}}, .openPins = {{11, true}}};
    EXPECT_EQ(text(diagnoseBoard(board(), faults)),
              text({fault({FaultKind::Short, {1, 2}, Wired::And}, {4, 5, 6, 7}), fault({FaultKind::Open, {4}}, {11})}));
}

TEST(InterconnectDiagnosis, TwoShortsReadingAlikeFitOneShortOfAllFour) {
    // A&F and B&E both read 0 wherever a code bit is driven and 1 where every net is driven high.
    const BoardFaults faults{.bridges = {{{0, 5}, Wired::And}, {{1, 4}, Wired::And}}};
    EXPECT_EQ(text(diagnoseBoard(board(), faults)),
              text({fault({FaultKind::Short, {0, 1, 4, 5}, Wired::And}, {0, 1, 2, 4, 5, 10, 11, 12, 14, 15},
                          {{{FaultKind::Short, {0, 5}, Wired::And}, {FaultKind::Short, {1, 4}, Wired::And}}})}));
}

TEST(InterconnectDiagnosis, ShortToANetNothingReadsNamesThatNet) {
    const BoardFaults faults{.bridges = {{{1, 6}, Wired::And}}};
    EXPECT_EQ(text(diagnoseBoard(boardWithUntestedNets(), faults)),
              text({fault({FaultKind::Short, {1, 6}, Wired::And}, {4, 5})}));
}

TEST(InterconnectDiagnosis, ReadingThatFitsNoRuleKeepsItsPin) {
    const auto nets = board();
    const VectorPlan plan = planVectors(nets.size());
    auto responses = readBack(nets, plan);
    // D's only receiver sees a pulse in the first vector alone; A's pin 1 misses the first high level;
    // E's pin 12 follows F instead (cut off from E, its stub bridged to F).
    for (int v = 0; v < plan.vectorCount(); ++v) {
        responses[v][9] = v == 0 ? 1 : 0;
        responses[v][12] = responses[v][14];
    }
    responses[0][1] = 0;
    EXPECT_EQ(text(diagnose(nets, plan, responses)),
              text({fault({FaultKind::Short, {0}, Wired::And}, {1}), fault({FaultKind::Short, {3}}, {9}),
                    fault({FaultKind::Short, {4, 5}}, {12})}));
}

TEST(InterconnectDiagnosis, ResponsesOfTheWrongShapeAreRefused) {
    const auto nets = board();
    const VectorPlan plan = planVectors(nets.size());
    auto fewerVectors = readBack(nets, plan);
    fewerVectors.pop_back();
    EXPECT_THROW(diagnose(nets, plan, fewerVectors), std::invalid_argument);
    auto shortRow = readBack(nets, plan);
    shortRow[3].resize(15);  // pin 15 unread in one vector
    EXPECT_THROW(diagnose(nets, plan, shortRow), std::invalid_argument);
    EXPECT_THROW(diagnose(nets, planVectors(5), readBack(nets, plan)), std::invalid_argument);
}
