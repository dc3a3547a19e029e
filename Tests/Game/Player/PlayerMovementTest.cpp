// The classic movement layer of the player character on small worlds, driven through the input
// handlers: buffered jump, coyote time, jump cut, the distance-based dash, wall slide and wall jump.

#include "Support/PlayerTestTypes.h"

#include "Player/ContractClauses.h"
#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/BoxComponent.h"
#include "Player/GhostHealthComponent.h"
#include "Player/RealityComponent.h"

#include <gtest/gtest.h>

namespace
{
// Frames from a drop of Height until the character stands (its Tick sees the ground).
int32 FramesToLand(FPlayerTestWorld& W)
{
    return W.TickUntil([&] { return W.Move->IsMovingOnGround(); });
}
}

TEST(PlayerMovement, BufferedJumpHappensOnTheLandingFrameUpToTwelveHundredths)
{
    // The landing frame of a drop from 300 cm, then the same drop with the press made earlier.
    int32 Landing;
    {
        FPlayerTestWorld W;
        W.SpawnPlayer(FVector(0.0, 0.0, 300.0));
        Landing = FramesToLand(W);
        ASSERT_GT(Landing, 30);
    }
    // The buffer is held against the frame whose move lands, so a press FramesEarly frames before
    // it is FramesEarly / 120 s old then: 0.05 s, 0.117 s (kept) and 0.125 s (lost).
    for (const auto& [FramesEarly, bJumps] : std::vector<std::pair<int32, bool>>{{6, true}, {14, true}, {15, false}})
    {
        SCOPED_TRACE(FramesEarly);
        FPlayerTestWorld W;
        W.SpawnPlayer(FVector(0.0, 0.0, 300.0));
        W.Tick(Landing - FramesEarly);
        W.Player->PressJump();
        W.Tick(FramesEarly + 3);
        EXPECT_EQ(W.Move->Velocity.Z > 400.0, bJumps);
        EXPECT_EQ(W.Player->bJumpedSinceGrounded, bJumps);
    }
}

TEST(PlayerMovement, CoyoteJumpAfterWalkingOffALedge)
{
    // A ledge: the floor ends at x = 200 and a lower floor lies far below.
    for (const auto& [Seconds, bJumps] : std::vector<std::pair<double, bool>>{{0.05, true}, {0.1, true}, {0.11, false}})
    {
        SCOPED_TRACE(Seconds);
        FPlayerTestWorld W(1.0 / 100.0);
        W.Floor->Destroy();
        W.AddBox(FVector(-800.0, 0.0, -50.0), FVector(1000.0, 500.0, 50.0));
        W.AddBox(FVector(0.0, 0.0, -5050.0), FVector(5000.0, 5000.0, 50.0));
        W.SpawnPlayer(FVector(100.0, 0.0, 0.0));
        W.Tick(2);
        W.Player->SetMoveInput(FVector2D(1.0, 0.0));
        ASSERT_GT(W.TickUntil([&] { return !W.Move->IsMovingOnGround(); }), 0);
        const float Grounded = W.Player->LastGroundedTime;
        W.Player->SetMoveInput(FVector2D(0.0, 0.0));
        while (W.Now() + W.Step < double(Grounded) + Seconds - 1e-6)
            W.Tick();
        W.Player->PressJump();
        W.Tick();
        EXPECT_EQ(W.Player->bJumpedSinceGrounded, bJumps);
        EXPECT_EQ(W.Move->Velocity.Z > 500.0, bJumps);
    }
}

TEST(PlayerMovement, NoCoyoteJumpAfterAGroundJump)
{
    FPlayerTestWorld W;
    W.SpawnPlayer();
    W.Tick(2);
    W.Player->PressJump();
    W.Tick(3);
    ASSERT_TRUE(W.Player->bJumpedSinceGrounded);
    const double Vz = W.Move->Velocity.Z;
    W.Player->PressJump();
    W.Tick();
    EXPECT_LT(W.Move->Velocity.Z, Vz);   // gravity only: no second jump
}

