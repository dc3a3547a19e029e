// Character movement on small worlds of boxes: walking speed and braking, walls and sliding,
// jumping and landing, ledges, steps, the plane constraint, launches and the replaceable world.

#include "CollisionTestTypes.h"
#include "FrameworkTestTypes.h"

#include "Framework/Character.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Physics/CollisionProfile.h"
#include "Physics/CollisionScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Records landings, launches and mode changes for the tests to count, and can write a velocity
// from inside its own tick to show the order of character and movement updates.
class AMoveTestCharacter : public ACharacter
{
    MORVEK_CLASS(AMoveTestCharacter, ACharacter)
public:
    void Tick(float DeltaSeconds) override
    {
        Super::Tick(DeltaSeconds);
        if (bSetVelocityInTick)
        {
            GetCharacterMovement()->Velocity = VelocityToSet;
            // Cleared after one use, so later frames keep whatever velocity the movement makes of
            // it.
            bSetVelocityInTick = false;
        }
    }
    void OnLanded(const FHitResult& Hit) override
    {
        ++LandedCount;
        LastLandedHit = Hit;
    }
    void OnLaunched(FVector LaunchVelocity, bool bXYOverride, bool bZOverride) override
    {
        Super::OnLaunched(LaunchVelocity, bXYOverride, bZOverride);
        ++LaunchedCount;
        LastLaunch = LaunchVelocity;
    }
    void OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode) override
    {
        Super::OnMovementModeChanged(PrevMovementMode, PreviousCustomMode);
        // The component already holds the new mode when this is called, so the list is the
        // sequence of modes entered.
        ModeChanges.push_back(GetCharacterMovement()->MovementMode);
    }

    bool bSetVelocityInTick = false;
    FVector VelocityToSet = FVector::ZeroVector;
    int32 LandedCount = 0;
    FHitResult LastLandedHit;
    int32 LaunchedCount = 0;
    FVector LastLaunch = FVector::ZeroVector;
    std::vector<EMovementMode> ModeChanges;
};
MORVEK_IMPLEMENT_CLASS(AMoveTestCharacter, CLASS_None) {}

namespace
{
constexpr double Dt = 1.0 / 60.0;
// These two have to match the character's default capsule, since the helpers and the wall checks
// convert between its centre and its surface with them.
constexpr double HalfHeight = 88.0;
constexpr double Radius = 34.0;

// A world with a 40 x 40 m floor whose top is at Z = 0.
struct FMoveWorld
{
    // Centre at -50 plus a half height of 50 puts the top at 0, so feet heights are heights over
    // the floor.
    FMoveWorld() { AddBox(FVector(0.0, 0.0, -50.0), FVector(2000.0, 2000.0, 50.0)); }

    ABlockTestActor* AddBox(const FVector& Center, const FVector& HalfExtent)
    {
        ABlockTestActor* Box = World->SpawnActor<ABlockTestActor>(Center, FRotator(0.0, 0.0, 0.0));
        Box->Box->SetBoxExtent(HalfExtent);
        return Box;
    }
    // Feet at FeetZ (the capsule's bottom), facing +X.
    AMoveTestCharacter* SpawnCharacter(const FVector& FeetLocation)
    {
        // An actor's location is its capsule's centre, so feet at 2.15 spawn it at 90.15.
        // Character and Move follow the latest spawn, and the helpers below work on that one.
        Character = World->SpawnActor<AMoveTestCharacter>(FeetLocation + FVector(0.0, 0.0, HalfHeight), FRotator(0.0, 0.0, 0.0));
        Move = Character->GetCharacterMovement();
        return Character;
    }
    // Frames of Dt with the same movement input each frame.
    void Run(int32 Frames, const FVector& Input = FVector::ZeroVector)
    {
        for (int32 I = 0; I < Frames; ++I)
        {
            // Input lasts for one frame only, so it is added again before each tick. A zero vector
            // adds none, which is how the tests let the character brake. The vector is passed on
            // as it is, not normalised.
            if (!Input.IsZero())
                Character->AddMovementInput(Input, 1.0f);
            World.Tick(1, Dt);
        }
    }
    [[nodiscard]] FVector Location() const { return Character->GetActorLocation(); }
    [[nodiscard]] double FeetZ() const { return Location().Z - HalfHeight; }
    [[nodiscard]] double Speed2D() const { return Move->Velocity.Size2D(); }

    FTestWorld World;
    AMoveTestCharacter* Character = nullptr;
    UCharacterMovementComponent* Move = nullptr;
};
}

// ---- Standing and walking -----------------------------------------------------------------------

TEST(CharacterMovement, SettlesOnTheFloorAtItsFloatingHeight)
{
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 0.0, 10.0));
    // True before any tick: a floor 10 cm under the feet is near enough for the character to start
    // out walking.
    EXPECT_TRUE(W.Move->IsMovingOnGround());
    W.Run(3);
    EXPECT_TRUE(W.Move->IsMovingOnGround());
    // A walking capsule hovers a little above the floor. The other tests start at 2.15, the middle
    // of this band, so that settling doesn't disturb what they measure.
    EXPECT_GE(W.FeetZ(), 1.9 - 1e-3);
    EXPECT_LE(W.FeetZ(), 2.4 + 1e-3);
    EXPECT_TRUE(W.Move->CurrentFloor.IsWalkableFloor());
    EXPECT_EQ(W.Move->Velocity, FVector::ZeroVector);
    EXPECT_EQ(W.Character->GetCapsuleComponent()->GetScaledCapsuleRadius(), 34.0f);
}

