// The tutorial self-test's moves and judges: the steering input in both views, the view turn that
// learns the sign of the look input, its record that outlives a world, the way round a crab that
// has shown itself, the first tree's jump schedule and verdict, and the row layout.

#include "SelfTests/MorvekCreditsProbe.h"
#include "SelfTests/MorvekSelfTestRunSubsystem.h"
#include "SelfTests/MorvekTutorialTest.h"
#include "SelfTests/MorvekTutorialTestSubsystem.h"

#include "Core/CommandLine.h"

#include "Object/Object.h"

#include <gtest/gtest.h>

TEST(TutorialTest, SteeringAimsAtThePointAndBrakesTheCurrentSpeed)
{
    struct FCase
    {
        FVector Offset, Velocity;
        bool bSide;
        float Yaw;
        FVector2D Input;
    };
    const FCase Cases[] = {
        {FVector(1000.0, 0.0, 0.0), FVector::ZeroVector, true, 0.0f, FVector2D(1.0, 0.0)},       // far: full input, clamped
        {FVector(0.0, 1000.0, 50.0), FVector::ZeroVector, true, 0.0f, FVector2D(0.0, 0.0)},      // the side view keeps to X
        {FVector(22.0, 0.0, 0.0), FVector::ZeroVector, true, 0.0f, FVector2D(0.4, 0.0)},         // 4 x 22 cm/s over 220
        {FVector(0.5, 0.0, 0.0), FVector(110.0, 0.0, 0.0), true, 0.0f, FVector2D(-0.5, 0.0)},   // arrived: brake
        {FVector(0.0, 1000.0, 0.0), FVector::ZeroVector, false, 90.0f, FVector2D(0.0, 1.0)},     // looking along +Y: forward
        {FVector(0.0, 1000.0, 0.0), FVector::ZeroVector, false, 0.0f, FVector2D(1.0, 0.0)},      // looking along +X: right
    };
    for (const FCase& C : Cases)
    {
        const FVector2D In = AMorvekTutorialTest::ComputeSteer(C.Offset, C.Velocity, 600.0f, C.bSide, C.Yaw);
        EXPECT_NEAR(In.X, C.Input.X, 1e-9) << C.Offset.ToString();
        EXPECT_NEAR(In.Y, C.Input.Y, 1e-9) << C.Offset.ToString();
    }
}

TEST(TutorialTest, TheViewTurnLearnsTheLookSignFromAGrowingError)
{
    AMorvekTutorialTest* Test = NewObject<AMorvekTutorialTest>();
    FVector2D Look;
    // 10 degrees to the right: input 0.3 x 10 over the sensitivity, positive at first.
    EXPECT_FALSE(Test->ComputeTurn(FRotator(0.0, 0.0, 0.0), 10.0f, 0.0f, 2.0f, 0.5f, Look));
    EXPECT_NEAR(Look.X, 6.0, 1e-5);
    EXPECT_NEAR(Look.Y, 0.0, 1e-5);
    // The input turned the view away (error 14): the sign flips from now on.
    EXPECT_FALSE(Test->ComputeTurn(FRotator(0.0, -4.0, 0.0), 10.0f, 0.0f, 2.0f, 0.5f, Look));
    EXPECT_FLOAT_EQ(Test->YawInputSign, -1.0f);
    EXPECT_LT(Look.X, 0.0);
    // The error shrinks: the sign stays; within the tolerance: done, no input.
    EXPECT_FALSE(Test->ComputeTurn(FRotator(0.0, 2.0, 0.0), 10.0f, 0.0f, 2.0f, 0.5f, Look));
    EXPECT_FLOAT_EQ(Test->YawInputSign, -1.0f);
    EXPECT_TRUE(Test->ComputeTurn(FRotator(0.0, 9.0, 0.0), 10.0f, 0.0f, 2.0f, 0.5f, Look));
    EXPECT_EQ(Look, FVector2D(0.0, 0.0));
    EXPECT_FALSE(Test->bTurning);
    // Errors wrap: from yaw 179 to -179 is 2 degrees, and pitch 350 reads as -10.
    EXPECT_TRUE(Test->ComputeTurn(FRotator(350.0, 179.0, 0.0), -179.0f, -10.0f, 2.5f, 0.5f, Look));
    // A large error is capped at 25 before the sensitivity.
    EXPECT_FALSE(Test->ComputeTurn(FRotator(0.0, 0.0, 0.0), 170.0f, 0.0f, 2.0f, 0.001f, Look));
    EXPECT_NEAR(std::abs(Look.X), 25.0 / 0.01, 1e-3);
    Test->MarkAsGarbage();
}

