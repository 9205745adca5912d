// SPDX-License-Identifier: GPL-3.0-or-later
// Binary digit strings to integers and back.
#include "text/bin_utils.h"

#include <gtest/gtest.h>

#include "text/errors.h"

using namespace vantrel;

TEST(BinToInt, WeightsFromTheLastCharacter) {
    const std::pair<const char *, std::int32_t> cases[] = {
        {"", 0},
        {"0", 0},
        {"1", 1},
        {"0100", 4},
        {"00000011111", 31},
        {"11111", 31},
        {"2", 2},
        {"21", 5},  // digits above 1 are weighted like any other
        {"11111111111111111111111111111111", -1},
    };
    for (const auto &[text, want] : cases) EXPECT_EQ(BinToInt(text), want) << text;
}

TEST(BinToInt, NonDigitsAreConversionErrors) {
    for (const char *text : {"1X", " 1", "1_0", "-1", "0b1"}) EXPECT_THROW(BinToInt(text), EConvertError) << text;
    try {
        BinToInt("10x1");
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_STREQ(e.what(), "\"x\" is an invalid integer");
    }
}

TEST(IntToBin, DigitsWithoutLeadingZeros) {
    const std::pair<std::int32_t, const char *> cases[] = {
        {0, "0"}, {1, "1"}, {31, "11111"}, {0x40, "1000000"}, {0x7FFFFFFF, "1111111111111111111111111111111"}};
    for (const auto &[n, want] : cases) EXPECT_EQ(IntToBin(n), want) << n;
    for (std::int32_t n : {0, 5, 0x7FF, 123456}) EXPECT_EQ(BinToInt(IntToBin(n)), n);
}
