// The performance probe's statistics line and its list of views.

#include "SelfTests/MorvekPerfProbe.h"

#include <gtest/gtest.h>

TEST(PerfProbe, StatisticsTakeTheirPercentilesFromTheSortedFrames)
{
    EXPECT_EQ(AMorvekPerfProbe::FormatStats("2D standing", {}), "2D standing: no frames");
    // 1..100 ms in reverse: the median is s[49] = 50, p95 s[94] = 95, p99 s[98] = 99.
    std::vector<FMorvekPerfSample> Samples;
    for (int32 I = 100; I >= 1; --I)
        Samples.push_back({double(I), 1.0, 2.0, 3.0, 10.0, 2000.0});
    EXPECT_EQ(AMorvekPerfProbe::FormatStats("3D standing", Samples),
              "3D standing: 100 | 50.5 / 50.0 / 95.0 / 99.0 / 100.0 | 80 / 67 | 1.0 / 2.0 / 3.0 | 10 / 2k");
    // One frame is every percentile at once.
    EXPECT_EQ(AMorvekPerfProbe::FormatStats("one", {{20.0, 0, 0, 0, 0, 0}}), "one: 1 | 20.0 / 20.0 / 20.0 / 20.0 / 20.0 | 0 / 0 | 0.0 / 0.0 / 0.0 | 0 / 0k");
}

TEST(PerfProbe, OnlyTheTwoViewsStayInTheModeList)
{
    EXPECT_EQ(AMorvekPerfProbe::ParseModes("3D,foo,2d"), (std::vector<FString>{"3D", "2d"}));
    EXPECT_TRUE(AMorvekPerfProbe::ParseModes("").empty());
    EXPECT_EQ(AMorvekPerfProbe::ParseModes(" 2D , 3D "), (std::vector<FString>{"2D", "3D"}));
}