TEST(TutorialTest, TheRunRecordKeepsItsLinesAcrossActors)
{
    FMorvekTutorialRunRecord& Record = AMorvekTutorialTest::GetRunRecord();
    Record.Report.Clear();
    AMorvekTutorialTest* First = NewObject<AMorvekTutorialTest>();
    First->ReportCheck(true, "tutorial starts in the 2D side view");
    First->MarkAsGarbage();
    AMorvekTutorialTest* Second = NewObject<AMorvekTutorialTest>();   // the next world's actor
    EXPECT_EQ(Second->StepIndex, 0);
    Second->ReportCheck(false, "step 3 timed out", "sub-step 1, pawn at X=0");
    EXPECT_EQ(Record.Report.BuildText(), "PASS: tutorial starts in the 2D side view\nFAIL: step 3 timed out -- sub-step 1, pawn at X=0\n"
                                         "RESULT: 1 passed, 1 failed\n");
    Second->MarkAsGarbage();
    Record.Report.Clear();
}

TEST(TutorialTest, NoSwitchNoSubsystems)
{
    struct FCase
    {
        const char* CommandLine;
        bool bTutorial, bProbe, bRun;
    };
    const FCase Cases[] = {
        {"?Scene=Tutorial", false, false, false},
        {"?Scene=Tutorial -MorvekTutorialTest", true, false, true},
        {"?Scene=Credits -MorvekCreditsProbe", false, true, true},
        {"?Scene=Void -MorvekVoidHitTest", false, false, true},
    };
    const auto* Tutorial = UMorvekTutorialTestSubsystem::StaticClass()->GetDefaultObject<UMorvekTutorialTestSubsystem>();
    const auto* Probe = UMorvekCreditsProbe::StaticClass()->GetDefaultObject<UMorvekCreditsProbe>();
    const auto* Run = UMorvekSelfTestRunSubsystem::StaticClass()->GetDefaultObject<UMorvekSelfTestRunSubsystem>();
    ASSERT_TRUE(Tutorial && Probe && Run);
    for (const FCase& C : Cases)
    {
        FCommandLine::Set(C.CommandLine);
        if (!C.bTutorial)   // with the switch it also needs a game world, which a null outer is not
            EXPECT_FALSE(Tutorial->ShouldCreateSubsystem(nullptr)) << C.CommandLine;
        EXPECT_EQ(Probe->ShouldCreateSubsystem(nullptr), C.bProbe) << C.CommandLine;
        EXPECT_EQ(Run->ShouldCreateSubsystem(nullptr), C.bRun) << C.CommandLine;
    }
    FCommandLine::Set("");
}

