// SPDX-License-Identifier: GPL-3.0-or-later
// The three rating formulas with their reference points.
#include <gtest/gtest.h>

#include "system_benchmark.h"

namespace vantrel {
namespace {

struct RatingCase {
    const char *name;
    double (*rating)(double, double);
    double a, b, expected;
};

double processor(double a, double b) {
    return GetProcessorRating(a, b);
}
double harddisk(double a, double b) {
    return GetHarddiskRating(a, b);
}
double memory(double a, double) {
    return GetMemoryRating(a);
}

TEST(Ratings, ReferencePointsAndWeights) {
    const RatingCase cases[] = {
        {"processor: one million KIPS alone", processor, 1000000, 0, 0.2},
        {"processor: one ms per 1000 Dhrystones", processor, 0, 1, 1.904},
        {"processor: both parts add up", processor, 912800, 0.235, 0.18256 + 0.44744},
        {"processor: nothing measured", processor, 0, 0, 0},
        {"disk: 400 read, 15 write", harddisk, 400, 15, 1},
        {"disk: read counts 1/400", harddisk, 800, 0, 1},
        {"disk: write counts 1/15", harddisk, 0, 30, 1},
        {"disk: the dialog's example", harddisk, 890.4, 35.0, (890.4 / 400 + 35.0 / 15) / 2},
        {"memory: 5000 MB/s", memory, 5000, 0, 1},
        {"memory: the dialog's example", memory, 14512.3, 0, 2.90246},
        {"memory: negative fill rate", memory, -5000, 0, -1},
    };
    for (const auto &c : cases) EXPECT_NEAR(c.rating(c.a, c.b), c.expected, 1e-9) << c.name;
}

}  // namespace
}  // namespace vantrel
