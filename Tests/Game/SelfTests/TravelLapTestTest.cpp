// The travel lap test's judgement: a later lap against the first, every lap against the scene
// started directly, and the command that starts a scene directly with the run's own switches.

#include "SelfTests/MorvekTravelLapTest.h"

#include <gtest/gtest.h>

using FPeak = UMorvekTravelLapTest::FScenePeak;

TEST(TravelLapTest, ALaterLapFailsOnlyWhereItHoldsMoreThanTheFirst)
{
    const std::vector<FPeak> Peaks = {
        {1, FName("Title"), 100000}, {1, FName("Dream"), 200000},
        {2, FName("Title"), 101999}, {2, FName("Dream"), 204001},   // 2 % and a bit over
    };
    int32 Failed = 0;
    const std::vector<FString> Lines = UMorvekTravelLapTest::CompareLaps(Peaks, Failed);
    ASSERT_EQ(Lines.size(), 2u);
    EXPECT_TRUE(Lines[0].starts_with("PASS: Title in lap 2"));
    EXPECT_TRUE(Lines[1].starts_with("FAIL: Dream in lap 2"));
    EXPECT_EQ(Failed, 1);
}

TEST(TravelLapTest, EachLapsSceneIsHeldAgainstTheSceneStartedDirectly)
{
    const std::vector<FPeak> Direct = {{0, FName("Title"), 100000}, {0, FName("Boss"), 130000},
                                       {0, FName("Credits"), 95000}, {0, FName("Ending"), 84000}};
    const struct
    {
        FPeak Peak;
        bool bPass;
    } Cases[] = {
        {{1, FName("Title"), 110000}, true},    // 10 % over: still within
        {{2, FName("Title"), 110001}, false},
        {{1, FName("Boss"), 90000}, true},      // less than directly
        {{1, FName("Void"), 1000}, false},      // never started directly: nothing to hold it to
        // Swapped in over the credits' world: held to that world's direct start, the larger.
        {{1, FName("Ending"), 97000, FName("Credits")}, true},
        {{2, FName("Ending"), 104501, FName("Credits")}, false},
        {{1, FName("Ending"), 97000}, false},   // in a world of its own: its own start alone
        {{1, FName("Ending"), 92000, FName("Dining")}, true},   // a host never started directly adds nothing
        {{1, FName("Ending"), 93000, FName("Dining")}, false},
    };
    for (const auto& Case : Cases)
    {
        int32 Failed = 0;
        const std::vector<FString> Lines = UMorvekTravelLapTest::CompareWithDirect({Case.Peak}, Direct, Failed);
        ASSERT_EQ(Lines.size(), 1u);
        EXPECT_EQ(Lines[0].starts_with("PASS"), Case.bPass) << Lines[0];
        EXPECT_EQ(Failed, Case.bPass ? 0 : 1) << Lines[0];
    }
}

TEST(TravelLapTest, TheDirectStartKeepsTheRunsSwitchesButNotItsMapOrSavedFolder)
{
    const FString Command = UMorvekTravelLapTest::MakeDirectCommand(
        "/b/HalvishMorvek", "?Scene=Title -Offscreen -ResX=640 -SavedDir=/tmp/a -MorvekTravelLapTest -Odd'Quote", FName("Boss"),
        "/tmp/a/TravelLapTest/direct_Boss");
    EXPECT_EQ(Command, "'/b/HalvishMorvek' '?Scene=Boss' '-Offscreen' '-ResX=640' '-MorvekTravelLapTest' -TravelLapDirect "
                       "'-SavedDir=/tmp/a/TravelLapTest/direct_Boss' >/dev/null 2>&1");
}
