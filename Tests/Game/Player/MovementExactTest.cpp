// The exact movement model on a flat test world: a floor at z = 0 (optionally ending at a ledge),
// an optional wall, and a stand-in for the character movement that carries out the handed-over
// velocity, lands on the floor and falls off the ledge.

#include "Player/MorvekExactMovement.h"
#include "Player/MorvekExactMovementHost.h"
#include "Player/MorvekMovementProfileTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr double Dt = 1.0 / 120.0;

class FFlatWorldHost : public IMorvekExactMovementHost
{
public:
    // ---- World ----
    bool bHasWall = false;
    double WallX = 0.0;          // a wall facing -X
    bool bWallNoKick = false;
    double LedgeX = 1e9;         // no floor beyond
    static constexpr double Radius = 34.0;

    // ---- Player ----
    FMorvekProfileValues Values;
    bool b3D = false;
    FVector2D MoveInput = FVector2D(0.0, 0.0);
    double Yaw = 0.0;
    float Facing = 1.0f;
    bool bBusy = false;
    ESwordState Sword = ESwordState::Idle;
    bool bGuarding = false;
    bool bSuper = false;
    float Dilation = 1.0f;
    int32 Cancels = 0;

    // ---- Character movement ----
    bool bEnabled = true;
    bool bWalking = true;
    FVector Velocity = FVector::ZeroVector;
    FVector Location = FVector::ZeroVector;

    // ---- Facts ----
    int32 DashStarts = 0;
    int32 WallJumps = 0;
    FVector2D LastWallJumpNormal;
    FFacts Facts;
    int32 SlideCues = 0;
    bool bDashingFact = false;
    int32 DashFactClears = 0;

    float GetValue(const FString& Key, float Default) const override
    {
        const auto It = Values.find(Key);
        return It == Values.end() ? Default : It->second;
    }
    bool Is3D() const override { return b3D; }
    FVector2D GetMoveInput() const override { return MoveInput; }
    bool GetControlYaw(double& Out) const override { Out = Yaw; return true; }
    FVector GetForwardVector() const override { return FRotator(0.0, Yaw, 0.0).Vector(); }
    float GetFacing() const override { return Facing; }
    void SetFacing(float F) override { Facing = F; }
    bool IsBusy() const override { return bBusy; }
    ESwordState GetSwordState() const override { return Sword; }
    bool IsGuarding() const override { return bGuarding; }
    bool IsSuperRunning() const override { return bSuper; }
    void CancelAttack() override { ++Cancels; }
    float GetTimeDilation() const override { return Dilation; }
    bool IsMovementEnabled() const override { return bEnabled; }
    bool IsMovingOnGround() const override { return bEnabled && bWalking; }
    bool IsFalling() const override { return bEnabled && !bWalking; }
    void SetFalling() override { bWalking = false; }
    void SetWalking() override { bWalking = true; }
    FVector GetMovementVelocity() const override { return Velocity; }
    void SetMovementVelocity(const FVector& V) override { Velocity = V; }
    void ClearMovementForces() override {}
    FVector GetLocation() const override { return Location; }

    FMorvekWallProbe ProbeWall(const FVector2D& Direction, float Distance) const override
    {
        FMorvekWallProbe Probe;
        if (bHasWall && Direction.X > 0.5 && Location.X + Radius + Distance >= WallX)
        {
            Probe.bHit = true;
            Probe.Normal = FVector2D(-1.0, 0.0);
            Probe.bNoWallKick = bWallNoKick;
        }
        return Probe;
    }
    bool ProbeCeiling() const override { return false; }
    bool ProbeFloor(const FVector& From, const FVector& To, float& OutTime) const override
    {
        if (From.Z >= 0.0 && To.Z < 0.0 && To.X < LedgeX)
        {
            OutTime = float(From.Z / (From.Z - To.Z));
            return true;
        }
        return false;
    }
    void NoteDashStarted() override { ++DashStarts; }
    void NoteWallJump(const FVector2D& Normal) override
    {
        ++WallJumps;
        LastWallJumpNormal = Normal;
    }
    void MirrorFacts(const FFacts& InFacts) override
    {
        Facts = InFacts;
        bDashingFact = InFacts.bDashing;
        if (InFacts.bSlideBegan)
            ++SlideCues;
    }
    void ClearDashFacts(bool) override
    {
        bDashingFact = false;
        ++DashFactClears;
    }
    void NoteDashCut(double) override {}

