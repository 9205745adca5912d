// SPDX-License-Identifier: GPL-3.0-or-later
// Whetstone: pass count, the state its last modules leave, and the KIPS formula's inputs.
#include "whetstone.h"

#include <gtest/gtest.h>

#include <cmath>

#include "system_benchmark.h"

namespace vantrel::whetstone {
namespace {

// Module 9 rotates E1[1..3] from (1, 2, 3) through (2, 3, 2) and (3, 2, 3); its 616 x I
// calls are even, so a full run ends on (3, 2, 3). Module 10 runs no loop and leaves J, K = 2, 3.
TEST(DoWhetstone, LastModulesLeaveTheirPublishedState) {
    NLoopValue = 1;
    EXPECT_EQ(DoWhetstone(), 400);
    EXPECT_EQ(E1[1], 3.0);
    EXPECT_EQ(E1[2], 2.0);
    EXPECT_EQ(E1[3], 3.0);
    EXPECT_EQ(J, 2);
    EXPECT_EQ(K, 3);
    EXPECT_EQ(L, 3);
    EXPECT_EQ(T, 0.499975);
    EXPECT_EQ(T1, 0.50025);
    EXPECT_EQ(T2, 2.0);
}

TEST(DoWhetstone, ZeroMultiplierRunsNoModuleLoop) {
    NLoopValue = 0;
    EXPECT_EQ(DoWhetstone(), 400);
    EXPECT_EQ(E1[1], 1.0);
    EXPECT_EQ(E1[2], 2.0);
    EXPECT_EQ(E1[3], 3.0);
}

TEST(P0, RotatesThroughTheIndexGlobals) {
    J = 1;
    K = 2;
    L = 3;
    E1[1] = 1.0;
    E1[2] = 2.0;
    E1[3] = 3.0;
    P0();
    EXPECT_EQ(E1[1], 2.0);
    EXPECT_EQ(E1[2], 3.0);
    EXPECT_EQ(E1[3], 2.0);
}

TEST(GetWhetstone, GivesAFinitePositiveSpeed) {
    const double kips = GetWhetstone(1);
    EXPECT_TRUE(std::isfinite(kips));
    EXPECT_GT(kips, 0.0);
}

}  // namespace
}  // namespace vantrel::whetstone