TEST(TutorialTest, TheCrabsPlaceIsInViewWithinTheWidenedFieldOrTheRadius)
{
    const FVector Eye(0.0, 0.0, 0.0);
    const FVector Ahead(1.0, 0.0, 0.0);
    struct FCase
    {
        FVector Place;
        bool bInView;
    };
    // 90 degrees of view, radius 650, margin 10: at 6500 cm the place widens the view by 5.7.
    const FCase Cases[] = {
        {FVector(6500.0, 0.0, 0.0), true},
        {FVector(-600.0, 0.0, 0.0), true},                                   // within its radius, even behind
        {FVector(6500.0 * std::cos(0.99), 6500.0 * std::sin(0.99), 0.0), true},     // 56.7 < 60.7
        {FVector(6500.0 * std::cos(1.08), 6500.0 * std::sin(1.08), 0.0), false},    // 61.9 > 60.7
        {FVector(-6500.0, 0.0, 0.0), false},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(AMorvekTutorialTest::IsPlaceInView(Eye, Ahead, 90.0f, C.Place, 650.0f, 10.0f), C.bInView) << C.Place.ToString();
}

TEST(TutorialTest, TheWayToTheVoidsEdgeGoesRoundACrabThatHasShownItself)
{
    const FVector Side(0.0, 200.0, 0.0);   // the crab's near side; its zone ends 400 + 200 cm toward -Y
    struct FCase
    {
        FVector Here;
        bool bAppeared;
        FVector Detour;
    };
    const FCase Cases[] = {
        {FVector(800.0, 80.0, 90.0), true, FVector(800.0, -400.0, 90.0)},   // from the exit mirror: round its near end
        {FVector(800.0, 80.0, 90.0), false, FVector::ZeroVector},            // hidden: it grabs nobody
        {FVector(-650.0, -330.0, 90.0), true, FVector::ZeroVector},          // already past the line (within 80 cm)
        {FVector(-650.0, -310.0, 90.0), true, FVector(-650.0, -400.0, 90.0)},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(AMorvekTutorialTest::ComputeCrabDetour(C.Here, C.bAppeared, Side, 400.0f), C.Detour) << C.Here.ToString();
}

TEST(TutorialTest, TheFirstTreeAttemptHoldsOneLongJumpThenShortPresses)
{
    struct FCase
    {
        float Seconds;
        bool bHeld;
    };
    const FCase Cases[] = {
        {0.79f, false}, {0.8f, true},  {1.09f, true},  {1.12f, false},   // the long jump and its release
        {1.16f, true},  {1.31f, false}, {1.46f, true}, {1.61f, false},   // pressed 0.15 s of every 0.3 s
        {2.76f, true},  {2.81f, false}, {3.0f, false},                    // and nothing after 2.8 s
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(AMorvekTutorialTest::IsFirstTreeJumpHeld(C.Seconds), C.bHeld) << C.Seconds;
}

TEST(TutorialTest, TheRowLayoutJudgesEveryNeighbouringPair)
{
    struct FCase
    {
        const char* Name;
        std::vector<FVector> Pads;
        bool bFlat, bEven, bSeparate;
    };
    const FCase Cases[] = {
        {"a good row", {FVector(0, 0, 900), FVector(192, -200, 900), FVector(384, 0, 900.4)}, true, true, true},
        {"the last pair drops a centimetre", {FVector(0, 0, 900), FVector(192, -200, 900), FVector(384, 0, 899)}, false, true, true},
        {"the last step is long", {FVector(0, 0, 900), FVector(192, -200, 900), FVector(385.5, 0, 900)}, true, false, true},
        {"two hang at one depth", {FVector(0, 0, 900), FVector(192, -200, 900), FVector(384, -250, 900)}, true, true, false},
        {"one pad", {FVector(0, 0, 900)}, true, true, true},
    };
    for (const FCase& C : Cases)
    {
        const AMorvekTutorialTest::FRowLayout Row = AMorvekTutorialTest::JudgeRowLayout(C.Pads);
        EXPECT_EQ(Row.bFlat, C.bFlat) << C.Name;
        EXPECT_EQ(Row.bEven, C.bEven) << C.Name;
        EXPECT_EQ(Row.bSeparate, C.bSeparate) << C.Name;
    }
    EXPECT_DOUBLE_EQ(AMorvekTutorialTest::JudgeRowLayout(Cases[0].Pads).Step, 192.0);
}

TEST(TutorialTest, TheFirstTreeGivesNoWayUpOnlyForAJumpThatComesBackDown)
{
    struct FCase
    {
        const char* Name;
        float Highest;
        int32 Kicks;
        double FeetAbovePath;
        bool bPass;
    };
    // The platforms hang 384 cm above the path: the feet must stay below 324.
    const FCase Cases[] = {
        {"jumped and came down", 155.0f, 0, 2.0, true},
        {"never rose 60 cm", 60.0f, 0, 2.0, false},
        {"came within 60 cm of the platforms", 324.0f, 0, 2.0, false},
        {"kicked off the stem", 155.0f, 1, 2.0, false},
        {"ended up 30 cm above the path", 155.0f, 0, 30.0, false},
    };
    for (const FCase& C : Cases)
        EXPECT_EQ(AMorvekTutorialTest::IsNoWayUpAtFirstTree(C.Highest, 384.0, C.Kicks, C.FeetAbovePath), C.bPass) << C.Name;
}