    // The character movement's update: the velocity applied with the floor, the ledge and the wall.
    void Carry(double Seconds)
    {
        if (!bEnabled)
            return;
        FVector Next = Location + Velocity * Seconds;
        if (bHasWall)
            Next.X = FMath::Min(Next.X, WallX - Radius);
        if (bWalking)
        {
            if (Next.X >= LedgeX)
                bWalking = false;
            else
                Next.Z = 0.0;
        }
        else if (Next.Z <= 0.0 && Next.X < LedgeX && Velocity.Z <= 0.0)
        {
            Next.Z = 0.0;
            bWalking = true;
        }
        Location = Next;
    }
};
}

class MovementExactTest : public ::testing::Test
{
protected:
    FFlatWorldHost Host;
    FMorvekExactMovement Model{&Host};

    void SetUp() override { Model.bExact = true; }

    // One frame of Seconds: the model, then the character movement carrying out its velocity.
    void Frame(double Seconds = Dt)
    {
        Model.SimulateExact(float(Seconds));
        Host.Carry(Seconds);
    }
    void Frames(int32 Count, double Seconds = Dt)
    {
        for (int32 I = 0; I < Count; ++I)
            Frame(Seconds);
    }
    // Starts falling from Height with no speed.
    void DropFrom(double Height)
    {
        Host.Location = FVector(0.0, 0.0, Height);
        Host.bWalking = false;
        Model.bOnGround = false;
    }
    // Frames until the model stands on the floor (at most Limit).
    int32 FramesUntilGrounded(int32 Limit = 1000)
    {
        for (int32 I = 1; I <= Limit; ++I)
        {
            Frame();
            if (Model.bOnGround)
                return I;
        }
        return -1;
    }
};

TEST_F(MovementExactTest, StepsAreFixedAndLeftoverTimeCarries)
{
    Frame(0.5);
    EXPECT_EQ(Model.StepCount, 24);
    EXPECT_NEAR(Model.TimeCarry, 0.3f, 1e-5f);
    Frame(0.0001);   // 0.3001 s still waiting: another 24 steps
    EXPECT_EQ(Model.StepCount, 48);
    EXPECT_NEAR(Model.TimeCarry, 0.1001f, 1e-5f);

    // A frame a hair short of a step (within a hundredth of it) still steps once, carrying nothing.
    FMorvekExactMovement Fresh(&Host);
    Fresh.bExact = true;
    Fresh.SimulateExact(float(Dt * 0.995));
    EXPECT_EQ(Fresh.StepCount, 1);
    EXPECT_EQ(Fresh.TimeCarry, 0.0f);
    // Half a step runs the step that covers it and owes the other half; the next half runs none.
    Fresh.SimulateExact(float(Dt * 0.5));
    EXPECT_EQ(Fresh.StepCount, 2);
    EXPECT_NEAR(Fresh.TimeCarry, float(-Dt * 0.5), 1e-6f);
    Fresh.SimulateExact(float(Dt * 0.5));
    EXPECT_EQ(Fresh.StepCount, 2);
    EXPECT_EQ(Fresh.TimeCarry, 0.0f);
}

TEST_F(MovementExactTest, RunAcceleratesToRunSpeedAndHandsOverTheDisplacement)
{
    Host.MoveInput = FVector2D(1.0, 0.0);
    Frame(1.0 / 60.0);   // two steps: 87.5 then 175 cm/s
    EXPECT_NEAR(Model.Velocity2D.X, 175.0, 1e-3);
    EXPECT_NEAR(Host.Velocity.X, (87.5 + 175.0) / 120.0 * 60.0, 1e-3);
    Frames(10, 1.0 / 60.0);
    EXPECT_NEAR(Model.Velocity2D.X, 512.0, 1e-6);
    EXPECT_EQ(Host.Facing, 1.0f);

    // A profile's own run speed, and the facing turning with the input.
    Host.Values["runSpeed"] = 300.0f;
    Host.MoveInput = FVector2D(-0.5, 0.0);
    Frames(30);
    EXPECT_NEAR(Model.Velocity2D.X, -300.0, 1e-6);
    EXPECT_EQ(Host.Facing, -1.0f);

    // Under the dead zone the run brakes to a stop at the ground deceleration.
    Host.MoveInput = FVector2D(-0.3, 0.0);
    Frame();
    EXPECT_NEAR(Model.Velocity2D.X, -300.0 + 13500.0 / 120.0, 1e-4);
}

