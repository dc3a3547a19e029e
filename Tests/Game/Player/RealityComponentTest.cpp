// The reality component: shift requests and refusals, the blend, the events, the lane pull, the
// cut grace and the immediate mode change.
#include "Support/CombatTestTypes.h"

#include <gtest/gtest.h>

namespace
{
// One broadcast of either shift delegate. The fixture stores these in arrival order, so a test can
// see that a start comes first and that its finish carries the same Count.
struct FShiftEvent
{
    bool bStarted;
    ERealityMode Mode;   // the target of a start, the mode of a finish
    int32 Count;
};

// The fixture owns the world and records the events, while Player and Reality are plain pointers
// to objects living in that world. The clock stands at 1.0 when a test body begins, and the
// absolute times in the tests build on that.
class RealityComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Player = World.SpawnPlayer();
        Reality = Player->Reality;
        // The mode being left is not recorded, because the tests compare only the target and the
        // count.
        Reality->OnShiftStarted.AddLambda([this](ERealityMode, ERealityMode To, int32 Count) {
            Events.push_back({true, To, Count});
        });
        Reality->OnShiftFinished.AddLambda([this](ERealityMode Mode, int32 Count) {
            Events.push_back({false, Mode, Count});
        });
        // A shift requested first thing in a test therefore starts at 1.0 and, lasting 0.9 s, ends
        // at 1.9.
        World.RunUntil(1.0);
    }
    // Gives the component a lane along X at depth LaneY. The anchor sits at X 0, so with a Radius
    // of 2000 a player at X 100 is captured and one at X 3000 is not.
    void SetLane(float LaneY, float Radius)
    {
        Reality->bHasSideLane = true;
        Reality->SideLaneY = LaneY;
        Reality->SideLaneAnchor = FVector(0, LaneY, 0);
        Reality->SideLaneRadius = Radius;
    }

    FCombatTestWorld World;
    ATestCombatPlayer* Player = nullptr;
    URealityComponent* Reality = nullptr;
    std::vector<FShiftEvent> Events;
};
}

TEST_F(RealityComponentTest, ShiftBlendRunsOverTheCutAndModeChangesAtTheEnd)
{
    EXPECT_EQ(Reality->Mode, ERealityMode::Side2D);
    ASSERT_TRUE(Reality->RequestShift(ERealityMode::FirstPerson3D));
    EXPECT_TRUE(Reality->bShifting);
    EXPECT_EQ(Reality->Mode, ERealityMode::Side2D) << "the old mode holds until the end";
    EXPECT_EQ(Reality->ShiftCount, 1);

    // The blend is a smoothstep, t * t * (3 - 2 * t), over the 0.9 s shift. At 1.225 the shift is
    // 0.225 / 0.9 = 0.25 through, which gives 0.0625 * 2.5 = 0.15625; three quarters through gives
    // 0.84375.
    struct FCase { double T; float Blend; };
    for (const FCase& C : {FCase{1.225, 0.15625f}, FCase{1.45, 0.5f}, FCase{1.675, 0.84375f}})
    {
        World.RunUntil(C.T);
        EXPECT_NEAR(Reality->GetShiftBlend(), C.Blend, 0.005f) << "at " << C.T;
    }
    // The two times bracket the end at 1.9, so neither a shift that stops early nor one that runs
    // on would pass.
    World.RunUntil(1.899);
    EXPECT_TRUE(Reality->bShifting);
    World.RunUntil(1.901);
    EXPECT_FALSE(Reality->bShifting);
    EXPECT_EQ(Reality->Mode, ERealityMode::FirstPerson3D);
    EXPECT_FLOAT_EQ(Reality->GetShiftBlend(), 1.0f);
    EXPECT_NEAR(Reality->LastShiftEndTime, 1.9f, 0.002f);
    EXPECT_EQ(Player->AppliedModes.back(), ERealityMode::FirstPerson3D);

    ASSERT_EQ(Events.size(), 2u);
    EXPECT_TRUE(Events[0].bStarted);
    EXPECT_EQ(Events[0].Mode, ERealityMode::FirstPerson3D);
    EXPECT_FALSE(Events[1].bStarted);
    EXPECT_EQ(Events[1].Mode, ERealityMode::FirstPerson3D);
    EXPECT_EQ(Events[1].Count, 1);

    // Back to the side view: the blend falls the same way.
    World.RunUntil(2.4);
    // By 2.4 the cooldown that began at 1.9 has run out, so the toggle is accepted. This shift
    // runs from 2.4 to 3.3, which puts its middle at 2.85.
    ASSERT_TRUE(Reality->ToggleMode());
    World.RunUntil(2.85);
    EXPECT_NEAR(Reality->GetShiftBlend(), 0.5f, 0.005f);
    World.RunUntil(3.4);
    EXPECT_EQ(Reality->Mode, ERealityMode::Side2D);
    EXPECT_FLOAT_EQ(Reality->GetShiftBlend(), 0.0f);
}