TEST(CharacterMovement, InTheAirAtSpawnItFallsAndLandsOnce)
{
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 0.0, 300.0));
    EXPECT_TRUE(W.Move->IsFalling());
    // Falling about 298 cm at 980 cm/s² takes some 0.78 s, or 47 frames. The rest of the 90 would
    // show a second landing if there were one.
    W.Run(90);
    EXPECT_TRUE(W.Move->IsMovingOnGround());
    EXPECT_EQ(W.Character->LandedCount, 1);
    EXPECT_NEAR(W.FeetZ(), 2.15, 0.3);
    EXPECT_GT(W.Character->LastLandedHit.ImpactNormal.Z, 0.99);
}

TEST(CharacterMovement, AcceleratesToMaxWalkSpeed)
{
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 0.0, 2.15));
    W.Move->MaxWalkSpeed = 600.0f;
    W.Move->MaxAcceleration = 2048.0f;
    // v after n frames = min(n x 2048 / 60, 600): the speed limit is reached in the 18th frame.
    struct FRow { int32 Frames; double Speed; };
    int32 Done = 0;
    // The rows count frames from the start, so each one runs only the difference: 5, 5, 8 and 42
    // frames. At 34.13 cm/s a frame, 17 frames give 580.3 and the 18th is cut from 614.4 to 600.
    for (const FRow Row : {FRow{5, 5 * 2048.0 / 60.0}, FRow{10, 10 * 2048.0 / 60.0}, FRow{18, 600.0}, FRow{60, 600.0}})
    {
        W.Run(Row.Frames - Done, FVector(1.0, 0.0, 0.0));
        Done = Row.Frames;
        EXPECT_NEAR(W.Speed2D(), Row.Speed, 1e-3) << "after " << Row.Frames << " frames";
    }
    EXPECT_NEAR(W.Move->Velocity.Y, 0.0, 1e-9);
    EXPECT_TRUE(W.Move->IsMovingOnGround());
}

TEST(CharacterMovement, HalfInputHalvesTheTopSpeed)
{
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 0.0, 2.15));
    for (int32 I = 0; I < 60; ++I)
    {
        // A scale of 0.5 lowers the speed limit itself, from the default 600 to 300; a second is
        // long enough to reach it either way.
        W.Character->AddMovementInput(FVector(0.0, 1.0, 0.0), 0.5f);
        W.World.Tick(1, Dt);
    }
    EXPECT_NEAR(W.Speed2D(), 300.0, 1e-3);
}

TEST(CharacterMovement, BrakesAtItsDecelerationAndStops)
{
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 0.0, 2.15));
    // Friction brakes in proportion to the speed. With it at zero only the constant deceleration
    // is left, so the speed falls in a straight line.
    W.Move->GroundFriction = 0.0f;
    W.Move->BrakingDecelerationWalking = 1200.0f;
    W.Run(60, FVector(1.0, 0.0, 0.0));
    ASSERT_NEAR(W.Speed2D(), 600.0, 1e-3);
    // 600 cm/s at 1200 cm/s²: half speed after 0.25 s, stopped by 0.5 s.
    W.Run(15);
    EXPECT_NEAR(W.Speed2D(), 300.0, 1e-3);
    W.Run(15);
    EXPECT_EQ(W.Speed2D(), 0.0);
    // Zero speed alone would not show a creeping position, so the location has to hold as well.
    const FVector Stopped = W.Location();
    W.Run(10);
    EXPECT_TRUE(W.Location().Equals(Stopped, 1e-6));
}

TEST(CharacterMovement, RunAndStopDistancesDoNotDependOnTheStep)
{
    // 600 cm/s reached at 2400 cm/s² (0.25 s, 75 cm), then 0.25 s at full speed; braking at
    // 3000 cm/s² stops within 60 cm. Both are the exact integrals at every step length.
    for (const double Step : {1.0 / 30.0, 1.0 / 60.0, 1.0 / 100.0, 1.0 / 144.0})
    {
        SCOPED_TRACE(Step);
        FMoveWorld W;
        W.SpawnCharacter(FVector(0.0, 0.0, 2.15));
        W.Move->MaxWalkSpeed = 600.0f;
        W.Move->MaxAcceleration = 2400.0f;
        W.Move->GroundFriction = 0.0f;
        W.Move->BrakingDecelerationWalking = 3000.0f;
        const double X0 = W.Location().X;
        // Gives 15, 30, 50 and 72 frames, so each step length covers the same half second exactly.
        const int32 Half = int32(std::lround(0.5 / Step));
        for (int32 I = 0; I < Half; ++I)
        {
            W.Character->AddMovementInput(FVector(1.0, 0.0, 0.0), 1.0f);
            W.World.Tick(1, Step);
        }
        // Speeding up covers 0.25 s at an average of 300 cm/s, which is 75 cm; the other 0.25 s at
        // 600 cm/s adds 150 cm.
        EXPECT_NEAR(W.Location().X - X0, 75.0 + 150.0, 1e-3);
        EXPECT_NEAR(W.Speed2D(), 600.0, 1e-3);
        const double X1 = W.Location().X;
        for (int32 I = 0; I < Half; ++I)
            W.World.Tick(1, Step);
        // The braking distance is v² / 2a = 360000 / 6000 = 60 cm, and stopping takes 0.2 s of the
        // half second.
        EXPECT_EQ(W.Speed2D(), 0.0);
        // The last 10 cm/s snap to a stop (0.017 cm short).
        EXPECT_NEAR(W.Location().X - X1, 60.0, 0.02);
    }
}