TEST(PlayerMovement, JumpCutOnceWhileRisingAndNeverWhileFalling)
{
    FPlayerTestWorld W;
    W.SpawnPlayer();
    W.Tick(2);
    W.Player->PressJump();
    W.Tick(5);
    const double Rising = W.Move->Velocity.Z;
    ASSERT_GT(Rising, 300.0);
    W.Player->ReleaseJump();
    EXPECT_NEAR(W.Move->Velocity.Z, Rising * 0.45, 1e-4);

    W.TickUntil([&] { return W.Move->Velocity.Z < 0.0; });
    const double Falling = W.Move->Velocity.Z;
    W.Player->ReleaseJump();
    EXPECT_EQ(W.Move->Velocity.Z, Falling);

    // A launch sets no jump of the character's own and is never cut.
    W.TickUntil([&] { return W.Move->IsMovingOnGround(); });
    W.Tick();
    W.Player->LaunchCharacter(FVector(0.0, 0.0, 800.0), false, true);
    W.Tick(3);
    const double Launched = W.Move->Velocity.Z;
    W.Player->ReleaseJump();
    EXPECT_EQ(W.Move->Velocity.Z, Launched);
}

TEST(PlayerMovement, DashCoversItsDistanceAtAnyFrameRate)
{
    for (const double Step : {1.0 / 30.0, 1.0 / 60.0, 1.0 / 144.0})
    {
        SCOPED_TRACE(Step);
        FPlayerTestWorld W(Step);
        W.SpawnPlayer();
        W.Tick(3);
        const double X0 = W.Player->GetActorLocation().X;
        W.Player->PressDash();
        W.Tick();
        EXPECT_NEAR(W.Move->Velocity.X, 2025.0, 1e-2);   // 1.5 x 1350 on the first frame
        W.TickUntil([&] { return W.Player->DashDistanceLeftCm <= 0.0001f; });
        EXPECT_TRUE(W.Player->bDashing);
        EXPECT_NEAR(W.Player->GetActorLocation().X - X0, 243.0, 0.05);
        W.Tick();
        EXPECT_FALSE(W.Player->bDashing);
        // The walk speed along the dash, braked for the frame it ends in.
        EXPECT_NEAR(W.Move->Velocity.X, 600.0 - 3000.0 * Step, 0.1);
        EXPECT_NEAR(W.Move->GravityScale, 1.58f, 1e-3f);   // restored
    }
}

TEST(PlayerMovement, AirDashIsLevelInTheSideView)
{
    FPlayerTestWorld W;
    W.SpawnPlayer(FVector(0.0, 0.0, 800.0));
    W.Tick(5);
    const double Z0 = W.Player->GetActorLocation().Z;
    W.Player->PressDash();
    W.Tick();
    const double Z1 = W.Player->GetActorLocation().Z;
    W.Tick(10);
    EXPECT_NEAR(W.Player->GetActorLocation().Z, Z1, 1e-3);
    EXPECT_LT(Z1, Z0 + 1e-3);
}

TEST(PlayerMovement, DashCooldownDropsEarlyPresses)
{
    FPlayerTestWorld W(1.0 / 100.0);
    W.SpawnPlayer();
    W.Tick(3);
    W.Player->PressDash();
    const float Start = W.Player->LastDashTime;
    while (W.Now() < double(Start) + 0.79 - 1e-6)
        W.Tick();
    W.Player->PressDash();
    EXPECT_EQ(W.Player->LastDashTime, Start);
    W.Tick();
    W.Player->PressDash();
    EXPECT_GT(W.Player->LastDashTime, Start);
}

TEST(PlayerMovement, SideViewDashDirectionFollowsTheStickPastItsDeadZone)
{
    struct FCase
    {
        double StickX;
        float ExpectedFacing;
    };
    for (const FCase Case : {FCase{0.0, 1.0f}, FCase{-0.2, -1.0f}, FCase{-0.05, 1.0f}})
    {
        SCOPED_TRACE(Case.StickX);
        FPlayerTestWorld W;
        W.SpawnPlayer();
        W.Tick(2);
        W.Player->MoveInput = FVector2D(Case.StickX, 0.0);
        W.Player->PressDash();
        EXPECT_EQ(W.Player->DashDirection, FVector(Case.ExpectedFacing, 0.0, 0.0));
        EXPECT_EQ(W.Player->Facing, Case.ExpectedFacing);
    }
}

TEST(PlayerMovement, WallSlideHoldsTheFallAtItsSpeed)
{
    FPlayerTestWorld W;
    W.AddBox(FVector(140.0, 0.0, 1000.0), FVector(50.0, 500.0, 1000.0));   // a wall face at x = 90
    W.SpawnPlayer(FVector(50.0, 0.0, 1200.0));
    W.Player->SetMoveInput(FVector2D(1.0, 0.0));
    W.RunFor(1.0);
    EXPECT_TRUE(W.Player->bWallSliding);
    EXPECT_NEAR(W.Move->Velocity.Z, -230.0, 0.5);
    EXPECT_TRUE(W.Player->WallNormal.Equals(FVector(-1.0, 0.0, 0.0), 1e-4));
}

