// SPDX-License-Identifier: GPL-3.0-or-later
// TCK divisors: a table of requests against what each chip makes, and a sweep that no other
// divisor is nearer than the one chosen.
#include "probe/ftdi/mpsse_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vantrel;

TEST(MpsseClock, DivisorTable) {
    struct Case {
        FtdiChip chip;
        std::uint32_t wanted;
        std::uint32_t limit;
        std::uint16_t divisor;
        std::uint32_t hz;
    };
    const Case cases[] = {
        {FtdiChip::FT2232H, 30'000'000, 0, 0, 30'000'000},
        {FtdiChip::FT2232H, 60'000'000, 0, 0, 30'000'000},  // above what the chip makes
        {FtdiChip::FT2232H, 10'000'000, 0, 2, 10'000'000},
        {FtdiChip::FT2232H, 1'000'000, 0, 29, 1'000'000},
        {FtdiChip::FT2232H, 20'000'000, 0, 1, 15'000'000},  // 15 MHz is 5 away, 30 MHz 10
        {FtdiChip::FT2232H, 12'000'000, 0, 2, 10'000'000},  // 10 MHz is 2 away, 15 MHz 3
        {FtdiChip::FT2232H, 12'500'000, 0, 2, 10'000'000},  // a tie goes to the slower clock
        {FtdiChip::FT2232H, 4'000'000, 0, 7, 3'750'000},    // 3.75 MHz is nearer than 30 MHz / 7
        {FtdiChip::FT2232H, 2'200'000, 0, 13, 2'142'857},   // 30 MHz / 14, rounded to the hertz
        {FtdiChip::FT232H, 0, 0, 65535, 458},               // 0 Hz: the slowest clock
        {FtdiChip::FT4232H, 100, 0, 65535, 458},
        {FtdiChip::FT2232H, 30'000'000, 20'000'000, 1, 15'000'000},  // never above the layout's limit
        {FtdiChip::FT2232H, 12'000'000, 10'000'000, 2, 10'000'000},
        {FtdiChip::FT2232D, 6'000'000, 0, 0, 6'000'000},
        {FtdiChip::FT2232D, 30'000'000, 0, 0, 6'000'000},
        {FtdiChip::FT2232D, 1'000'000, 0, 5, 1'000'000},
        {FtdiChip::FT2232D, 4'000'000, 0, 1, 3'000'000},  // 3 MHz is 1 away, 6 MHz 2
        {FtdiChip::FT2232D, 0, 0, 65535, 92},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.wanted) + " Hz, limit " + std::to_string(c.limit));
        const TckSetting got = tckSetting(c.chip, c.wanted, c.limit);
        EXPECT_EQ(got.divisor, c.divisor);
        EXPECT_EQ(got.hz, c.hz);
    }
}

TEST(MpsseClock, NoOtherDivisorIsNearer) {
    for (const FtdiChip chip : {FtdiChip::FT2232H, FtdiChip::FT2232D}) {
        const double half = chipInfo(chip).baseClock / 2.0;
        for (std::uint32_t wanted = 300; wanted < 40'000'000; wanted = wanted * 21 / 20 + 1) {
            const TckSetting got = tckSetting(chip, wanted, 0);
            const double error = std::abs(half / (1 + got.divisor) - wanted);
            for (const int other : {got.divisor - 1, got.divisor + 1}) {
                if (other < 0 || other > 65535) continue;
                EXPECT_LE(error, std::abs(half / (1 + other) - wanted)) << wanted << " Hz, divisor " << got.divisor;
            }
        }
    }
}
