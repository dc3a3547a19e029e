// The breakout test's harness: its line and summary forms, the shot times it accepts, the names
// its pictures get from outside text, and its clock under a slowed world.

#include "SelfTests/MorvekBreakoutTest.h"
#include "SelfTests/MorvekSelfTestRun.h"

#include <gtest/gtest.h>

TEST(BreakoutTest, LinesBracketTheirDetailOnlyWhenThereIsOne)
{
    EXPECT_EQ(AMorvekBreakoutTest::FormatLine(true, "the sequence ran its full length", "17.10s of 17.10s"),
              "PASS: the sequence ran its full length  [17.10s of 17.10s]");
    EXPECT_EQ(AMorvekBreakoutTest::FormatLine(false, "a first viewing cannot be skipped", ""), "FAIL: a first viewing cannot be skipped");
    EXPECT_EQ(AMorvekBreakoutTest::FormatSummary(18, 2), "BREAKOUT TEST: 18 passed, 2 failed");
    // A time-out between scenes (no actor to take it) writes the same form.
    const FMorvekSelfTestFamily* Family = FMorvekSelfTestRun::FindFamily("?Scene=Void -MorvekBreakoutTest");
    ASSERT_NE(Family, nullptr);
    EXPECT_EQ(Family->ResultFile, "BreakoutTest/results.txt");
    EXPECT_EQ(Family->Form.FormatSummary(0, 1), "BREAKOUT TEST: 0 passed, 1 failed");
    EXPECT_EQ(FMorvekSelfTestRun::FindFamily("?Scene=Void -MorvekBreakoutCapture"), nullptr);
}

TEST(BreakoutTest, ShotTimesAreNumbersAndEverythingElseIsRefused)
{
    struct FCase
    {
        const char* Value;
        std::vector<float> Times;
        std::vector<FString> Texts;
        std::vector<FString> Refused;
    };
    const FCase Cases[] = {
        {"1.5,3", {1.5f, 3.0f}, {"1.5", "3"}, {}},
        {",, 2.25 ,", {2.25f}, {"2.25"}, {}},                       // empty pieces dropped, blanks trimmed
        {"1,abc,4x,nan,inf", {1.0f}, {"1"}, {"abc", "4x", "nan", "inf"}},
        {"", {}, {}, {}},
    };
    for (const FCase& C : Cases)
    {
        std::vector<FString> Texts, Refused;
        EXPECT_EQ(AMorvekBreakoutTest::ParseShotTimes(C.Value, Texts, Refused), C.Times) << C.Value;
        EXPECT_EQ(Texts, C.Texts) << C.Value;
        EXPECT_EQ(Refused, C.Refused) << C.Value;
    }
}

TEST(BreakoutTest, PictureNamesFromOutsideTextCannotLeaveTheFolder)
{
    EXPECT_EQ(AMorvekBreakoutTest::SafeShotName("1.5"), "1_5");
    EXPECT_EQ(AMorvekBreakoutTest::SafeShotName("Void"), "Void");
    EXPECT_EQ(AMorvekBreakoutTest::SafeShotName("../../x y/z"), "____xyz");
    EXPECT_EQ(AMorvekBreakoutTest::SafeShotName("a-b_c"), "a-b_c");
}

TEST(BreakoutTest, TheClockCountsUndilatedSecondsAtMostATenthAFrame)
{
    EXPECT_FLOAT_EQ(AMorvekBreakoutTest::UndilatedStep(1.0f / 60.0f, 1.0f), 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(AMorvekBreakoutTest::UndilatedStep(0.0025f, 0.25f), 0.01f);   // slowed to a quarter
    EXPECT_FLOAT_EQ(AMorvekBreakoutTest::UndilatedStep(0.01f, 0.0f), 0.1f);       // floored dilation, capped step
    EXPECT_FLOAT_EQ(AMorvekBreakoutTest::UndilatedStep(0.5f, 1.0f), 0.1f);
}