TEST_F(MovementExactTest, JumpPressIsBufferedForTwelveHundredthsOfASecond)
{
    // How many frames a fall from 300 cm takes, then the same fall with the press made earlier.
    DropFrom(300.0);
    const int32 Landing = FramesUntilGrounded();
    ASSERT_GT(Landing, 30);

    struct FCase
    {
        int32 StepsEarly;   // press this many steps before the landing step
        bool bJumps;
    };
    for (const FCase Case : {FCase{12, true}, FCase{14, true}, FCase{15, false}, FCase{16, false}})   // 0.1 s .. 0.133 s
    {
        SCOPED_TRACE(Case.StepsEarly);
        FFlatWorldHost Fresh;
        Host = Fresh;
        Model = FMorvekExactMovement(&Host);
        Model.bExact = true;
        DropFrom(300.0);
        Frames(Landing - Case.StepsEarly);
        Model.PressButtons(true, false);
        Frames(Case.StepsEarly - 1);
        EXPECT_FALSE(Model.bOnGround);
        Frame();   // the landing step
        EXPECT_EQ(Model.VerticalSpeed > 1000.0f, Case.bJumps);
    }
}

TEST_F(MovementExactTest, CoyoteTimeAfterWalkingOffALedge)
{
    for (const auto& [StepsOff, bJumps] : std::vector<std::pair<int32, bool>>{{10, true}, {11, true}, {13, false}})
    {
        SCOPED_TRACE(StepsOff);
        Host = FFlatWorldHost();
        Model = FMorvekExactMovement(&Host);
        Model.bExact = true;
        Host.LedgeX = 0.5;
        Host.Values["runSpeed"] = 60.0f;   // one step crosses the ledge
        Host.MoveInput = FVector2D(1.0, 0.0);
        int32 Guard = 0;
        while (Host.bWalking && ++Guard < 200)
            Frame();
        ASSERT_FALSE(Host.bWalking);
        Frame();   // the model's first step off the ground
        ASSERT_FALSE(Model.bOnGround);
        Frames(StepsOff - 1);
        Model.PressButtons(true, false);
        Frame();
        EXPECT_EQ(Model.VerticalSpeed > 1000.0f, bJumps);
    }
}

TEST_F(MovementExactTest, JumpCutAppliesOnceWhileRising)
{
    Model.PressButtons(true, false);
    Frame();
    EXPECT_NEAR(Model.VerticalSpeed, 1396.0f - 4352.0f / 120.0f, 1e-3f);
    EXPECT_EQ(Host.bWalking, false);
    Frames(4);
    const float Before = Model.VerticalSpeed;
    Model.ReleaseButtons(true, false);
    Frame();
    EXPECT_NEAR(Model.VerticalSpeed, Before * 0.35f - 4352.0f / 120.0f, 1e-3f);
    const float After = Model.VerticalSpeed;
    Frame();
    EXPECT_NEAR(Model.VerticalSpeed, After - 4352.0f / 120.0f, 1e-3f);

    // Released while falling: nothing to cut.
    Host = FFlatWorldHost();
    Model = FMorvekExactMovement(&Host);
    Model.bExact = true;
    Model.PressButtons(true, false);
    Frame();
    int32 Guard = 0;
    while (Model.VerticalSpeed > 0.0f && ++Guard < 200)
        Frame();
    const float Falling = Model.VerticalSpeed;
    Model.ReleaseButtons(true, false);
    Frame();
    EXPECT_NEAR(Model.VerticalSpeed, Falling - 6600.0f / 120.0f, 1e-3f);
}

