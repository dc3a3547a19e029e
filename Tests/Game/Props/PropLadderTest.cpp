// The ladder: mounting in 3D by pushing into it, climbing, the top exit, stepping off, the
// remount delay and the grip points.

#include "Player/RealityComponent.h"
#include "Props/MorvekPropLadder.h"
#include "Support/PlayerTestTypes.h"

#include "Framework/CharacterMovementComponent.h"
#include "Framework/Components/CapsuleComponent.h"
#include "Framework/Components/StaticMeshComponent.h"
#include "Framework/PlayerController.h"

#include <gtest/gtest.h>

namespace
{
// Player and ladder share one world with 0.005 s ticks. He starts 40 cm in front on +X and looks
// toward -X, so forward input pushes him into the ladder.
struct FLadderWorld
{
    FPlayerTestWorld W{0.005};
    AMorvekPlayerCharacter* Player = nullptr;
    AMorvekPropLadder* Ladder = nullptr;

    FLadderWorld()
    {
        Player = W.SpawnPlayer(FVector(40, 0, 0));
        Ladder = W->SpawnActor<AMorvekPropLadder>(FVector::ZeroVector, FRotator());
        W.Controller->SetControlRotation(FRotator(0, 180, 0));   // looking at the ladder
    }
    // The input vector holds sideways in X and forward in Y, the reverse of the argument order. It
    // stays in force over later ticks until the next Push.
    void Push(double Forward, double Right = 0.0) { Player->SetMoveInput(FVector2D(Right, Forward)); }
    // An actor's location is its capsule centre, so feet at height Z need a location of Z plus
    // this.
    double HalfHeight() const { return Player->GetCapsuleComponent()->GetScaledCapsuleHalfHeight(); }
};
}

TEST(PropLadder, BuildsRailsRungsAndAHiddenSlab)
{
    FLadderWorld L;
    EXPECT_EQ(L.Ladder->GetNumRungs(), 13);
    EXPECT_EQ(L.Ladder->Parts.size(), 15u);   // two rails and thirteen rungs; the slab is not a part
    // Rungs follow the two rails in Parts and stand 36 cm apart: 21.6 + 12 x 36 = 453.6 for the
    // thirteenth.
    EXPECT_NEAR(L.Ladder->Parts[2]->GetRelativeLocation().Z, 21.6, 1e-4);
    EXPECT_NEAR(L.Ladder->Parts[14]->GetRelativeLocation().Z, 453.6, 1e-4);
    EXPECT_TRUE(L.Ladder->GetMountPoint().Equals(FVector(72, 0, 0), 1e-9));
}

TEST(PropLadder, MountsOnlyIn3DWhenPushedInto)
{
    FLadderWorld L;
    L.Push(1.0);
    L.W.Tick(5);
    EXPECT_FALSE(L.Ladder->bClimbing) << "the side view never mounts";

    L.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    L.Push(0.0, 1.0);   // walking along it
    L.W.Tick(5);
    EXPECT_FALSE(L.Ladder->bClimbing);

    L.Push(1.0);
    L.W.Tick(2);
    ASSERT_TRUE(L.Ladder->bClimbing);
    EXPECT_EQ(L.Player->GetHolder(), L.Ladder);
    EXPECT_EQ(L.Player->GetCharacterMovement()->MovementMode, MOVE_None);
    EXPECT_FALSE(L.Player->bUseControllerRotationYaw);
    // Yaw 180 and -180 are the same heading, hence the absolute value.
    EXPECT_NEAR(std::abs(L.Player->GetActorRotation().Yaw), 180.0, 1e-6);
}

TEST(PropLadder, ClimbsAndIsCarriedOverTheTop)
{
    FLadderWorld L;
    L.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    L.Push(1.0);
    ASSERT_GT(L.W.TickUntil([&] { return L.Ladder->bClimbing; }, 50), 0);
    const float Start = L.Ladder->ClimbDistance;
    L.W.RunFor(0.5);
    // 140 cm in 0.5 s is 280 cm/s, or 1.4 cm a tick; the tolerance allows about two ticks.
    EXPECT_NEAR(L.Ladder->ClimbDistance - Start, 140.0, 3.0);
    ASSERT_GT(L.W.TickUntil([&] { return L.Ladder->bExiting; }, 400), 0);
    EXPECT_NEAR(L.Ladder->ClimbDistance, 380.0, 2.0);
    // bClimbing stays true while he is carried over, and turns false when the exit ends.
    ASSERT_GT(L.W.TickUntil([&] { return !L.Ladder->bClimbing; }, 200), 0);
    EXPECT_EQ(L.Ladder->ExitCount, 1);
    EXPECT_EQ(L.Player->GetHolder(), nullptr);
    // The exit ends behind the ladder with his feet 3 cm above 470.
    EXPECT_TRUE(L.Ladder->ExitTo.Equals(FVector(-70, 0, 470 + L.HalfHeight() + 3), 1e-6));
}

TEST(PropLadder, StepsOffAtTheBottomAndWaitsBeforeRemounting)
{
    FLadderWorld L;
    L.Player->Reality->SetModeImmediate(ERealityMode::FirstPerson3D);
    L.Push(1.0);
    ASSERT_GT(L.W.TickUntil([&] { return L.Ladder->bClimbing; }, 50), 0);
    L.Push(-1.0);
    ASSERT_GT(L.W.TickUntil([&] { return !L.Ladder->bClimbing; }, 100), 0);
    // ExitCount counts exits over the top, so stepping off at the bottom leaves it at 0.
    EXPECT_EQ(L.Ladder->ExitCount, 0);
    EXPECT_EQ(L.Player->GetHolder(), nullptr);
    // Pushing in again at once is refused for half a second.
    L.Push(1.0);
    L.W.RunFor(0.3);
    EXPECT_FALSE(L.Ladder->bClimbing);
    // The held input may have moved him meanwhile, so he is put back in front. With the next 0.3 s
    // the wait totals 0.6 s, past the delay.
    L.Player->SetActorLocation(FVector(40, 0, L.HalfHeight()));
    L.W.RunFor(0.3);
    EXPECT_TRUE(L.Ladder->bClimbing);
}

TEST(PropLadder, GripPointsAtTheBottom)
{
    FLadderWorld L;
    FVector HA, HB, FA, FB;
    EXPECT_FALSE(L.Ladder->GetClimbLimbTargets(HA, HB, FA, FB));
    L.Ladder->bClimbing = true;
    L.Ladder->ClimbDistance = 0.0f;
    ASSERT_TRUE(L.Ladder->GetClimbLimbTargets(HA, HB, FA, FB));
    // Feet rest 4 cm above rungs one and two (21.6 and 57.6), hands 9.4 cm above rungs four and
    // five (129.6 and 165.6), so each pair is one rung apart.
    EXPECT_TRUE(HA.Equals(FVector(6, 13, 139), 1e-6));
    EXPECT_TRUE(HB.Equals(FVector(6, -13, 175), 1e-6));
    EXPECT_TRUE(FA.Equals(FVector(8, 8, 61.6), 1e-6));
    EXPECT_TRUE(FB.Equals(FVector(8, -8, 25.6), 1e-6));
    // The flag was set by hand without a mounted player, so it is cleared before the world is torn
    // down.
    L.Ladder->bClimbing = false;
}
