// SPDX-License-Identifier: GPL-3.0-or-later
// The vectors: how many for a number of nets, every code unique and off the rails, each vector's
// complement present, every net driven both levels.
#include "interconnect/vector_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <stdexcept>

using namespace vantrel;

TEST(VectorPlan, CountStaysWithinTwiceTheCountingBitsAndTwo) {
    const struct {
        std::size_t nets;
        int vectors;  // 2 * ceil(log2(nets + 2)) + 2
    } cases[] = {{1, 6}, {2, 6}, {3, 8}, {6, 8}, {7, 10}, {1000, 22}, {1022, 22}, {1023, 24}, {10000, 30}};
    for (const auto &c : cases) {
        const VectorPlan plan = planVectors(c.nets);
        EXPECT_EQ(plan.vectorCount(), c.vectors) << c.nets;
        EXPECT_EQ(plan.vectorCount(), 2 * static_cast<int>(std::ceil(std::log2(c.nets + 2.0))) + 2) << c.nets;
        EXPECT_EQ(plan.netCount(), static_cast<int>(c.nets));
    }
}

TEST(VectorPlan, CodesUniqueOffTheRailsAndNoneTheComplementOfAnother) {
    for (std::size_t count : {1U, 2U, 3U, 6U, 1000U, 10000U}) {
        const VectorPlan plan = planVectors(count);
        const std::uint64_t all = (std::uint64_t{1} << plan.width) - 1;
        std::set<std::uint64_t> codes, responses;
        for (int net = 0; net < plan.netCount(); ++net) {
            const std::uint64_t code = plan.codes[net];
            EXPECT_NE(code, 0U) << count << " net " << net;
            EXPECT_LT(code, all) << count << " net " << net;
            EXPECT_TRUE(codes.insert(code).second) << count << " net " << net;
            EXPECT_TRUE(responses.insert(plan.response(net)).second) << count << " net " << net;
        }
        for (std::uint64_t code : codes) EXPECT_FALSE(codes.contains(~code & all)) << count << " code " << code;
    }
}

TEST(VectorPlan, SecondHalfIsTheComplementAndEveryNetSeesBothLevels) {
    const VectorPlan plan = planVectors(1000);
    const int width = plan.width;
    for (int net = 0; net < plan.netCount(); ++net) {
        bool low = false, high = false;
        for (int v = 0; v < plan.vectorCount(); ++v) {
            (plan.level(v, net) ? high : low) = true;
            EXPECT_EQ(plan.level(v, net), ((plan.response(net) >> v) & 1U) != 0) << "net " << net << " vector " << v;
            if (v < width) {
                EXPECT_NE(plan.level(v, net), plan.level(v + width, net)) << "net " << net << " vector " << v;
            }
        }
        EXPECT_TRUE(low && high) << "net " << net;
        // The top code bit drives every net low, its complement every net high.
        EXPECT_FALSE(plan.level(width - 1, net));
        EXPECT_TRUE(plan.level(2 * width - 1, net));
    }
}

TEST(VectorPlan, NoNetsAndTooManyNets) {
    EXPECT_EQ(planVectors(0).netCount(), 0);
    EXPECT_THROW(planVectors(std::size_t{1} << 31), std::length_error);
}