TEST_F(MovementExactTest, DashRunsItsTimeThenCoolsDownWithABufferedPress)
{
    Model.PressButtons(false, true);
    Model.ReleaseButtons(false, true);
    Frame();
    EXPECT_TRUE(Model.bDashActive);
    EXPECT_TRUE(Host.bDashingFact);
    EXPECT_EQ(Host.DashStarts, 1);
    EXPECT_EQ(Host.Cancels, 1);   // a dash cancels the swing
    EXPECT_EQ(Model.DashHeading, FVector2D(1.0, 0.0));   // toward the facing without input
    EXPECT_NEAR(Model.Velocity2D.X, 1620.0, 1e-6);
    Frames(18);
    EXPECT_TRUE(Model.bDashActive);   // 19 steps: 0.158 s
    Frame();
    EXPECT_FALSE(Model.bDashActive);
    EXPECT_NEAR(Model.Velocity2D.X, 512.0, 1e-6);
    EXPECT_NEAR(Host.Location.X, (19.0 * 1620.0 + 512.0) / 120.0, 1e-3);   // the last step runs

    // Cooldown 0.42 s from the start (step 1), so the first step allowed is step 52. A press at
    // 0.3 s expires in its 0.08 s buffer before that; one at 0.358 s waits and dashes at step 52.
    Frames(36 - 20);
    Model.PressButtons(false, true);
    Frames(40);
    EXPECT_EQ(Host.DashStarts, 1);

    Host = FFlatWorldHost();
    Model = FMorvekExactMovement(&Host);
    Model.bExact = true;
    Model.PressButtons(false, true);
    Frames(43);
    Model.PressButtons(false, true);
    Frames(8);
    EXPECT_EQ(Host.DashStarts, 1);
    Frame();
    EXPECT_EQ(Host.DashStarts, 2);
    EXPECT_EQ(Model.StepCount, 52);
}

// A press the next step can take starts the dash at the press (the host told then); what the
// player becomes before that step does not undo it, and what ends a running dash drops it.
TEST_F(MovementExactTest, ADashStartedAtItsPressIsCarriedOutOrEndedAsARunningDash)
{
    struct FCase
    {
        const char* Name;
        std::function<void(FFlatWorldHost&, FMorvekExactMovement&)> BeforeStep;
        bool bDashes;
    };
    const FCase Cases[] = {
        {"nothing", [](FFlatWorldHost&, FMorvekExactMovement&) {}, true},
        {"busy", [](FFlatWorldHost& H, FMorvekExactMovement&) { H.bBusy = true; }, true},
        {"guarding", [](FFlatWorldHost& H, FMorvekExactMovement&) { H.bGuarding = true; }, true},
        {"in a hit-stop frame first", [](FFlatWorldHost& H, FMorvekExactMovement& M) {
             H.Dilation = 0.05f;
             M.SimulateExact(float(Dt));
             H.Dilation = 1.0f;
         }, true},
        {"launched", [](FFlatWorldHost&, FMorvekExactMovement& M) { M.Launch(FVector(200.0, 0.0, 0.0), 0.2f); }, false},
        {"stopped for a frame", [](FFlatWorldHost& H, FMorvekExactMovement& M) {
             H.bEnabled = false;
             M.SimulateExact(float(Dt));
             H.bEnabled = true;
         }, false},
    };
    for (const FCase& C : Cases)
    {
        SCOPED_TRACE(C.Name);
        Host = FFlatWorldHost();
        Model = FMorvekExactMovement(&Host);
        Model.bExact = true;
        Frames(2);
        Model.PressButtons(false, true);
        EXPECT_EQ(Host.DashStarts, 1) << "told at the press";
        const int32 Clears = Host.DashFactClears;
        C.BeforeStep(Host, Model);
        Frame();
        EXPECT_EQ(Model.bDashActive, C.bDashes);
        EXPECT_EQ(Host.DashStarts, 1) << "told once";
        EXPECT_EQ(Host.DashFactClears > Clears, !C.bDashes) << "an ended start stops evading";
        Frames(12);
        EXPECT_EQ(Host.DashStarts, 1) << "no second start from the same press";
    }
}

