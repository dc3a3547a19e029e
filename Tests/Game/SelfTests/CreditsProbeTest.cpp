// The credits probe's measures: the projection (a point behind the camera), a walk's verdict (the
// first camera step left out, 0.5 cm of difference fails) and the step statistics.

#include "SelfTests/MorvekCreditsProbe.h"

#include "Object/Object.h"

#include <gtest/gtest.h>

TEST(CreditsProbe, ProjectsAlongTheHorizontalFieldAndMarksPointsBehind)
{
    const FVector Eye(0.0, 0.0, 0.0);
    const FVector Forward(1.0, 0.0, 0.0), Right(0.0, 1.0, 0.0), Up(0.0, 0.0, 1.0);
    const FVector2D Size(1920.0, 1080.0);
    // 90 degrees: f = W / 2, so a point 45 degrees right lies on the right edge.
    EXPECT_EQ(UMorvekCreditsProbe::ProjectToScreen(Eye, Forward, Right, Up, 90.0f, Size, FVector(100.0, 0.0, 0.0)), FVector2D(960.0, 540.0));
    const FVector2D Edge = UMorvekCreditsProbe::ProjectToScreen(Eye, Forward, Right, Up, 90.0f, Size, FVector(100.0, 100.0, 50.0));
    EXPECT_NEAR(Edge.X, 1920.0, 1e-9);
    EXPECT_NEAR(Edge.Y, 540.0 - 480.0, 1e-9);   // the vertical uses the horizontal scale too
    for (const FVector& Behind : {FVector(-100.0, 0.0, 0.0), FVector(0.5, 30.0, 0.0)})
        EXPECT_EQ(UMorvekCreditsProbe::ProjectToScreen(Eye, Forward, Right, Up, 90.0f, Size, Behind), FVector2D(-1.0, -1.0));
}

TEST(CreditsProbe, WalkVerdictLeavesOutTheFirstStepAndAllowsUnderHalfACentimetre)
{
    UMorvekCreditsProbe* Probe = NewObject<UMorvekCreditsProbe>();
    struct FCase
    {
        std::vector<double> Camera;
        const char* Verdict;
    };
    const FCase Cases[] = {
        {{0.0, 50.0, 60.0, 70.0, 80.0}, "PASS"},      // the odd first step is left out
        {{0.0, 10.0, 20.0, 30.4, 40.8}, "PASS"},      // 10.0 .. 10.4
        {{0.0, 10.0, 20.0, 30.5, 41.0}, "FAIL"},      // 10.0 .. 10.5: no longer even
        {{0.0, 10.0}, "FAIL"},                        // too few frames to judge
    };
    for (const FCase& C : Cases)
    {
        Probe->Lines.clear();
        Probe->CameraX = C.Camera;
        Probe->WordScreenX = C.Camera;
        Probe->PlayerScreenX = C.Camera;
        Probe->PhaseFrame = int32(C.Camera.size());
        Probe->FinishPhase("walk");
        ASSERT_EQ(Probe->Lines.size(), 4u);
        EXPECT_EQ(Probe->Lines[0].substr(0, 4), C.Verdict) << Probe->Lines[0];
        EXPECT_TRUE(Probe->CameraX.empty() && Probe->WordScreenX.empty() && Probe->PlayerScreenX.empty());
        EXPECT_EQ(Probe->PhaseFrame, 0);
    }
    Probe->MarkAsGarbage();
}

TEST(CreditsProbe, StepStatsListAtMostSixteenSteps)
{
    std::vector<double> Values;
    for (int32 I = 0; I < 40; ++I)
        Values.push_back(I * 2.0);
    const FString Line = UMorvekCreditsProbe::FormatStepStats(Values, "word on screen");
    EXPECT_EQ(Line, "word on screen: step mean 2.00 px, min 2.00, max 2.00, spread 0.00  "
                    "[2.0 2.0 2.0 2.0 2.0 2.0 2.0 2.0 2.0 2.0 2.0 2.0 2.0 2.0 2.0 2.0]");
    EXPECT_EQ(UMorvekCreditsProbe::FormatStepStats({5.0}, "camera"), "camera: no steps");
    EXPECT_EQ(UMorvekCreditsProbe::FormatStepStats({0.0, 1.0, 4.0}, "x"), "x: step mean 2.00 px, min 1.00, max 3.00, spread 1.00  [1.0 3.0]");
}