TEST(CharacterMovement, AirControlBoostEndsAtItsThresholdAtAnyStep)
{
    // Air control 0.3 of 2000 cm/s², doubled below 25 cm/s: 1200 cm/s² to 25 cm/s, then 600.
    for (const double Step : {1.0 / 30.0, 1.0 / 60.0, 1.0 / 100.0, 1.0 / 144.0})
    {
        SCOPED_TRACE(Step);
        FMoveWorld W;
        // High enough that the character is still in the air when the speed is checked.
        W.SpawnCharacter(FVector(0.0, 0.0, 1000.0));
        W.Move->MaxAcceleration = 2000.0f;
        W.Move->AirControl = 0.3f;
        W.Move->BrakingDecelerationFalling = 0.0f;
        W.Move->SetMovementMode(MOVE_Falling);
        // Rounding up may run longer than 0.2 s, as with 29 frames at 1/144 s, so the expected
        // speed uses Frames * Step and not 0.2.
        const int32 Frames = int32(std::ceil(0.2 / Step));
        for (int32 I = 0; I < Frames; ++I)
        {
            W.Character->AddMovementInput(FVector(1.0, 0.0, 0.0), 1.0f);
            W.World.Tick(1, Step);
        }
        ASSERT_TRUE(W.Move->IsFalling());
        // The boost ends after 25 / 1200 = 0.0208 s, inside the first frame at 1/30 s. That frame
        // must end at 25 + 600 x 0.0125 = 32.5 cm/s; boosting all of it would give 40.
        EXPECT_NEAR(W.Move->Velocity.X, 25.0 + 600.0 * (Frames * Step - 25.0 / 1200.0), 1e-3);
    }
}

TEST(CharacterMovement, SeparateBrakingFrictionSlowsFasterThanDecelerationAlone)
{
    double StopFrames[2] = {};
    for (int32 Variant = 0; Variant < 2; ++Variant)
    {
        FMoveWorld W;
        W.SpawnCharacter(FVector(0.0, 0.0, 2.15));
        W.Move->BrakingDecelerationWalking = 600.0f;
        W.Move->bUseSeparateBrakingFriction = true;
        // The first run brakes by deceleration alone; the second adds a friction term, strongest
        // at high speed, on top of the same deceleration.
        W.Move->BrakingFriction = Variant == 0 ? 0.0f : 4.0f;
        W.Run(60, FVector(1.0, 0.0, 0.0));
        int32 Frames = 0;
        // The limit of 300 frames ends the loop even if the character never stops.
        while (W.Speed2D() > 0.0 && Frames < 300)
        {
            W.Run(1);
            ++Frames;
        }
        StopFrames[Variant] = Frames;
    }
    EXPECT_NEAR(StopFrames[0], 60.0, 1.0) << "600 cm/s at 600 cm/s² takes a second";
    EXPECT_LT(StopFrames[1], StopFrames[0] * 0.5);
}

TEST(CharacterMovement, AGivenVelocityIsAppliedUnchangedWithEverythingZeroed)
{
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 0.0, 2.15));
    W.Run(2);
    UCharacterMovementComponent* M = W.Move;
    // Raised far above the given velocity, so the speed limit can't cut it.
    M->MaxWalkSpeed = 100000.0f;
    M->MaxAcceleration = 0.0f;
    M->BrakingDecelerationWalking = 0.0f;
    M->BrakingDecelerationFalling = 0.0f;
    M->GroundFriction = 0.0f;
    M->AirControl = 0.0f;
    M->FallingLateralFriction = 0.0f;
    M->GravityScale = 0.0f;
    const FVector Start = W.Location();
    for (int32 I = 0; I < 60; ++I)
    {
        M->Velocity = FVector(300.0, -120.0, 0.0);
        // The input is still pushed in, to show that with zero acceleration it changes nothing.
        W.Run(1, FVector(1.0, 0.0, 0.0));
    }
    // Sixty frames of 1/60 s make one second, so the distance moved equals the velocity in
    // numbers.
    EXPECT_TRUE((W.Location() - Start).Equals(FVector(300.0, -120.0, 0.0), 1e-3)) << (W.Location() - Start).ToString();
    EXPECT_TRUE(M->Velocity.Equals(FVector(300.0, -120.0, 0.0), 1e-3));
}