TEST_F(MovementExactTest, DashDirectionByInputFacingViewAndWall)
{
    Host.Facing = -1.0f;
    Model.PressButtons(false, true);
    Frame();
    EXPECT_EQ(Model.DashHeading, FVector2D(-1.0, 0.0));

    Host = FFlatWorldHost();
    Model = FMorvekExactMovement(&Host);
    Model.bExact = true;
    Host.b3D = true;
    Host.Yaw = 90.0;   // forward is +Y
    Model.PressButtons(false, true);
    Frame();
    EXPECT_NEAR(Model.DashHeading.X, 0.0, 1e-9);
    EXPECT_NEAR(Model.DashHeading.Y, 1.0, 1e-9);

    Host = FFlatWorldHost();
    Model = FMorvekExactMovement(&Host);
    Model.bExact = true;
    Host.b3D = true;
    Host.MoveInput = FVector2D(1.0, 0.0);   // right of yaw 0 is +Y
    Model.PressButtons(false, true);
    Frame();
    EXPECT_NEAR(Model.DashHeading.Y, 1.0, 1e-9);
}

TEST_F(MovementExactTest, OneAirDashUntilLanding)
{
    DropFrom(3000.0);
    Model.PressButtons(false, true);
    Frame();
    EXPECT_TRUE(Model.bDashActive);
    EXPECT_EQ(Model.VerticalSpeed, 0.0f);   // level
    EXPECT_FALSE(Model.bAirDashAvailable);
    Frames(60);
    Model.PressButtons(false, true);
    Frames(10);
    EXPECT_EQ(Host.DashStarts, 1);
    FramesUntilGrounded(2000);
    Frame();
    EXPECT_TRUE(Model.bAirDashAvailable);
}

TEST_F(MovementExactTest, GroundJumpOutOfADashSprintsAndAnAirDashKeepsThePress)
{
    Host.MoveInput = FVector2D(1.0, 0.0);
    Model.PressButtons(false, true);
    Frames(3);
    Model.PressButtons(true, false);
    Frame();
    EXPECT_FALSE(Model.bDashActive);
    EXPECT_TRUE(Model.bSprinting);
    EXPECT_NEAR(Model.Velocity2D.X, 512.0 * 1.5, 1e-6);
    EXPECT_GT(Model.VerticalSpeed, 1000.0f);

    // In the air without coyote time the press waits for the dash's end.
    Host = FFlatWorldHost();
    Model = FMorvekExactMovement(&Host);
    Model.bExact = true;
    DropFrom(3000.0);
    Model.PressButtons(false, true);
    Frame();
    Model.PressButtons(true, false);
    Frame();
    EXPECT_TRUE(Model.bDashActive);
    EXPECT_FALSE(Model.bJumpPressUsed);
}

TEST_F(MovementExactTest, WallSlideCapsTheFallAndWallJumpPushesAway)
{
    Host.bHasWall = true;
    Host.WallX = 40.0;
    DropFrom(2000.0);
    Host.MoveInput = FVector2D(1.0, 0.0);
    Frames(60);
    EXPECT_TRUE(Model.bOnWall);
    EXPECT_TRUE(Host.Facts.bWallSliding);
    EXPECT_EQ(Host.Facts.WallNormal, FVector(-1.0, 0.0, 0.0));
    EXPECT_EQ(Host.SlideCues, 1);
    EXPECT_NEAR(Model.VerticalSpeed, -208.0f, 1e-3f);
    EXPECT_EQ(Host.Facing, -1.0f);   // turned away from the wall

    Model.PressButtons(true, false);
    Frame();
    EXPECT_EQ(Host.WallJumps, 1);
    EXPECT_EQ(Host.LastWallJumpNormal, FVector2D(-1.0, 0.0));
    EXPECT_NEAR(Model.Velocity2D.X, -632.0, 1e-6);
    EXPECT_NEAR(Model.VerticalSpeed, 1352.0f - 4352.0f / 120.0f, 1e-3f);
    // The lock holds the speed against the input for 0.14 s; the wall is soon left behind.
    Frames(3);
    EXPECT_FALSE(Model.bOnWall);
    Frames(12);
    EXPECT_NEAR(Model.Velocity2D.X, -632.0, 1e-6);
    Frames(3);
    EXPECT_GT(Model.Velocity2D.X, -632.0);
}

