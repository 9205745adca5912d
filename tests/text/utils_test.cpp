// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers: the digit test, the last-occurrence search and the byte-size text.
#include "text/utils.h"

#include <gtest/gtest.h>

using namespace vantrel;

TEST(SizeToText, UnitsAndBoundaries) {
    const std::pair<std::int64_t, const char *> cases[] = {
        {0, "0 byte"},           {-5, "-5 byte"},
        {1024, "1024 byte"},     {1025, "1.00 Kb"},
        {1536, "1.50 Kb"},       {1048576, "1024.00 Kb"},
        {1048577, "1.00 Mb"},    {1073741824, "1024.00 Mb"},
        {2147483647, "2.00 Gb"}, {17179869184LL, "16.00 Gb"},
    };
    for (const auto &[size, text] : cases) EXPECT_EQ(SizeToText(size, '.'), text) << size;
}

TEST(SizeToText, UsesTheGivenSeparator) {
    EXPECT_EQ(SizeToText(1536, ','), "1,50 Kb");
}

TEST(IsNumeric, DigitsOnly) {
    for (const char *yes : {"0815", "7", ""}) EXPECT_TRUE(IsNumeric(yes)) << yes;
    for (const char *no : {"-1", "1.5", "1,5", "12a", "A0", " 12", "12 "}) EXPECT_FALSE(IsNumeric(no)) << no;
    EXPECT_FALSE(
        IsNumeric(std::string("1\0"
                              "2",
                              3)));
    EXPECT_FALSE(IsNumeric("\xB2"));
}

TEST(RPos, LastOccurrence) {
    const struct {
        const char *sub, *s;
        int want;
    } cases[] = {
        {",", "A1, B2, C3", 7}, {"ab", "abab", 3}, {"aa", "aaaa", 3}, {"bc", "abc", 2},     {"x", "abc", 0},
        {"abcd", "abc", 0},     {"", "abc", 0},    {"a", "", 0},      {"xyz", "abcdef", 0},
    };
    for (const auto &c : cases) EXPECT_EQ(RPos(c.sub, c.s), c.want) << c.sub << " in " << c.s;
}

TEST(GetConfigDir, OneDelimiterAtTheEnd) {
#ifdef _WIN32
    const char delimiter = '\\';
#else
    const char delimiter = '/';
#endif
    const std::string base = GetConfigDir("");
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(base.back(), delimiter);
    EXPECT_NE(base[base.size() - 2], delimiter);
    EXPECT_EQ(GetConfigDir("vantrel"), base + "vantrel" + delimiter);
    EXPECT_EQ(GetConfigDir("vantrel/"), base + "vantrel" + delimiter);
}