TEST(CharacterMovement, MovesAfterTheCharactersTickInTheSameFrame)
{
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 0.0, 2.15));
    // Without friction and braking the velocity set in the tick moves the character at full value
    // in the frame that follows.
    W.Move->GroundFriction = 0.0f;
    W.Move->BrakingDecelerationWalking = 0.0f;
    W.Run(1);
    const FVector Start = W.Location();
    W.Character->bSetVelocityInTick = true;
    W.Character->VelocityToSet = FVector(600.0, 0.0, 0.0);
    W.Run(1);
    // 600 cm/s over one frame is 10 cm. Had the movement run before the character's tick, the
    // distance in this frame would be 0.
    EXPECT_NEAR(W.Location().X - Start.X, 10.0, 1e-6);
}

TEST(CharacterMovement, LocationAtATimeLiesOnItsLastUpdateAndATeleportEndsIt)
{
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 0.0, 2.15));
    W.Move->GroundFriction = 0.0f;
    W.Move->BrakingDecelerationWalking = 0.0f;
    W.Run(1);
    W.Character->bSetVelocityInTick = true;
    W.Character->VelocityToSet = FVector(600.0, 0.0, 0.0);
    W.Run(1);
    // The last update covers the time from Now - Dt to Now, in which the character went from X -
    // 10 to X. Times inside are interpolated: a quarter of a frame back is 2.5 cm.
    const double Now = W.World->GetTimeSeconds();
    const double X = W.Location().X;
    EXPECT_NEAR(W.Move->GetLocationAt(Now).X, X, 1e-6);
    EXPECT_NEAR(W.Move->GetLocationAt(Now + 0.5 * Dt).X, X + 5.0, 1e-6) << "asked ahead of its update: along the velocity";
    EXPECT_NEAR(W.Move->GetLocationAt(Now - 0.25 * Dt).X, X - 2.5, 1e-6);
    EXPECT_NEAR(W.Move->GetLocationAt(Now - 3.0 * Dt).X, X - 10.0, 1e-6) << "before the update: its start";
    W.Character->SetActorLocation(FVector(500.0, 0.0, W.Location().Z));
    // The time asked for lies inside the last update, yet the answer is the new place: after a
    // teleport the old path no longer counts.
    EXPECT_NEAR(W.Move->GetLocationAt(Now - 0.5 * Dt).X, 500.0, 1e-6) << "moved since: where it stands";
}

// ---- Walls --------------------------------------------------------------------------------------

TEST(CharacterMovement, StopsAtAWallAndSlidesAlongIt)
{
    FMoveWorld W;
    // A wall whose face is at X = 200, far higher than a step.
    W.AddBox(FVector(250.0, 0.0, 150.0), FVector(50.0, 1000.0, 150.0));
    W.SpawnCharacter(FVector(0.0, 0.0, 2.15));
    W.Run(120, FVector(1.0, 0.0, 0.0));
    // The capsule's centre can come no nearer than its radius, X = 166. The next check allows a
    // gap of up to 1 cm, so stopping well short also fails.
    EXPECT_LE(W.Location().X, 200.0 - Radius + 0.01);
    EXPECT_GT(W.Location().X, 200.0 - Radius - 1.0);
    EXPECT_NEAR(W.Speed2D(), 0.0, 1e-3) << "the velocity is what the capsule did";
    EXPECT_TRUE(W.Move->IsMovingOnGround());

    // Pushing diagonally into it slides along +Y.
    const double Y0 = W.Location().Y;
    // Normalised because Run hands the vector on unchanged. The X part is lost to the wall and the
    // Y part has to carry the character along it.
    W.Run(60, FVector(1.0, 1.0, 0.0).GetSafeNormal());
    EXPECT_GT(W.Location().Y - Y0, 200.0);
    EXPECT_LE(W.Location().X, 200.0 - Radius + 0.01);
    EXPECT_GT(W.Move->Velocity.Y, 0.0);
}

// ---- Jumping and falling ------------------------------------------------------------------------

namespace
{
struct FJumpCase
{
    const char* Name;
    float JumpZVelocity;
    float GravityScale;
};
}

class CharacterJump : public ::testing::TestWithParam<FJumpCase>
{
};

