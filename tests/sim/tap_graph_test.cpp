// SPDX-License-Identifier: GPL-3.0-or-later
// The TAP state graph: every shortest walk reaches its target and none shorter exists.
#include "tap_graph.h"

#include <gtest/gtest.h>

namespace vantrel::sim {
namespace {

int walk(int state, const std::vector<bool> &tms) {
    for (bool t : tms) state = tapNext(state, t);
    return state;
}

// Some TMS sequence of exactly n clocks leads from one state to the other.
bool reachableIn(int from, int to, size_t n) {
    for (unsigned bits = 0; bits < (1U << n); ++bits) {
        std::vector<bool> tms;
        for (size_t i = 0; i < n; ++i) tms.push_back((bits >> i) & 1U);
        if (walk(from, tms) == to) return true;
    }
    return false;
}

TEST(TapGraph, ShortestPathsReachEveryTargetFromEveryState) {
    for (int from = kTapFirst; from <= kTapLast; ++from)
        for (int to = kTapFirst; to <= kTapLast; ++to) {
            const auto path = tapPath(from, to);
            EXPECT_EQ(walk(from, path), to) << from << " -> " << to;
            for (size_t shorter = 0; shorter < path.size(); ++shorter)
                EXPECT_FALSE(reachableIn(from, to, shorter)) << from << " -> " << to << " in " << shorter;
        }
}

TEST(TapGraph, FiveTmsOnesResetFromEveryState) {
    for (int from = kTapFirst; from <= kTapLast; ++from)
        EXPECT_EQ(walk(from, {true, true, true, true, true}), kTapReset) << from;
}

TEST(TapGraph, KnownWalks) {
    struct Case {
        int from, to;
        std::vector<bool> tms;
    };
    const Case cases[] = {
        {kTapReset, kTapShiftDr, {false, true, false, false}},
        {kTapReset, kTapShiftIr, {false, true, true, false, false}},
        {kTapShiftDr, kTapShiftIr, {true, true, true, true, false, false}},
        {kTapShiftIr, kTapShiftDr, {true, true, true, false, false}},
        {kTapPauseDr, kTapShiftDr, {true, false}},
        {kTapShiftDr, kTapShiftDr, {}},
    };
    for (const auto &c : cases) EXPECT_EQ(tapPath(c.from, c.to), c.tms) << c.from << " -> " << c.to;
}

}  // namespace
}  // namespace vantrel::sim