TEST_F(MovementExactTest, WallCoyoteUsesTheLastWallAndNoWallKickNeverSlides)
{
    Host.bHasWall = true;
    Host.WallX = 40.0;
    DropFrom(2000.0);
    Host.MoveInput = FVector2D(1.0, 0.0);
    Frames(30);
    ASSERT_TRUE(Model.bOnWall);
    Host.MoveInput = FVector2D(0.0, 0.0);
    Frames(5);   // 0.042 s off the wall, inside its 0.08 s
    EXPECT_FALSE(Model.bOnWall);
    Model.PressButtons(true, false);
    Frame();
    EXPECT_EQ(Host.WallJumps, 1);
    EXPECT_NEAR(Model.Velocity2D.X, -632.0, 1e-6);

    Host = FFlatWorldHost();
    Model = FMorvekExactMovement(&Host);
    Model.bExact = true;
    Host.bHasWall = true;
    Host.WallX = 40.0;
    Host.bWallNoKick = true;
    DropFrom(2000.0);
    Host.MoveInput = FVector2D(1.0, 0.0);
    Frames(60);
    EXPECT_FALSE(Model.bOnWall);
    EXPECT_LT(Model.VerticalSpeed, -1000.0f);
}

TEST_F(MovementExactTest, GuardSlowsTheRunOnTheGroundAndInTheAir)
{
    Host.bGuarding = true;
    Host.MoveInput = FVector2D(1.0, 0.0);
    Frames(60);
    EXPECT_NEAR(Model.Velocity2D.X, 512.0 * 0.3, 1e-3);

    Host = FFlatWorldHost();
    Model = FMorvekExactMovement(&Host);
    Model.bExact = true;
    Host.bGuarding = true;
    Host.MoveInput = FVector2D(1.0, 0.0);
    DropFrom(5000.0);
    Frames(60);
    EXPECT_NEAR(Model.Velocity2D.X, 512.0 * 0.5, 1e-3);
}

TEST_F(MovementExactTest, HitStopHoldsTheModelAndItResumes)
{
    Host.MoveInput = FVector2D(1.0, 0.0);
    Frames(3);
    const int64 Steps = Model.StepCount;
    const FVector2D V = Model.Velocity2D;
    Host.Dilation = 0.05f;
    Frames(5);
    EXPECT_EQ(Model.StepCount, Steps);
    EXPECT_EQ(Host.Velocity, FVector::ZeroVector);
    EXPECT_EQ(Model.Velocity2D, V);
    Host.Dilation = 1.0f;
    Frame();
    EXPECT_EQ(Model.StepCount, Steps + 1);
}

TEST_F(MovementExactTest, LaunchPogoAndRecoil)
{
    Model.Launch(FVector(300.0, 200.0, 500.0), 0.4f);
    EXPECT_EQ(Model.Velocity2D, FVector2D(300.0, 0.0));   // the side view drops Y
    EXPECT_FALSE(Model.bOnGround);
    EXPECT_FALSE(Host.bWalking);
    Frame();
    EXPECT_NEAR(Model.Velocity2D.X, 300.0 - 1200.0 / 120.0, 1e-6);   // dragged by the knock

    Model.PogoLaunch(1080.0f, FVector2D(100.0, 50.0));
    EXPECT_EQ(Model.VerticalSpeed, 1080.0f);
    EXPECT_EQ(Model.Velocity2D, FVector2D(100.0, 0.0));
    EXPECT_TRUE(Model.bAirDashAvailable);

    Host.Facing = 1.0f;
    Model.StartRecoil(392.0f, 0.07f);
    Frame();
    EXPECT_EQ(Model.Velocity2D, FVector2D(-392.0, 0.0));
    Model.StartRecoil(392.0f, 0.0f);   // no length: ignored
    EXPECT_NEAR(Model.RecoilTime, 0.07f - 1.0f / 120.0f, 1e-6f);

    // Off, the model takes no launches.
    Model.bExact = false;
    Model.Launch(FVector(0.0, 0.0, 900.0), 0.0f);
    EXPECT_NE(Model.VerticalSpeed, 900.0f);
}

TEST_F(MovementExactTest, StoppedMovementFlagsAResyncFromTheCharacterVelocity)
{
    Host.bEnabled = false;
    Frame();
    EXPECT_TRUE(Model.bNeedsSync);
    Host.bEnabled = true;
    Host.Velocity = FVector(250.0, 0.0, 400.0);
    Frame();
    EXPECT_FALSE(Model.bNeedsSync);
    EXPECT_FALSE(Model.bOnGround);
    EXPECT_NEAR(Model.Velocity2D.X, 250.0 - 4800.0 / 120.0, 1e-4);
}