TEST_P(CharacterJump, ReachesTheHeightItsSpeedAndGravityGiveAndLands)
{
    const FJumpCase& Case = GetParam();
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 0.0, 2.15));
    W.Move->JumpZVelocity = Case.JumpZVelocity;
    W.Move->GravityScale = Case.GravityScale;
    // Lets the character settle at its floating height first, since StartZ is the base for both
    // the jump height and the landing height.
    W.Run(2);
    const double StartZ = W.Location().Z;
    W.Character->Jump();
    double MaxZ = StartZ;
    bool bLeftGround = false;
    // The character stands on the ground when the loop begins, so being on the ground ends it only
    // after it has been seen falling. The 600 frames bound a jump that never lands.
    for (int32 I = 0; I < 600 && !(bLeftGround && W.Move->IsMovingOnGround()); ++I)
    {
        W.Run(1);
        bLeftGround |= W.Move->IsFalling();
        MaxZ = std::max(MaxZ, W.Location().Z);
    }
    const double G = 980.0 * Case.GravityScale;
    // The height is v² / 2g: 420 cm/s at 980 cm/s² gives 90 cm, and 1000 cm/s at 1960 cm/s² gives
    // about 255 cm.
    const double Apex = double(Case.JumpZVelocity) * Case.JumpZVelocity / (2.0 * G);
    // Sampled once a frame, the highest frame is at most g dt² / 8 below the true apex.
    EXPECT_NEAR(MaxZ - StartZ, Apex, G * Dt * Dt / 8.0 + 1e-3);
    EXPECT_TRUE(W.Move->IsMovingOnGround());
    EXPECT_EQ(W.Character->LandedCount, 1);
    EXPECT_NEAR(W.Location().Z, StartZ, 0.5);
    EXPECT_EQ(W.Character->JumpCurrentCount, 0) << "landing resets the jump count";
    // The whole list is compared, so a moment of walking or falling in between would fail even if
    // the end state were right.
    const std::vector<EMovementMode> Expected{MOVE_Falling, MOVE_Walking};
    EXPECT_EQ(W.Character->ModeChanges, Expected);
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CharacterJump,
                         ::testing::Values(FJumpCase{"EngineDefaults", 420.0f, 1.0f}, FJumpCase{"PlayerTuning", 620.0f, 1.58f},
                                           FJumpCase{"HighAndHeavy", 1000.0f, 2.0f}),
                         [](const ::testing::TestParamInfo<FJumpCase>& Info) { return std::string(Info.param.Name); });

TEST(CharacterMovement, NoSecondJumpInTheAirWithOneJumpAllowed)
{
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 0.0, 2.15));
    W.Run(2);
    W.Character->Jump();
    W.Run(10);
    ASSERT_TRUE(W.Move->IsFalling());
    EXPECT_FALSE(W.Character->CanJump());
    const double Vz = W.Move->Velocity.Z;
    W.Character->Jump();
    W.Run(1);
    // A second jump would have set the upward speed anew; a refused one leaves gravity to lower
    // it.
    EXPECT_LT(W.Move->Velocity.Z, Vz) << "gravity only";
    // Raising the limit while the character is in the air is enough for the very same jump to be
    // allowed.
    W.Character->JumpMaxCount = 2;
    EXPECT_TRUE(W.Character->CanJump());
}

TEST(CharacterMovement, WalksOffALedgeFallsAndLandsBelow)
{
    FMoveWorld W;
    // A 100 cm high platform ending at X = 300.
    W.AddBox(FVector(0.0, 0.0, 50.0), FVector(300.0, 300.0, 50.0));
    W.SpawnCharacter(FVector(0.0, 0.0, 102.15));
    W.Run(2);
    ASSERT_TRUE(W.Move->IsMovingOnGround());
    ASSERT_NEAR(W.FeetZ(), 102.15, 0.3);
    bool bFell = false;
    for (int32 I = 0; I < 120; ++I)
    {
        W.Run(1, FVector(1.0, 0.0, 0.0));
        bFell |= W.Move->IsFalling();
        // Stops at the first ground contact after the fall. Before it, being on the ground just
        // means still walking on the platform.
        if (bFell && W.Move->IsMovingOnGround())
            break;
    }
    EXPECT_TRUE(bFell);
    EXPECT_TRUE(W.Move->IsMovingOnGround());
    EXPECT_NEAR(W.FeetZ(), 2.15, 0.3);
    EXPECT_GT(W.Location().X, 300.0);
    EXPECT_EQ(W.Character->LandedCount, 1);
    EXPECT_FALSE(W.Character->CanJump() == false && W.Move->IsMovingOnGround() == false);
}

TEST(CharacterMovement, StopsAtALedgeWhenItMayNotWalkOff)
{
    FMoveWorld W;
    W.AddBox(FVector(0.0, 0.0, 50.0), FVector(300.0, 300.0, 50.0));
    W.SpawnCharacter(FVector(0.0, 0.0, 102.15));
    W.Move->bCanWalkOffLedges = false;
    // Two seconds of walking would carry it far beyond the platform's end at X = 300, so only the
    // ledge rule can hold it back.
    W.Run(120, FVector(1.0, 0.0, 0.0));
    EXPECT_TRUE(W.Move->IsMovingOnGround());
    // It may lean over the edge on its round bottom, never past it.
    EXPECT_GT(W.FeetZ(), 100.0 - Radius * (1.0 - std::sqrt(0.5)));
    EXPECT_LT(W.Location().X, 300.0 + Radius);
}

// ---- Ledge corners in the air ------------------------------------------------------------------