TEST_F(RealityComponentTest, RefusalsChangeNothing)
{
    // Asked before any shift has run, so the count of 1 checked below also shows that this refusal
    // was not counted.
    EXPECT_FALSE(Reality->RequestShift(ERealityMode::Side2D)) << "the current mode";
    ASSERT_TRUE(Reality->RequestShift(ERealityMode::FirstPerson3D));
    EXPECT_FALSE(Reality->RequestShift(ERealityMode::Side2D)) << "during a shift";
    EXPECT_FALSE(Reality->ToggleMode());
    EXPECT_EQ(Reality->ShiftCount, 1);
    World.RunUntil(1.91);
    ASSERT_FALSE(Reality->bShifting);

    const double End = Reality->LastShiftEndTime;
    // The cooldown is measured from the end of the last shift, not from its request. A toggle 0.3
    // s after it is refused and one 0.401 s after it is accepted.
    World.RunUntil(End + 0.3);
    EXPECT_FALSE(Reality->ToggleMode()) << "inside the cooldown";
    EXPECT_EQ(Reality->ShiftCount, 1);
    World.RunUntil(End + 0.401);
    EXPECT_TRUE(Reality->ToggleMode());
    EXPECT_EQ(Reality->ShiftCount, 2);

    ATestProp* NotAPlayer = World.SpawnAt<ATestProp>(FVector::ZeroVector);
    // The owner is a prop rather than a player, so there is nobody to shift and the request is
    // refused even though the component is registered.
    URealityComponent* Stray = NewObject<URealityComponent>(NotAPlayer);
    Stray->RegisterComponent();
    EXPECT_FALSE(Stray->RequestShift(ERealityMode::FirstPerson3D));
}

TEST_F(RealityComponentTest, CutGraceCoversTheShiftAndAShortTimeAfter)
{
    EXPECT_FALSE(Reality->IsInCutGrace());
    Reality->RequestShift(ERealityMode::FirstPerson3D);
    // Grace and input block both begin with the request itself, before any tick has run.
    EXPECT_TRUE(Reality->IsInCutGrace());
    EXPECT_TRUE(Player->IsInputBlocked());
    World.RunUntil(1.91);
    ASSERT_FALSE(Reality->bShifting);
    const double End = Reality->LastShiftEndTime;
    // The two part ways here: input returns as soon as the shift ends, while the grace lasts 0.35
    // s longer, so 0.3 s is inside it and 0.36 s is outside.
    World.RunUntil(End + 0.3);
    EXPECT_TRUE(Reality->IsInCutGrace());
    EXPECT_FALSE(Player->IsInputBlocked());
    World.RunUntil(End + 0.36);
    EXPECT_FALSE(Reality->IsInCutGrace());
}