TEST(PlayerMovement, NoSlideOnTaggedWallsPawnsOrHittables)
{
    for (int32 Kind = 0; Kind < 2; ++Kind)
    {
        SCOPED_TRACE(Kind);
        FPlayerTestWorld W;
        ATestBlockBox* Wall = Kind == 0 ? W.AddBox(FVector(140.0, 0.0, 1000.0), FVector(50.0, 500.0, 1000.0))
                                        : W.World->SpawnActor<ATestHittableBox>(FVector(140.0, 0.0, 1000.0), FRotator());
        Wall->Box->SetBoxExtent(FVector(50.0, 500.0, 1000.0));
        if (Kind == 0)
            Wall->Tags.push_back(FName("NoWallKick"));
        W.SpawnPlayer(FVector(50.0, 0.0, 1200.0));
        W.Player->SetMoveInput(FVector2D(1.0, 0.0));
        W.RunFor(0.8);
        EXPECT_FALSE(W.Player->bWallSliding);
        EXPECT_LT(W.Move->Velocity.Z, -500.0);
    }
}

TEST(PlayerMovement, WallJumpPushesAwayAndLocksSteering)
{
    FPlayerTestWorld W;
    W.AddBox(FVector(140.0, 0.0, 1000.0), FVector(50.0, 500.0, 1000.0));
    W.SpawnPlayer(FVector(50.0, 0.0, 1200.0));
    W.Player->SetMoveInput(FVector2D(1.0, 0.0));
    W.RunFor(0.5);
    ASSERT_TRUE(W.Player->bWallSliding);
    W.Player->PressJump();
    W.Tick();
    EXPECT_EQ(W.Player->WallJumpCount, 1);
    EXPECT_EQ(W.Player->Facing, -1.0f);
    // 560 away: the lock already covers the take-off frame, so its steering toward the wall is dropped.
    const double Away = W.Move->Velocity.X;
    EXPECT_NEAR(Away, -560.0, 1e-3);
    EXPECT_NEAR(W.Move->Velocity.Z, 640.0 + W.Move->GetGravityZ() * W.Step, 1.0);
    EXPECT_NEAR(W.Player->WallJumpLockUntil - W.Now(), 0.16f, 1e-4f);
    // The input still pushes toward the wall, but steering is locked for 0.16 s.
    W.RunFor(0.15);
    EXPECT_NEAR(W.Move->Velocity.X, Away, 1e-6);
    W.RunFor(0.03);
    EXPECT_GT(W.Move->Velocity.X, Away);
    // The same contact gives no second wall jump.
    W.Player->SetMoveInput(FVector2D(-1.0, 0.0));
    W.Player->PressJump();
    W.Tick();
    EXPECT_EQ(W.Player->WallJumpCount, 1);
}

TEST(PlayerMovement, WallCoyoteJumpAfterLeavingTheWall)
{
    FPlayerTestWorld W;
    W.AddBox(FVector(140.0, 0.0, 1000.0), FVector(50.0, 500.0, 1000.0));
    W.SpawnPlayer(FVector(50.0, 0.0, 1200.0));
    W.Player->SetMoveInput(FVector2D(1.0, 0.0));
    W.RunFor(0.5);
    ASSERT_TRUE(W.Player->bWallSliding);
    W.Player->SetMoveInput(FVector2D(0.0, 0.0));
    W.RunFor(0.1);
    EXPECT_FALSE(W.Player->bWallSliding);
    W.Player->PressJump();
    W.Tick();
    EXPECT_EQ(W.Player->WallJumpCount, 1);
}

TEST(PlayerMovement, DashStrikeHitsEachEnemyOncePerDashUnderClauseThree)
{
    for (const uint8 Clause : {uint8(1), uint8(0)})
    {
        SCOPED_TRACE(int(Clause));
        const uint8 Saved = *GetClauseFlag(2);
        *GetClauseFlag(2) = Clause;
        FPlayerTestWorld W;
        W.SpawnPlayer();
        ATestDashBoss* Boss = W.World->SpawnActor<ATestDashBoss>(FVector(120.0, 0.0, 90.0), FRotator());
        W.Tick(2);
        const float Secure = W.Player->Health->SecureHP;
        W.Player->PressDash();
        W.RunFor(0.4);
        EXPECT_EQ(Boss->Hits, Clause ? 1 : 0);
        EXPECT_EQ(W.Player->DashStrikeCount, Clause ? 1 : 0);
        EXPECT_NEAR(W.Player->Health->SecureHP, Secure - (Clause ? 0.3f : 0.0f), 1e-4f);
        *GetClauseFlag(2) = Saved;
    }
}