namespace
{
// One start and push against a ledge corner at (300, 300). Offsets smaller than the radius of 34
// begin with the capsule overlapping the ledge: -20 in X reaches 314, 14 cm past the face at 300.
struct FLedgeCornerCase
{
    const char* Name;
    bool bInsideCorner;   // an L of two ledges meeting at (300, 300), else one ledge with its corner there
    double OffsetX, OffsetY;   // the capsule's start from the corner, its feet below the ledges' top
    double PushDegrees;        // the air-control push (and the start speed) from +X toward +Y
    double StartSpeed;
    bool bInPlane;             // kept in the X-Z plane, as in the side view
};
// GoogleTest finds this by argument lookup and prints the name for a failing case instead of the
// struct's raw bytes.
void PrintTo(const FLedgeCornerCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}
}

class CharacterLedgeCorner : public ::testing::TestWithParam<FLedgeCornerCase>
{
};

TEST_P(CharacterLedgeCorner, FallingWhilePushingIntoItSlidesOffAndLands)
{
    // A 200 cm ledge whose top edge meets the capsule's round bottom: pushed into by strong air
    // control the slide along the edge would climb, which the air may not do, and the character
    // must still slide off and land instead of resting on the edge.
    const FLedgeCornerCase& Case = GetParam();
    for (const double Step : {1.0 / 30.0, 1.0 / 60.0, 1.0 / 144.0})
    {
        SCOPED_TRACE(Step);
        FMoveWorld W;
        if (Case.bInsideCorner)
        {
            // This box has its face at X = 300 and the next one at Y = 300, so the two close off
            // the corner from both sides.
            W.AddBox(FVector(500.0, 0.0, 100.0), FVector(200.0, 700.0, 100.0));
            W.AddBox(FVector(0.0, 500.0, 100.0), FVector(700.0, 200.0, 100.0));
        }
        else
            W.AddBox(FVector(500.0, 500.0, 100.0), FVector(200.0, 200.0, 100.0));
        // The feet start 50 cm below the ledge's top at 200, too low to count as standing on it.
        W.SpawnCharacter(FVector(300.0 + Case.OffsetX, 300.0 + Case.OffsetY, 150.0));
        W.Move->MaxAcceleration = 2500.0f;
        W.Move->AirControl = 0.8f;
        W.Move->GravityScale = 1.58f;
        if (Case.bInPlane)
        {
            W.Move->SetPlaneConstraintNormal(FVector(0.0, 1.0, 0.0));
            // The plane goes through the spawn point, so switching the constraint on doesn't shift
            // the character sideways.
            W.Move->SetPlaneConstraintOrigin(W.Location());
            W.Move->SetPlaneConstraintEnabled(true);
        }
        const double Angle = FMath::DegreesToRadians(Case.PushDegrees);
        const FVector Push(std::cos(Angle), std::sin(Angle), 0.0);
        W.Move->SetMovementMode(MOVE_Falling);
        // Set by hand because the test starts in mid-fall; the projection keeps the start speed
        // inside the plane when there is one.
        W.Move->Velocity = W.Move->ConstrainDirectionToPlane(Push * Case.StartSpeed);

        const double StartZ = W.Location().Z;
        double HighestZ = StartZ;
        // One second at each step length. A free fall of the 148 cm to the floor takes about 0.44
        // s, which leaves ample time to slide off first.
        const int32 Frames = int32(std::lround(1.0 / Step));
        int32 Frame = 0;
        for (; Frame < Frames && !W.Move->IsMovingOnGround(); ++Frame)
        {
            W.Character->AddMovementInput(Push, 1.0f);
            W.World.Tick(1, Step);
            // Tracked in each frame, because a short climb along the edge would no longer show in
            // the final position.
            HighestZ = std::max(HighestZ, W.Location().Z);
        }
        EXPECT_TRUE(W.Move->IsMovingOnGround()) << "still in the air after " << Frame << " frames at "
                                                << W.Location().ToString();
        EXPECT_NEAR(W.FeetZ(), 2.15, 0.3) << "on the floor below the ledge";
        EXPECT_EQ(W.Character->LandedCount, 1);
        EXPECT_LE(HighestZ, StartZ + 1e-3) << "air control lifted it along the edge";
        // A single ledge covers only the quarter where X and Y are both over 300, so one of them
        // below 300 puts the centre off it.
        EXPECT_TRUE(W.Location().X < 300.0 || W.Location().Y < 300.0) << W.Location().ToString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CharacterLedgeCorner,
                         ::testing::Values(FLedgeCornerCase{"StraightIntoTheTopEdge", false, -20.0, 100.0, 0.0, 600.0, false},
                                           FLedgeCornerCase{"StraightIntoTheTopEdgeInThePlane", false, -20.0, 100.0, 0.0, 600.0, true},
                                           FLedgeCornerCase{"DiagonallyIntoTheOuterCorner", false, 0.0, 0.0, 45.0, 600.0, false},
                                           FLedgeCornerCase{"IntoTheInsideCornerFromAStand", true, -34.0, -20.0, 45.0, 0.0, false},
                                           FLedgeCornerCase{"IntoTheInsideCornerAtSpeed", true, -40.0, -20.0, 30.0, 600.0, false}),
                         [](const ::testing::TestParamInfo<FLedgeCornerCase>& Info) { return std::string(Info.param.Name); });

// ---- Steps --------------------------------------------------------------------------------------

namespace
{
struct FStepCase
{
    const char* Name;
    double StepHeight;
    bool bStepAllowed;   // the step's component lets characters step onto it
    bool bExpectOnTop;
};
}

class CharacterStep : public ::testing::TestWithParam<FStepCase>
{
};

TEST_P(CharacterStep, StepsUpOnlyOntoLowEnoughStepsThatAllowIt)
{
    const FStepCase& Case = GetParam();
    FMoveWorld W;
    // The step's face at X = 150.
    ABlockTestActor* Step = W.AddBox(FVector(450.0, 0.0, Case.StepHeight * 0.5), FVector(300.0, 500.0, Case.StepHeight * 0.5));
    if (!Case.bStepAllowed)
        Step->Box->CanCharacterStepUpOn = ECB_No;
    W.SpawnCharacter(FVector(0.0, 0.0, 2.15));
    W.Run(45, FVector(1.0, 0.0, 0.0));   // about 4 m: onto the step, not off its far end
    EXPECT_TRUE(W.Move->IsMovingOnGround());
    if (Case.bExpectOnTop)
    {
        // The whole capsule is past the face, so it stands on the step and isn't just leaning on
        // its edge.
        EXPECT_GT(W.Location().X, 150.0 + Radius);
        EXPECT_NEAR(W.FeetZ(), Case.StepHeight + 2.15, 0.3);
    }
    else
    {
        // The round bottom can come slightly nearer than the full radius. With its centre 36.15 cm
        // up, it touches a 30 cm edge at about 33.4 cm; the limit of 30.6 cm leaves room for that.
        EXPECT_LE(W.Location().X, 150.0 - Radius * 0.9);
        EXPECT_NEAR(W.FeetZ(), 2.15, 0.3);
    }
}

// A step of 44 is climbed and one of 60 is not, so the default limit has to lie between them.
INSTANTIATE_TEST_SUITE_P(Cases, CharacterStep,
                         ::testing::Values(FStepCase{"LowStep", 30.0, true, true}, FStepCase{"JustUnderMaxStep", 44.0, true, true},
                                           FStepCase{"TooHigh", 60.0, true, false},
                                           FStepCase{"RefusedByComponent", 30.0, false, false}),
                         [](const ::testing::TestParamInfo<FStepCase>& Info) { return std::string(Info.param.Name); });

// ---- Plane constraint, launch, stop -------------------------------------------------------------

TEST(CharacterMovement, PlaneConstraintKeepsTheCharacterInItsPlane)
{
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 40.0, 2.15));
    // Given with length 3 on purpose: the component has to store it as a unit vector.
    W.Move->SetPlaneConstraintNormal(FVector(0.0, 3.0, 0.0));
    W.Move->SetPlaneConstraintOrigin(W.Location());
    W.Move->SetPlaneConstraintEnabled(true);
    EXPECT_EQ(W.Move->GetPlaneConstraintNormal(), FVector(0.0, 1.0, 0.0));
    // Half of this input points out of the plane. It must be dropped without stopping the movement
    // along X.
    W.Run(60, FVector(1.0, 1.0, 0.0));
    EXPECT_EQ(W.Location().Y, 40.0);
    EXPECT_EQ(W.Move->Velocity.Y, 0.0);
    EXPECT_GT(W.Location().X, 100.0);
    W.Character->Jump();
    // A velocity written from outside, in a jump, has to be held to the plane as well as one that
    // comes from input.
    W.Move->Velocity.Y = 500.0;
    W.Run(30, FVector(0.0, 1.0, 0.0));
    EXPECT_EQ(W.Location().Y, 40.0);

    // The same sideways input now moves the character, which shows that the constraint was what
    // held it.
    W.Move->SetPlaneConstraintEnabled(false);
    W.Run(60, FVector(0.0, 1.0, 0.0));
    EXPECT_GT(W.Location().Y, 100.0);
}