TEST_F(RealityComponentTest, ControlRotationFollowsTheFacingBothWays)
{
    Player->Facing = -1.0f;
    Reality->RequestShift(ERealityMode::FirstPerson3D);
    // The rotation is set at the request, so the 3D view already looks the way the side view
    // faced: facing -1 becomes yaw 180, with a fixed pitch of 9.
    EXPECT_DOUBLE_EQ(Player->ControlRotation.Yaw, 180.0);
    EXPECT_DOUBLE_EQ(Player->ControlRotation.Pitch, 9.0);
    World.RunUntil(2.5);

    // Going back, the facing is taken from the X part of the look direction. Yaw 180 gives -1 and
    // yaw 0 gives 1, each starting from the opposite facing so that the change shows. Yaw 90 looks
    // along the depth axis, has no side to choose, and keeps the old facing.
    struct FCase { double Yaw; float FacingBefore; float FacingAfter; };
    for (const FCase& C : {FCase{180.0, 1.0f, -1.0f}, FCase{0.0, -1.0f, 1.0f}, FCase{90.0, -1.0f, -1.0f}})
    {
        Player->Facing = C.FacingBefore;
        Player->ControlRotation = FRotator(0.0, C.Yaw, 0.0);
        Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
        World.RunFor(0.5);
        ASSERT_TRUE(Reality->RequestShift(ERealityMode::Side2D));
        EXPECT_EQ(Player->Facing, C.FacingAfter) << "looking at yaw " << C.Yaw;
        // The shift takes 0.9 s of this second. The remaining 0.1 s and the 0.5 s at the top of
        // the next pass together outlast the cooldown.
        World.RunFor(1.0);
    }

    // Without a controller the rotation is left alone.
    Player->bHasController = false;
    Player->ControlRotation = FRotator(1.0, 2.0, 3.0);
    World.RunFor(0.5);
    ASSERT_TRUE(Reality->RequestShift(ERealityMode::FirstPerson3D));
    EXPECT_EQ(Player->ControlRotation, FRotator(1.0, 2.0, 3.0));
}

TEST_F(RealityComponentTest, ShiftToTheSideViewPullsOntoTheLaneAlongTheCurve)
{
    Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    SetLane(0.0f, 2000.0f);
    Player->SetActorLocation(FVector(100, 300, 0));
    World.RunFor(0.5);
    ASSERT_TRUE(Reality->RequestShift(ERealityMode::Side2D));
    const double Start = World.Now();
    World.RunUntil(Start + 0.45);
    // Half-way through the shift the smoothstep has covered half the offset.
    EXPECT_NEAR(Player->GetActorLocation().Y, 150.0, 2.0);
    // At 0.675 / 0.9 = 0.75 of the shift the curve has covered 0.84375 of the way, leaving 300 *
    // 0.15625 = 46.9 cm of depth.
    World.RunUntil(Start + 0.675);
    EXPECT_NEAR(Player->GetActorLocation().Y, 300.0 * (1.0 - 0.84375), 2.0);
    World.RunUntil(Start + 0.95);
    EXPECT_FALSE(Reality->bShifting);
    EXPECT_NEAR(Player->GetActorLocation().Y, 0.0, 0.01) << "on the lane when the shift ends";
    EXPECT_DOUBLE_EQ(Player->GetActorLocation().X, 100.0);

    // In the side view the player is held on the lane every frame.
    Player->SetActorLocation(FVector(100, 40, 0));
    World.Tick();
    EXPECT_DOUBLE_EQ(Player->GetActorLocation().Y, 0.0);
    // Starts at a value that is not the lane's, so the 0 read below can only have come from the
    // call.
    float LaneY = -1.0f;
    EXPECT_TRUE(Reality->GetLaneAnchor(LaneY));
    EXPECT_EQ(LaneY, 0.0f);

    // Outside the capture region nothing pulls, and the anchor says so.
    Player->SetActorLocation(FVector(3000, 40, 0));
    World.Tick();
    EXPECT_DOUBLE_EQ(Player->GetActorLocation().Y, 40.0);
    EXPECT_FALSE(Reality->GetLaneAnchor(LaneY));
}

