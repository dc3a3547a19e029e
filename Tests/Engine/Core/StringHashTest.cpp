#include "Core/Strings.h"

#include <gtest/gtest.h>

TEST(StringHash, IgnoresCaseAndIsFixedAcrossRuns)
{
    EXPECT_EQ(Str::HashIgnoreCase("Morvek"), Str::HashIgnoreCase("MORVEK"));
    EXPECT_NE(Str::HashIgnoreCase("MORVEK"), Str::HashIgnoreCase("MORVEL"));
    // The published FNV-1a values, so a seed drawn from a word is the same everywhere.
    EXPECT_EQ(Str::HashIgnoreCase(""), 2166136261u);
    EXPECT_EQ(Str::HashIgnoreCase("A"), Str::HashIgnoreCase("a"));
    EXPECT_EQ(Str::HashIgnoreCase("a"), 0xE40C292Cu);
}