TEST(CharacterMovement, LaunchAddsOrOverridesTheVelocityAndFalls)
{
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 0.0, 2.15));
    // With friction and braking at zero, X and Y must come out of the launch frame exactly as they
    // went in.
    W.Move->GroundFriction = 0.0f;
    W.Move->BrakingDecelerationWalking = 0.0f;
    W.Move->BrakingDecelerationFalling = 0.0f;
    W.Run(2);
    W.Move->Velocity = FVector(200.0, 0.0, 0.0);
    // The flags choose per part: XY is added to the current velocity and Z replaces it, which
    // gives (200, 100, 800).
    W.Character->LaunchCharacter(FVector(0.0, 100.0, 800.0), false, true);
    EXPECT_EQ(W.Character->LaunchedCount, 1);
    EXPECT_EQ(W.Character->LastLaunch, FVector(0.0, 100.0, 800.0));
    EXPECT_EQ(W.Move->GetPendingLaunchVelocity(), FVector(200.0, 100.0, 800.0));
    // The launch waits for the next update, which applies it, switches to falling and takes off
    // one frame of gravity, 16.3 cm/s.
    W.Run(1);
    EXPECT_TRUE(W.Move->IsFalling());
    EXPECT_NEAR(W.Move->Velocity.Z, 800.0 - 980.0 * Dt, 1e-6);
    EXPECT_NEAR(W.Move->Velocity.X, 200.0, 1e-6);
    EXPECT_NEAR(W.Move->Velocity.Y, 100.0, 1e-6);

    // Now the other way round: XY is replaced, so the earlier 200 and 100 are gone, and 10 is
    // added to the current upward speed.
    W.Character->LaunchCharacter(FVector(-50.0, 0.0, 10.0), true, false);
    const double Vz = W.Move->Velocity.Z;
    EXPECT_EQ(W.Move->GetPendingLaunchVelocity(), FVector(-50.0, 0.0, Vz + 10.0));
}