TEST_F(RealityComponentTest, NoLaneKeepsTheDepth)
{
    Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    Player->SetActorLocation(FVector(0, 300, 0));
    World.RunFor(0.5);
    ASSERT_TRUE(Reality->RequestShift(ERealityMode::Side2D));
    World.RunFor(1.0);
    EXPECT_EQ(Reality->Mode, ERealityMode::Side2D);
    EXPECT_DOUBLE_EQ(Player->GetActorLocation().Y, 300.0);
    // The snap share for a frame is the whole 1 once the shift is over, even though no lane is set
    // to snap to.
    EXPECT_FLOAT_EQ(Reality->GetSnapBlend(1.0f / 60.0f), 1.0f);
}

TEST_F(RealityComponentTest, ImmediateModeEndsARunningShiftWithItsFinishEvent)
{
    // A shift into 3D cut short half-way: the mode jumps, one finish pairs the start, no grace.
    ASSERT_TRUE(Reality->RequestShift(ERealityMode::FirstPerson3D));
    World.RunUntil(1.45);
    // Mode still reads Side2D here, since a running shift changes it only at the end. The call
    // must therefore end the shift even when the requested mode equals the current one.
    Reality->SetModeImmediate(ERealityMode::Side2D);
    EXPECT_FALSE(Reality->bShifting);
    EXPECT_EQ(Reality->Mode, ERealityMode::Side2D);
    EXPECT_FLOAT_EQ(Reality->GetShiftBlend(), 0.0f);
    EXPECT_FALSE(Reality->IsInCutGrace());
    ASSERT_EQ(Events.size(), 2u);
    EXPECT_TRUE(Events[0].bStarted);
    EXPECT_FALSE(Events[1].bStarted);
    EXPECT_EQ(Events[1].Mode, ERealityMode::Side2D);
    EXPECT_EQ(Events[1].Count, 1);
    // Runs well past 1.9, where the shift would have ended by itself, so a second finish would
    // show up in the list.
    World.RunFor(1.0);
    EXPECT_EQ(Events.size(), 2u) << "the cut-short shift never finishes again";

    // With no shift running nothing is told.
    Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    // The repeated call asks for the mode already set, and must be as silent as the change before
    // it.
    Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    EXPECT_EQ(Events.size(), 2u);
    EXPECT_EQ(Reality->Mode, ERealityMode::FirstPerson3D);
    EXPECT_FLOAT_EQ(Reality->GetShiftBlend(), 1.0f);
    EXPECT_EQ(Player->AppliedModes.back(), ERealityMode::FirstPerson3D);

    // A grace from an earlier shift that ended less than 0.35 s ago still holds.
    Reality->SetModeImmediate(ERealityMode::Side2D);
    World.RunFor(0.5);
    ASSERT_TRUE(Reality->RequestShift(ERealityMode::FirstPerson3D));
    World.RunFor(0.95);
    ASSERT_FALSE(Reality->bShifting);
    World.RunFor(0.45);
    ASSERT_TRUE(Reality->RequestShift(ERealityMode::Side2D));
    World.RunFor(0.3);
    Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    EXPECT_FALSE(Reality->IsInCutGrace()) << "the earlier shift ended 0.75 s ago";
}

TEST_F(RealityComponentTest, ZeroDurationFinishesInTheFirstTick)
{
    // A zero duration is allowed. The first tick completes the shift, and the start still gets its
    // finish, so listeners that pair the two stay balanced.
    Reality->CutDurationSeconds = 0.0f;
    ASSERT_TRUE(Reality->RequestShift(ERealityMode::FirstPerson3D));
    World.Tick();
    EXPECT_FALSE(Reality->bShifting);
    EXPECT_EQ(Reality->Mode, ERealityMode::FirstPerson3D);
    EXPECT_EQ(Events.size(), 2u);
}