TEST(CharacterMovement, StopAndDisableHoldTheCharacterStill)
{
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 0.0, 500.0));
    W.Run(10);
    ASSERT_TRUE(W.Move->IsFalling());
    // Disabling ends the updates and stopping clears the velocity; together they leave nothing to
    // carry on when movement is switched on again.
    W.Move->StopMovementImmediately();
    W.Move->DisableMovement();
    EXPECT_EQ(W.Move->MovementMode, MOVE_None);
    const FVector Held = W.Location();
    W.Run(30, FVector(1.0, 0.0, 0.0));
    EXPECT_TRUE(W.Location().Equals(Held, 1e-9));
    EXPECT_EQ(W.Move->Velocity, FVector::ZeroVector);
    // With movement disabled a launch is dropped and not kept, or it would go off as soon as a
    // mode is set.
    W.Move->Launch(FVector(0.0, 0.0, 100.0));
    EXPECT_EQ(W.Move->GetPendingLaunchVelocity(), FVector::ZeroVector) << "no launch without movement";
    W.Move->SetMovementMode(MOVE_Falling);
    // The remaining fall of a little under 5 m takes about one second, half of these frames.
    W.Run(120);
    EXPECT_TRUE(W.Move->IsMovingOnGround());
}

TEST(CharacterMovement, OrientsToItsAccelerationAtTheRotationRate)
{
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 0.0, 2.15));
    // Otherwise the controller's yaw would also turn the character.
    W.Character->bUseControllerRotationYaw = false;
    W.Move->bOrientRotationToMovement = true;
    W.Move->RotationRate = FRotator(0.0, 360.0, 0.0);
    W.Run(15, FVector(0.0, 1.0, 0.0));
    EXPECT_NEAR(W.Character->GetActorRotation().Yaw, 90.0, 1e-3) << "90 degrees at 360 per second within 0.25 s";
    // 360 degrees a second is 6 a frame. From 90, one frame of turning toward 180 gives 96.
    W.Run(1, FVector(-1.0, 0.0, 0.0));
    EXPECT_NEAR(W.Character->GetActorRotation().Yaw, 96.0, 1e-3);
}

// ---- The world replaced -------------------------------------------------------------------------

TEST(CharacterMovement, RunsAgainstReplacedCollisionQueries)
{
    FMoveWorld W;
    W.SpawnCharacter(FVector(0.0, 0.0, 500.0));
    // A scene of our own with a floor at Z = 300: the world's floor at 0 is never seen.
    auto Scene = std::make_shared<FCollisionScene>();
    FCollisionBodyDesc Floor;
    // Centred at 250 with a half height of 50, which puts the top at 300.
    Floor.Shape = FCollisionShape::MakeBox(FVector(1000.0, 1000.0, 50.0));
    Floor.Transform = FTransform(FVector(0.0, 0.0, 250.0));
    Floor.CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
    Floor.ObjectType = ECC_WorldStatic;
    Floor.Responses.SetAllChannels(ECR_Block);
    ASSERT_TRUE(Scene->AddBody(Floor).IsSet());
    int32 Sweeps = 0;
    FCharacterMovementQueries Queries;
    // Counts its calls, to show that the movement really goes through the replacement. The counter
    // is a local captured by reference, so the queries may only run while this test does.
    Queries.Sweep = [Scene, &Sweeps](FHitResult& OutHit, const FVector& Start, const FVector& End, const FCollisionShape& Shape) {
        ++Sweeps;
        return Scene->SweepSingleByChannel(OutHit, Start, End, FQuat::Identity, ECC_Pawn, Shape);
    };
    Queries.LineTrace = [Scene](FHitResult& OutHit, const FVector& Start, const FVector& End) {
        return Scene->LineTraceSingleByChannel(OutHit, Start, End, ECC_Pawn);
    };
    W.Move->SetCollisionQueries(Queries);
    // Long enough to fall the full 5 m to the world's own floor as well, so landing at 302.15 and
    // not at 2.15 tells the two floors apart.
    W.Run(90);
    EXPECT_GT(Sweeps, 0);
    EXPECT_TRUE(W.Move->IsMovingOnGround());
    EXPECT_NEAR(W.FeetZ(), 302.15, 0.3);
}
